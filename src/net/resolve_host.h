// The trace's name lookup, which tells the user itself when it fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resolve.h"

namespace qv {

inline constexpr std::string_view kNoSocketServicesMessage =
    "Winsock.dll konnte nicht initialisiert werden.";
inline constexpr std::string_view kHostNotFoundMessage = "Kein Host gefunden.";

// Shows one message to the user (GBK text): a message box in the window, stderr on the
// terminal. It may block until the user has read it.
using MessageSink = std::function<void(std::string_view text)>;

// The name lookup; tests script it so that no query leaves the machine. A set `cancel` (may
// be null) ends the wait for an answer.
using HostResolver =
    std::function<std::optional<Ipv4Address>(std::string_view host, const WakeEvent* cancel)>;

// The system resolver (ResolveIPv4).
HostResolver SystemResolver();

// A lookup in either family; tests script it too.
using AddressResolver =
    std::function<std::optional<IpAddress>(std::string_view host, const WakeEvent* cancel)>;

// The system resolver (ResolveAddress) in the family `family` chooses.
AddressResolver SystemAddressResolver(FamilyChoice family);

// ResolveHostAddress through an AddressResolver: the same messages.
std::optional<IpAddress> ResolveAnyAddress(std::string_view host, const MessageSink& showMessage,
                                           const AddressResolver& resolve,
                                           const WakeEvent* cancel = nullptr);

// The IPv4 address of `host` (a name or a dotted address, looked up as it stands), or nothing
// after showing why not: kNoSocketServicesMessage or kHostNotFoundMessage. A lookup that
// `cancel` ended shows nothing: the user stopped it.
std::optional<Ipv4Address> ResolveHostAddress(std::string_view host, const MessageSink& showMessage,
                                              const HostResolver& resolve = SystemResolver(),
                                              const WakeEvent* cancel = nullptr);

// The dotted IPv4 address of `host` (a name or a dotted address, looked up as it stands), or
// an empty text after showing why not: kNoSocketServicesMessage or kHostNotFoundMessage.
std::string ResolveHost(std::string_view host, const MessageSink& showMessage,
                        const HostResolver& resolve = SystemResolver());

}  // namespace qv
