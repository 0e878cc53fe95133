#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

namespace qv {
namespace {

constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kGb18030 = "GB18030";
constexpr const char* kGbk = "GBK";

// An iconv descriptor. Opening one loads and searches the conversion modules, which costs
// more than converting a screen line, so each thread keeps its own (a descriptor is not
// safe to share between threads); see Cached.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `in`; a character that cannot be converted becomes "?" when `lenient`
  // (with `skipLength` telling how many bytes it spans), and ends the conversion with false
  // otherwise.
  bool Run(std::string_view in, bool lenient, std::string& out,
           size_t (*skipLength)(std::string_view) = nullptr) {
    if (!valid()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state for every text
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (!lenient) return false;
      out.push_back('?');  // EILSEQ or a truncated last character
      size_t skip = skipLength ? skipLength(std::string_view(src, srcLeft)) : 1;
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// This thread's descriptor for one direction; the names are the constants above, so their
// addresses tell the directions apart.
Converter& Cached(const char* to, const char* from) {
  struct Entry {
    const char* to;
    const char* from;
    std::unique_ptr<Converter> converter;
  };
  thread_local std::vector<Entry> cache;
  for (Entry& entry : cache) {
    if (entry.to == to && entry.from == from) return *entry.converter;
  }
  cache.push_back({to, from, std::make_unique<Converter>(to, from)});
  return *cache.back().converter;
}

// A character that GBK lacks is skipped whole, so it shows as one "?".
size_t Utf8SequenceLength(std::string_view rest) {
  auto lead = static_cast<unsigned char>(rest[0]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t valid = 1;
  while (valid < length && valid < rest.size() &&
         (static_cast<unsigned char>(rest[valid]) & 0xC0) == 0x80) {
    ++valid;
  }
  return valid;
}

std::string ConvertLenient(const char* to, const char* from, std::string_view in,
                           size_t (*skipLength)(std::string_view)) {
  std::string out;
  if (!Cached(to, from).Run(in, true, out, skipLength)) return std::string(in);
  return out;
}

}  // namespace

// GB18030 is a superset of GBK with the same bytes for every GBK character; GBK as the
// target keeps out four-byte sequences that code page 936 cannot read.
std::string GbkToUtf8(std::string_view gbk) {
  return ConvertLenient(kUtf8, kGb18030, gbk, nullptr);
}

std::string Utf8ToGbk(std::string_view utf8) {
  return ConvertLenient(kGbk, kUtf8, utf8, Utf8SequenceLength);
}

bool GbkToUtf8Exact(std::string_view gbk, std::string& utf8) {
  std::string out;
  if (!Cached(kUtf8, kGb18030).Run(gbk, false, out)) return false;
  utf8 = std::move(out);
  return true;
}

}  // namespace qv
