#include "cli/outputs/http_head.h"

#include <gtest/gtest.h>

namespace qv::cli {
namespace {

TEST(ReadRequestHead, TableOfHeads) {
  using S = RequestHeadState;
  struct Case {
    const char* received;
    S state;
    const char* method;
    const char* path;
    bool keepAlive;
    bool hasBody;
  };
  const Case cases[] = {
      {"GET /metrics HTTP/1.1\r\nHost: a\r\n\r\n", S::Complete, "GET", "/metrics", true, false},
      {"GET /metrics?x=1 HTTP/1.1\n\n", S::Complete, "GET", "/metrics", true, false},
      {"\r\nHEAD /metrics HTTP/1.1\r\n\r\n", S::Complete, "HEAD", "/metrics", true, false},
      {"GET /metrics HTTP/1.0\r\n\r\n", S::Complete, "GET", "/metrics", false, false},
      {"GET / HTTP/1.1\r\nConnection: Keep-Alive, CLOSE\r\n\r\n", S::Complete, "GET", "/", false,
       false},
      {"POST /metrics HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", S::Complete, "POST", "/metrics",
       true, true},
      {"POST /metrics HTTP/1.1\r\nContent-Length: 0\r\n\r\n", S::Complete, "POST", "/metrics", true,
       false},
      {"GET /metrics HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", S::Complete, "GET",
       "/metrics", true, true},
      {"GET /metrics HTTP/1.1\r\nHost: a\r\n", S::Incomplete, "", "", false, false},
      {"", S::Incomplete, "", "", false, false},
      {"GET /metrics\r\n\r\n", S::Malformed, "", "", false, false},
      {"GET /metrics HTTP/2.0\r\n\r\n", S::Malformed, "", "", false, false},
      {"GET  HTTP/1.1\r\n\r\n", S::Malformed, "", "", false, false},
      {"GET /metrics HTTP/1.1\r\nno colon\r\n\r\n", S::Malformed, "GET", "/metrics", false, false},
  };
  for (const Case& c : cases) {
    const RequestHead head = ReadRequestHead(c.received);
    EXPECT_EQ(head.state, c.state) << c.received;
    if (c.state != S::Complete) continue;
    EXPECT_EQ(head.method, c.method) << c.received;
    EXPECT_EQ(head.path, c.path) << c.received;
    EXPECT_EQ(head.keepAlive, c.keepAlive) << c.received;
    EXPECT_EQ(head.hasBody, c.hasBody) << c.received;
    const std::string_view all(c.received);
    EXPECT_EQ(head.length, all.size() - (head.hasBody && all.ends_with("abc") ? 3 : 0))
        << c.received;
  }
}

TEST(ReadRequestHead, AHeadLongerThanTheLimitIsTooLargeEvenBeforeItEnds) {
  std::string head = "GET /metrics HTTP/1.1\r\nX: " + std::string(kMaxRequestHeadLength, 'a');
  EXPECT_EQ(ReadRequestHead(head).state, RequestHeadState::TooLarge);
  EXPECT_EQ(ReadRequestHead(head + "\r\n\r\n").state, RequestHeadState::TooLarge);
}

}  // namespace
}  // namespace qv::cli
