// The program's icon for a window class, at the system's large and small icon sizes.
#pragma once

#include <windows.h>

namespace qv::app {

struct ProgramIcons {
  HICON large = nullptr;
  HICON small = nullptr;
};

// Shared icons of the executable's resource: loaded once by the system and never destroyed,
// so a class may keep them for the rest of the process.
ProgramIcons LoadProgramIcons();

}  // namespace qv::app
