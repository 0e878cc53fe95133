// The bandwidth test's result from a program that printed a result and then 50 MB more: the
// read and parse as the window does it and as the terminal does it, beside reading the whole
// file. Portable code only, so the same figures come from both editions (quorvane.exe's under
// Wine). Prints figures, asserts nothing.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/fs.h"
#include "platform/text_encoding.h"
#include "speed/speed_result.h"
#include "util/conversions.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What a speed test prints, with CR LF line ends (which the terminal's path keeps), and
// `length` bytes of short lines behind: the most pieces a parser could make of them.
std::string Output(size_t length) {
  std::string text =
      "\r\n   Speedtest by Ookla\r\n\r\n     Server: Example Net (id 7)\r\n"
      "        ISP: Example ISP\r\n    Latency:    12.34 ms   (0.52 ms jitter)\r\n"
      "   Download:    94.12 Mbps (data used: 106.3 MB)\r\n"
      "     Upload:    40.55 Mbps (data used: 48.1 MB)\r\n";
  const std::string line = "y\r\n";
  text.reserve(text.size() + length);
  while (text.size() < length) text += line;
  return text;
}

// The best of a few runs: the figure of the code, not of the machine's other work.
template <typename F>
double BestMs(F work) {
  double best = 1e18;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    work();
    best = std::min(best, MsSince(start));
  }
  return best;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: speed_parse_bench FILE (written with 50 MB, then removed)\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  const std::string output = Output(50u * 1024 * 1024);
  if (!qv::WriteWholeFile(path, output)) return 1;
  bool ok = true;
  const double window = BestMs([&] {
    ok &=
        qv::ParseSpeedOutput(qv::BytesToText(qv::ReadFileStart(path, qv::kSpeedOutputLimit))).ok();
  });
  const double terminal = BestMs([&] {
    const std::string captured = qv::ReadFileStart(path, qv::kSpeedOutputLimit);
    ok &= qv::ParseSpeedOutput(qv::CrLfLineEnds(qv::Utf8ToGbk(qv::BytesToText(captured)))).ok();
  });
  const double inMemory = BestMs([&] { ok &= qv::ParseSpeedOutput(output).ok(); });
  const double wholeRead = BestMs([&] { ok &= qv::ReadWholeFile(path).size() == output.size(); });
  qv::RemoveFile(path);
  std::printf("read + parse of a result and 50 MB behind it (best of 5):\n");
  std::printf("  as the window does       %8.1f ms   goal <= 50 ms\n", window);
  std::printf("  as the terminal does     %8.1f ms   goal <= 50 ms\n", terminal);
  std::printf("  parser given all 50 MB   %8.3f ms\n", inMemory);
  std::printf("  reference: read all 50 MB%8.1f ms\n", wholeRead);
  if (!ok) std::printf("  (a parse found no result: the figures are not of the real work)\n");
  return 0;
}
