/*
 * Decides before probing whether an address text conflicts with the chosen IP family or with this
 * system's IPv6 support, and turns the answer into a message. CheckTarget trims the text,
 * classifies it once with CheckIpv6Literal, and checks in a fixed order: unknown zone, then family
 * mismatch, then IPv6 availability.
 */
#include "core/target_check.h"

#include "platform/resolve.h"
#include "util/text_ops.h"

namespace qv {
namespace {

bool IsIpv4Number(std::string_view address) {
  const auto v4 = ResolveIPv4(address);  // numbers never go to the resolver
  // Both must hold: ResolveIPv4 accepts the text, and the text has only digits and dots. A host
  // name fails the character test even when it would resolve.
  return v4 && address.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

TargetProblem CheckTarget(std::string_view address, FamilyChoice family,
                          const std::function<std::string()>& ipv6Problem) {
  const std::string trimmed = TrimText(address);
  const LiteralCheck literal = CheckIpv6Literal(trimmed);
  if (literal == LiteralCheck::UnknownZone) return TargetProblem::UnknownZone;
  const bool ipv6Literal = literal == LiteralCheck::Ipv6;
  if (ipv6Literal && family == FamilyChoice::Ipv4Only) return TargetProblem::WrongFamily;
  if (!ipv6Literal && family == FamilyChoice::Ipv6Only && IsIpv4Number(trimmed)) {
    return TargetProblem::WrongFamily;
  }
  // A name needs IPv6 only under Ipv6Only. An empty text never needs it, so it passes as None.
  const bool needsIpv6 =
      ipv6Literal || (family == FamilyChoice::Ipv6Only && literal == LiteralCheck::NotIpv6 &&
                      !trimmed.empty());
  // ipv6Problem is called only here, after the cheaper checks, and an empty function counts as no
  // problem.
  if (needsIpv6 && ipv6Problem && !ipv6Problem().empty()) return TargetProblem::Ipv6Unavailable;
  return TargetProblem::None;
}

std::string TargetProblemText(TargetProblem problem, std::string_view address) {
  const std::string quoted = "“" + std::string(address) + "”";
  switch (problem) {
    case TargetProblem::None:
      return {};
    case TargetProblem::Ipv6Unavailable:
      return std::string(kIpv6UnavailableText);
    case TargetProblem::UnknownZone:
      return "地址" + quoted + "中“%”后的网卡不存在，无法测试。";
    case TargetProblem::WrongFamily:
      return "地址" + quoted + "与所选的IP版本（-4、-6 或 ip_version）不符，无法测试。";
  }
  return {};
}

}  // namespace qv
