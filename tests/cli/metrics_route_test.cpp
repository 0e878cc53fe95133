/*
 * Checks, byte for byte, the HTTP answers that AnswerRequest builds from a parsed head and
 * MetricsRoute. MetricsRoute serves the text from the given function at /metrics. The test also
 * checks whether each answer asks for the connection to be closed afterwards.
 */
#include "cli/outputs/metrics_route.h"

#include <gtest/gtest.h>

#include "cli/outputs/http_answer.h"
#include "cli/outputs/http_head.h"

namespace qv::cli {
namespace {

TEST(AnswerRequest, MetricsAndRefusalsByteExact) {
  const auto text = [] { return std::string("m 1\n"); };
  struct Case {
    const char* request;
    const char* answer;
    bool closeAfter;
  };
  // HEAD keeps GET's Content-Length but sends no body. A 404 leaves the connection open, while
  // HTTP/1.0, a 405 for POST and a 400 for a malformed head all close it.
  const Case cases[] = {
      {"GET /metrics HTTP/1.1\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"
       "Content-Length: 4\r\n\r\nm 1\n",
       false},
      {"HEAD /metrics HTTP/1.0\r\n\r\n",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"
       "Content-Length: 4\r\nConnection: close\r\n\r\n",
       true},
      {"GET /other HTTP/1.1\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\n"
       "Content-Length: 28\r\n\r\nthe metrics are at /metrics\n",
       false},
      {"POST /metrics HTTP/1.1\r\nContent-Length: 2\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\nContent-Type: text/plain; charset=utf-8\r\n"
       "Content-Length: 18\r\nAllow: GET, HEAD\r\nConnection: close\r\n\r\nonly GET and HEAD\n",
       true},
      {"GET /metrics\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
       "Content-Length: 12\r\nConnection: close\r\n\r\nbad request\n",
       true},
  };
  for (const Case& c : cases) {
    const HttpAnswer answer = AnswerRequest(ReadRequestHead(c.request), MetricsRoute(text));
    EXPECT_EQ(answer.bytes, c.answer) << c.request;
    EXPECT_EQ(answer.closeAfter, c.closeAfter) << c.request;
  }
  // The head is marked TooLarge by hand, with no oversized buffer parsed, and must still get a 431
  // and a close.
  RequestHead tooLarge;
  tooLarge.state = RequestHeadState::TooLarge;
  const HttpAnswer refused = AnswerRequest(tooLarge, MetricsRoute(text));
  EXPECT_TRUE(refused.bytes.starts_with("HTTP/1.1 431 Request Header Fields Too Large\r\n"));
  EXPECT_TRUE(refused.closeAfter);
}

}  // namespace
}  // namespace qv::cli
