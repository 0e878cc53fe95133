// The little of HTTP/1.x that the metrics server speaks: the head of one request, read from
// what a connection has received so far, and the whole answer to it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qv::cli {

inline constexpr size_t kMaxRequestHeadLength = 8192;  // request line and headers together

enum class RequestHeadState { Incomplete, Complete, Malformed, TooLarge };

struct RequestHead {
  RequestHeadState state = RequestHeadState::Incomplete;
  size_t length = 0;       // bytes of the head, its blank line included (when Complete)
  std::string method;      // as sent; methods are case-sensitive
  std::string path;        // the target without its query
  bool keepAlive = false;  // HTTP/1.1 without "Connection: close"
  bool hasBody = false;    // a Content-Length above 0 or a Transfer-Encoding
};

// The first request head in `received`: Incomplete until its blank line has come (at most
// kMaxRequestHeadLength bytes, or TooLarge). Lines may end in CR LF or LF alone.
RequestHead ReadRequestHead(std::string_view received);

struct HttpAnswer {
  std::string bytes;        // status line, headers and body
  bool closeAfter = false;  // the connection ends once it is sent
};

// GET or HEAD /metrics: 200 with `metricsText()` as text/plain; other paths 404, other methods
// 405, a bad or oversized head 400 or 431. A request with a body (never read) and one that
// does not keep the connection alive end it.
HttpAnswer AnswerRequest(const RequestHead& head, const std::function<std::string()>& metricsText);

}  // namespace qv::cli
