/*
 * Loads the executable's program icon twice, at the system's large and small icon sizes, and
 * returns both together for a window class.
 */
#include "app/win/program_icon.h"

#include "app/resource_ids.h"

namespace qv::app {
namespace {

HICON LoadShared(int width, int height) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QV_IDI_PROGRAM),
                                       IMAGE_ICON, width, height, LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

ProgramIcons LoadProgramIcons() {
  return {LoadShared(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)),
          LoadShared(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON))};
}

}  // namespace qv::app
