// Entry of the GUI tests that need a lab: like the other GUI tests' entry, and it runs no test
// at all outside a lab's client namespace (exit 77, "skipped"), so that the program under test
// never probes anything but the lab's hosts.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "lab_control.h"

namespace {

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info) {
  fprintf(stderr, "gui_lab_tests: unhandled exception 0x%08lx\n",
          static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnCrash);
  testing::InitGoogleTest(&argc, argv);
  if (!qv::gui::lab::InsideLabClient()) {
    std::puts("skipped: not inside a lab client namespace (run through tests/hosts/wine-gui.sh)");
    return 77;
  }
  if (GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0) {
    std::puts("no DISPLAY: wine-gui.sh gives the tests an X display");
    return 1;
  }
  return RUN_ALL_TESTS();
}
