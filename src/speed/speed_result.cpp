/*
 * Takes the speed test output apart by position: the first kSpeedOutputLimit bytes are split at CR
 * LF, and pieces 3 to 7 (from zero) are cut with TextAfterLast and TextBetween. AddByteRate then
 * adds a byte rate to both rates.
 */
#include "speed/speed_result.h"

#include <vector>

#include "util/conversions.h"
#include "util/text_ops.h"

namespace qv {
namespace {

// The figure between a piece's label colon and its parenthesised remark, spaces removed.
std::string Figure(std::string_view piece) {
  // A piece such as "Latency: 12.34 ms (jitter)" gives " 12.34 ms " between the first ":" and "(",
  // and "12.34ms" once spaces are removed.
  return ReplaceAll(TextBetween(piece, ":", "("), " ", "");
}

}  // namespace

SpeedResult ParseSpeedOutput(std::string_view output) {
  SpeedResult result;
  constexpr size_t kPiecesUsed = 8;
  const std::vector<std::string> pieces =
      SplitText(output.substr(0, kSpeedOutputLimit), "\r\n", kPiecesUsed);
  // Fewer pieces means the output stopped before the upload line, so only the failure text is set.
  if (pieces.size() < kPiecesUsed) {
    result.failure = kSpeedNoResultText;
    return result;
  }
  result.server = TextAfterLast(pieces[3], "er: ");
  result.provider = TextAfterLast(pieces[4], ": ");
  result.latency = Figure(pieces[5]);
  result.download = AddByteRate(Figure(pieces[6]));
  result.upload = AddByteRate(Figure(pieces[7]));
  return result;
}

std::string TextAfterLast(std::string_view line, std::string_view marker) {
  const int32_t q = FindTextReverse(line, marker, TextLength(line) + 1, true);
  if (q == -1) return {};
  return RightText(line, TextLength(line) - TextLength(marker) - q + 1);
}

std::string TextBetween(std::string_view line, std::string_view startMarker,
                        std::string_view endMarker) {
  const std::string start = ReplaceAll(startMarker, "#引号", "\"");
  const std::string end = ReplaceAll(endMarker, "#引号", "\"");
  int32_t q = FindText(line, start, 1, true);
  // q moves past the start marker, so the end marker is searched for only behind it.
  if (q != -1) q += TextLength(start);
  const int32_t r = FindText(line, end, q == -1 ? 1 : q, true);
  if (q == -1 || r == -1) return {};
  return MidText(line, q, r - q);
}

std::string AddByteRate(std::string_view speed) {
  const int32_t p = FindText(speed, "Mbps", 1, true);
  // Both -1 (no "Mbps") and 0 leave the text unchanged. For "94.12Mbps" the value "94.12" / 8 is
  // 11.765, which rounds to 11.77.
  if (p <= 0) return std::string(speed);
  const double megabytes = TextToReal(LeftText(speed, p - 1)) / 8;
  const double rounded = RoundHalfAway(megabytes, 2);
  if (rounded > 0.0000001) return Concat({speed, "(≈", RealText(rounded), "MB/s)"});
  // "0.03Mbps" gives 0.00375, which is zero at two places, so it shows as 3.75 KB/s.
  return Concat({speed, "(≈", RealText(megabytes * 1000), "KB/s)"});
}

std::string CrLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is added only before a LF that lacks one: "a\nb\r\n" becomes "a\r\nb\r\n", so existing
    // CR LF pairs are not doubled.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace qv
