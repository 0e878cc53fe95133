// The whole answer to one HTTP/1.x request: what a route says (status, type, body) put into
// bytes with the headers that the connection's keep-alive and the method call for.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/outputs/http_head.h"

namespace qv::cli {

// What a route answers to a well-formed request.
struct HttpResponse {
  std::string status;  // "200 OK"
  std::string contentType;
  std::string body;
  std::string extraHeaders;  // whole lines, each ending in CR LF
};

// Answers a well-formed request head (its path, its method).
using HttpRoute = std::function<HttpResponse(const RequestHead&)>;

struct HttpAnswer {
  std::string bytes;        // status line, headers and body
  bool closeAfter = false;  // the connection ends once it is sent
};

// The route's response to a complete head; a bad or oversized head 400 or 431, which end the
// connection. A request with a body (never read) and one that does not keep the connection
// alive end it too. HEAD gets the headers of its GET, without the body.
HttpAnswer AnswerRequest(const RequestHead& head, const HttpRoute& route);

}  // namespace qv::cli
