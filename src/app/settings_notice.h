// The notice of a settings file that this run cannot read: what it means for the run, the file
// on a line of its own, and why, in words.
#pragma once

#include <string>
#include <string_view>

namespace qv::app {

// `problem` is the platform's reason (IniReadProblem): "error N" for a system error, else one
// of its few fixed phrases.
std::string SettingsProblemNotice(std::string_view path, std::string_view problem);

// The reason alone, in words.
std::string SettingsProblemReason(std::string_view problem);

}  // namespace qv::app
