/*
 * Puts one request's answer into bytes: a status line, Content-Type, Content-Length, the route's
 * extra headers, and Connection: close when the connection is to end. Heads that cannot be
 * answered are refused without calling the route.
 */
#include "cli/outputs/http_answer.h"

namespace qv::cli {
namespace {

constexpr std::string_view kPlain = "text/plain; charset=utf-8";

std::string Bytes(const HttpResponse& response, bool withBody, bool closeAfter) {
  std::string out = "HTTP/1.1 " + response.status + "\r\n";
  out += "Content-Type: " + response.contentType + "\r\n";
  // The body's length even when the body is left out, so a HEAD answer reports what its GET would
  // send.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  out += response.extraHeaders;
  if (closeAfter) out += "Connection: close\r\n";
  out += "\r\n";
  if (withBody) out += response.body;
  return out;
}

}  // namespace

HttpAnswer AnswerRequest(const RequestHead& head, const HttpRoute& route) {
  if (head.state == RequestHeadState::TooLarge) {
    const HttpResponse refusal{
        "431 Request Header Fields Too Large", std::string(kPlain), "request head too large\n", {}};
    return {Bytes(refusal, true, true), true};
  }
  // Any state but Complete, Incomplete included, gets 400 and closes the connection.
  if (head.state != RequestHeadState::Complete) {
    return {Bytes({"400 Bad Request", std::string(kPlain), "bad request\n", {}}, true, true), true};
  }
  // A body is never read, so what follows it could not be told from a next request.
  const bool closeAfter = !head.keepAlive || head.hasBody;
  // Only HEAD drops the body; every other method gets the route's body.
  return {Bytes(route(head), head.method != "HEAD", closeAfter), closeAfter};
}

}  // namespace qv::cli
