// The head of an HTTP/1.x request (request line and headers), read from what a connection
// has received so far.
#pragma once

#include <cstddef>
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

// Reads the first request head of a connection's received bytes as they grow, looking at
// each byte once: a head sent a byte at a time costs no more than one sent whole.
class RequestHeadReader {
 public:
  RequestHeadReader() = default;

  // The first request head in `received` (which holds what an earlier call saw, and more):
  // Incomplete until its blank line has come (at most kMaxRequestHeadLength bytes, or
  // TooLarge). Lines may end in CR LF or LF alone.
  RequestHead Read(std::string_view received);
  // The head read has been taken off the front of the received bytes: start a new one.
  void Restart();

  size_t scannedLength() const { return scannedLength_; }  // bytes looked at, all heads

 private:
  explicit RequestHeadReader(size_t scannedLength) : scannedLength_(scannedLength) {}

  size_t scanned_ = 0;    // bytes of the head searched for its end
  size_t lineStart_ = 0;  // where the line being scanned starts
  bool sawLine_ = false;  // a line other than a blank one has come
  size_t end_ = 0;        // the head's length once its blank line has come, else 0
  size_t scannedLength_ = 0;
};

// The first request head in `received`, read at once.
RequestHead ReadRequestHead(std::string_view received);

}  // namespace qv::cli
