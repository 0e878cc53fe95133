// The probe's status texts and what it does before anything is sent.
#include "core/probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

TEST(StatusText, EveryKnownCodeHasItsText) {
  const std::vector<std::pair<uint32_t, std::string>> table{
      {0, "网络可通"},
      {11001, "缓存太小"},
      {11002, "目标网络不可到达"},
      {11003, "目标主机不可到达"},
      {11004, "目标地协议不可到达"},
      {11005, "目标端口不可到达"},
      {11006, "IP资源不足"},
      {11007, "错误的IP选项"},
      {11008, "硬件错误"},
      {11009, "信息包太大"},
      {11010, "请求超时"},
      {11011, "错误请求"},
      {11012, "错误路由"},
      {11013, "TTL终止传输"},
      {11014, "TTL终止重新组装"},
      {11015, "参数有问题"},
      {11016, "资源结束"},
      {11017, "选项太大"},
      {11018, "错误目的地"},
      {11050, "常规失败"},
  };
  for (const auto& [code, text] : table) {
    EXPECT_EQ(StatusText(code), text) << code;
  }
}

TEST(StatusText, OtherCodesHaveNone) {
  for (const uint32_t code : {1u, 10999u, 11000u, 11019u, 11049u, 11051u, 0xffffffffu}) {
    EXPECT_EQ(StatusText(code), "") << code;
  }
}

// A target that cannot name a host fails before any lookup or send, and leaves every output
// of the caller as it was.
TEST(ProbeOnce, TargetWithoutAHostFailsAndTouchesNothing) {
  for (const std::string& given : {std::string(), std::string("127.0.0.1\0junk", 14)}) {
    std::string target = given;
    std::string statusText = "before";
    EchoReply reply;
    reply.status = 4242;
    reply.roundTripTime = 7;
    EXPECT_EQ(ProbeOnce(target, std::string(32, ' '), reply, 5000, true, statusText), -1);
    EXPECT_EQ(target, given);
    EXPECT_EQ(statusText, "before");
    EXPECT_EQ(reply.status, 4242u);
    EXPECT_EQ(reply.roundTripTime, 7u);
  }
}

TEST(SystemProber, FailsAnEmptyTargetLikeProbeOnce) {
  std::string target;
  std::string statusText = "before";
  EchoReply reply;
  EXPECT_EQ(SystemProber()(target, " ", reply, statusText, WakeEvent()), -1);
  EXPECT_EQ(statusText, "before");
}

}  // namespace
}  // namespace qv
