/*
 * Finds and parses the head of the first HTTP/1.x request in a connection's received bytes.
 * RequestHeadReader::Read scans for the blank line that ends the head, keeping its place between
 * calls, and only once that line has come splits the head into lines and reads the request line
 * and headers into a RequestHead. Restart starts a new scan after the caller has taken the head
 * off the front of its buffer.
 */
#include "cli/outputs/http_head.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qv::cli {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 127 valid input for tolower.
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

// The lines of a whole head (what comes before its blank line, blank lines before the request
// line left out).
std::vector<std::string_view> HeadLines(std::string_view head) {
  // Only lines ending in a newline are kept. The blank line that ends the head is dropped as
  // empty, and so are blank lines before the request line, so lines.front() is the request line.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t end; (end = head.find('\n', start)) != std::string_view::npos; start = end + 1) {
    std::string_view line = head.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// "GET /metrics?x HTTP/1.1" into the head's method and path; false when it is no such line.
bool ReadRequestLine(std::string_view line, RequestHead& head, bool& http11) {
  // The method ends at the first space and the version starts after the last one: "GET /a
  // HTTP/1.1" gives method "GET" and target "/a". A line with a single space has first equal to
  // last and is refused.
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
  // "/metrics?x" gives "/metrics"; a target without '?' is kept whole.
  head.path = std::string(target.substr(0, target.find('?')));
  return true;
}

// Lowercases the list, splits it at commas and trims each item, so "Keep-Alive, Close" holds
// "close"; the token must be given in lowercase.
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

// The request line and headers of a whole head into `head`.
void ParseHead(std::string_view whole, RequestHead& head) {
  const std::vector<std::string_view> lines = HeadLines(whole);
  head.length = whole.size();
  bool http11 = false;
  // Read parses only once a non-blank line has come, so lines holds at least one line here.
  if (!ReadRequestLine(lines.front(), head, http11)) {
    head.state = RequestHeadState::Malformed;
    return;
  }
  bool closeAsked = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos || colon == 0) {
      head.state = RequestHeadState::Malformed;
      return;
    }
    const std::string name = Lower(lines[i].substr(0, colon));
    const std::string_view value = Trim(lines[i].substr(colon + 1));
    // Any Transfer-Encoding header, or a Content-Length whose trimmed text is not exactly "0",
    // marks a body.
    if (name == "connection") closeAsked = closeAsked || HasToken(value, "close");
    if (name == "transfer-encoding") head.hasBody = true;
    if (name == "content-length" && value != "0") head.hasBody = true;
  }
  // HTTP/1.0 never keeps the connection alive, whatever its headers say.
  head.keepAlive = http11 && !closeAsked;
  head.state = RequestHeadState::Complete;
}

}  // namespace

// Scans on from where the last call stopped for the blank line that ends the head; the lines
// are split once, when it has come.
RequestHead RequestHeadReader::Read(std::string_view received) {
  const std::string_view window = received.substr(0, kMaxRequestHeadLength);
  while (end_ == 0 && scanned_ < window.size()) {
    const size_t newline = window.find('\n', scanned_);
    // Without a newline, scanned_ still moves to the window's end so those bytes are not searched
    // again, while lineStart_ stays so the line is read whole once its newline comes.
    const size_t stop = newline == std::string_view::npos ? window.size() : newline + 1;
    scannedLength_ += stop - scanned_;
    scanned_ = stop;
    if (newline == std::string_view::npos) break;
    std::string_view line = window.substr(lineStart_, newline - lineStart_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Example: "\r\nGET / HTTP/1.1\r\n\r\n" skips the first blank line and ends the head at 20
    // bytes.
    if (line.empty() && sawLine_) end_ = stop;
    if (!line.empty()) sawLine_ = true;  // blank lines before a request are ignored
    lineStart_ = stop;
  }
  RequestHead head;
  if (end_ == 0) {
    // TooLarge is judged on all that was received, not the window: 8192 bytes or more with no end
    // found.
    head.state = received.size() >= kMaxRequestHeadLength ? RequestHeadState::TooLarge
                                                          : RequestHeadState::Incomplete;
    return head;
  }
  scannedLength_ += end_;
  ParseHead(received.substr(0, end_), head);
  return head;
}

// Everything but the running total goes back to zero, so the scan starts at the new front of the
// buffer.
void RequestHeadReader::Restart() { *this = RequestHeadReader{scannedLength_}; }

RequestHead ReadRequestHead(std::string_view received) {
  // A fresh reader each call: nothing is kept between calls.
  return RequestHeadReader().Read(received);
}

}  // namespace qv::cli
