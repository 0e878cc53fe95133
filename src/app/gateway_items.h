// The items of the gateway address list: "[" + adapter description + "]" + gateway address,
// one per adapter, in the order the system reports them.
#pragma once

#include <string>
#include <vector>

namespace qv::app {

std::vector<std::string> GatewayComboItems();

}  // namespace qv::app
