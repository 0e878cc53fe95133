#include "cli/outputs/http_head.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qv::cli {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The lines of the head up to its blank line; nothing when the blank line has not come.
// `length` gets the bytes of the head, the blank line included.
bool SplitHeadLines(std::string_view received, std::vector<std::string_view>& lines, size_t& length,
                    size_t& scanned) {
  size_t start = 0;
  while (true) {
    const size_t end = received.find('\n', start);
    scanned += (end == std::string_view::npos ? received.size() : end + 1) - start;
    if (end == std::string_view::npos) return false;
    std::string_view line = received.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (line.empty()) {
      if (lines.empty()) continue;  // blank lines before a request are ignored
      length = start;
      return true;
    }
    lines.push_back(line);
  }
}

// "GET /metrics?x HTTP/1.1" into the head's method and path; false when it is no such line.
bool ReadRequestLine(std::string_view line, RequestHead& head, bool& http11) {
  const size_t first = line.find(' ');
  const size_t last = line.rfind(' ');
  if (first == std::string_view::npos || first == 0 || last == first) return false;
  const std::string_view version = line.substr(last + 1);
  if (version == "HTTP/1.1") {
    http11 = true;
  } else if (version != "HTTP/1.0") {
    return false;
  }
  head.method = std::string(line.substr(0, first));
  std::string_view target = line.substr(first + 1, last - first - 1);
  if (target.empty() || target.find(' ') != std::string_view::npos) return false;
  head.path = std::string(target.substr(0, target.find('?')));
  return true;
}

bool HasToken(std::string_view list, std::string_view token) {
  const std::string lower = Lower(list);
  size_t start = 0;
  while (start <= lower.size()) {
    const size_t comma = std::min(lower.find(',', start), lower.size());
    if (Trim(std::string_view(lower).substr(start, comma - start)) == token) return true;
    start = comma + 1;
  }
  return false;
}

}  // namespace

RequestHead RequestHeadReader::Read(std::string_view received) {
  RequestHead head;
  std::vector<std::string_view> lines;
  size_t length = 0;
  if (!SplitHeadLines(received.substr(0, kMaxRequestHeadLength), lines, length, scannedLength_)) {
    head.state = received.size() >= kMaxRequestHeadLength ? RequestHeadState::TooLarge
                                                          : RequestHeadState::Incomplete;
    return head;
  }
  head.length = length;
  bool http11 = false;
  if (!ReadRequestLine(lines.front(), head, http11)) {
    head.state = RequestHeadState::Malformed;
    return head;
  }
  bool closeAsked = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos || colon == 0) {
      head.state = RequestHeadState::Malformed;
      return head;
    }
    const std::string name = Lower(lines[i].substr(0, colon));
    const std::string_view value = Trim(lines[i].substr(colon + 1));
    if (name == "connection") closeAsked = closeAsked || HasToken(value, "close");
    if (name == "transfer-encoding") head.hasBody = true;
    if (name == "content-length" && value != "0") head.hasBody = true;
  }
  head.keepAlive = http11 && !closeAsked;
  head.state = RequestHeadState::Complete;
  return head;
}

void RequestHeadReader::Restart() {}

RequestHead ReadRequestHead(std::string_view received) {
  return RequestHeadReader().Read(received);
}

}  // namespace qv::cli
