// fs.h's primitives for paths already in the system's own form (UTF-8 bytes), for the
// platform's code that finds such paths itself (the target of a settings file's link).
#pragma once

#include <string>
#include <string_view>

#include "platform/fs.h"

namespace qv {

// ReplaceByRename with native paths.
bool ReplaceByRenameNative(const std::string& path, const std::string& temporaryPath,
                           std::string_view bytes, const ReplaceOptions& options);

}  // namespace qv
