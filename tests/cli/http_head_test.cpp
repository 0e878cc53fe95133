/*
 * Checks the HTTP request-head parser. ReadRequestHead reads a whole buffer at once and reports
 * whether the head is complete, incomplete, malformed or too large, along with the method, path,
 * keep-alive, whether a body follows, and the head's byte length. RequestHeadReader does the same
 * over a buffer that grows between calls, resuming its scan instead of starting over. Restart
 * readies it for the next head once the caller has erased the previous one from the front. The
 * byte-at-a-time test checks that both give equal results and bounds the reader's scanning work.
 */
#include "cli/outputs/http_head.h"

#include <gtest/gtest.h>

namespace qv::cli {
namespace {

TEST(ReadRequestHead, TableOfHeads) {
  using S = RequestHeadState;
  // One row per input: the expected state and, for complete heads only, the fields read.
  struct Case {
    const char* received;
    S state;
    const char* method;
    const char* path;
    bool keepAlive;
    bool hasBody;
  };
  // The rows show that a query string is dropped from the path and that a bare LF ends lines as
  // CRLF does. A leading empty line is skipped. HTTP/1.0, or a close token in Connection in any
  // case and anywhere in the list, turns keep-alive off. A nonzero Content-Length or a chunked
  // Transfer-Encoding marks a body.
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
    // Fields of a head that is not complete are not checked, so the no-colon row's method and path
    // are never compared.
    if (c.state != S::Complete) continue;
    EXPECT_EQ(head.method, c.method) << c.received;
    EXPECT_EQ(head.path, c.path) << c.received;
    EXPECT_EQ(head.keepAlive, c.keepAlive) << c.received;
    EXPECT_EQ(head.hasBody, c.hasBody) << c.received;
    const std::string_view all(c.received);
    // length covers the head alone: for the POST followed by abc it is the buffer size minus 3,
    // and for every other complete row it is the whole buffer.
    EXPECT_EQ(head.length, all.size() - (head.hasBody && all.ends_with("abc") ? 3 : 0))
        << c.received;
  }
}

TEST(ReadRequestHead, AHeadLongerThanTheLimitIsTooLargeEvenBeforeItEnds) {
  // The header value alone is as long as the limit, so the head exceeds it before any blank line
  // ends it; appending the ending does not change the verdict.
  std::string head = "GET /metrics HTTP/1.1\r\nX: " + std::string(kMaxRequestHeadLength, 'a');
  EXPECT_EQ(ReadRequestHead(head).state, RequestHeadState::TooLarge);
  EXPECT_EQ(ReadRequestHead(head + "\r\n\r\n").state, RequestHeadState::TooLarge);
}

// Fed a byte at a time, as a trickling client sends it: each byte is looked at once or twice
// (scanned, then split into lines once the head is whole), never the whole head again per
// byte, and the head read is the same as read at once.
TEST(RequestHeadReader, AHeadSentAByteAtATimeCostsLinearWork) {
  // The filler is 64 bytes short of the limit. The first head, 39 bytes of lines plus filler plus
  // 4 closing bytes, comes to 21 bytes under the limit, while twice the filler in the third head
  // goes over it.
  const std::string filler(kMaxRequestHeadLength - 64, 'a');
  const std::string heads[] = {
      "GET /metrics HTTP/1.1\r\nHost: a\r\nX-Pad: " + filler + "\r\n\r\n",
      "\r\n\nGET /metrics?x HTTP/1.0\nConnection: keep-alive\n\n",
      "GET /metrics HTTP/1.1\r\nX-Pad: " + filler + filler,  // never ends: too large
      "GET /metrics HTTP/1.1\r\nX-Pad: " + filler,           // not ended yet
  };
  for (const std::string& whole : heads) {
    const RequestHead atOnce = ReadRequestHead(whole);
    RequestHeadReader reader;
    RequestHead head;
    size_t fed = 0;
    // Each call passes a prefix one byte longer than the last, stopping at the first state other
    // than Incomplete or once the whole head is fed.
    while (fed < whole.size() && head.state == RequestHeadState::Incomplete) {
      head = reader.Read(std::string_view(whole).substr(0, ++fed));
    }
    EXPECT_EQ(head.state, atOnce.state) << whole.substr(0, 40);
    EXPECT_EQ(head.length, atOnce.length);
    EXPECT_EQ(head.method, atOnce.method);
    EXPECT_EQ(head.keepAlive, atOnce.keepAlive);
    // fed is the number of bytes given when reading stopped, so the reader may have scanned each
    // of them at most twice.
    EXPECT_LE(reader.scannedLength(), 2 * fed) << whole.substr(0, 40);
  }
}

// Pipelined heads in one buffer: each read after the one before is taken off the front.
TEST(RequestHeadReader, ReadsPipelinedHeadsInTurn) {
  std::string received =
      "GET /a HTTP/1.1\r\n\r\nHEAD /b HTTP/1.1\r\nConnection: close\r\n\r\nGET /c";
  RequestHeadReader reader;
  const RequestHead first = reader.Read(received);
  ASSERT_EQ(first.state, RequestHeadState::Complete);
  EXPECT_EQ(first.path, "/a");
  // The caller removes the answered head's bytes itself; Restart then drops the reader's progress
  // so the next head is read from the new front.
  received.erase(0, first.length);
  reader.Restart();
  const RequestHead second = reader.Read(received);
  ASSERT_EQ(second.state, RequestHeadState::Complete);
  EXPECT_EQ(second.method, "HEAD");
  EXPECT_FALSE(second.keepAlive);
  received.erase(0, second.length);
  reader.Restart();
  // After Incomplete, reading the same buffer with more appended carries on without a Restart.
  EXPECT_EQ(reader.Read(received).state, RequestHeadState::Incomplete);
  received += " HTTP/1.1\r\n\r\n";
  EXPECT_EQ(reader.Read(received).path, "/c");
}

}  // namespace
}  // namespace qv::cli
