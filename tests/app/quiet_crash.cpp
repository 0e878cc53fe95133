// A crash of a test program ends it at once instead of opening the debugger, which under Wine
// hangs and keeps the process alive.
#include <windows.h>

namespace {

LONG WINAPI EndQuietly(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

const bool kQuiet = [] {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndQuietly);
  return true;
}();

}  // namespace
