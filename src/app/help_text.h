// The help window's text: 35 lines joined by CR LF, no line end after the last one.
#pragma once

#include <string>

namespace qv::app {

std::string HelpText();

}  // namespace qv::app
