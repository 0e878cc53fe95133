// Entry of the GUI tests: no crash dialog (under Wine a crash would otherwise wait in the
// debugger for ever), and an X display, without which the program's windows never show.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info) {
  fprintf(stderr, "gui_tests: unhandled exception 0x%08lx\n",
          static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

class DisplayPresent : public testing::Environment {
  void SetUp() override {
    ASSERT_GT(GetEnvironmentVariableA("DISPLAY", nullptr, 0), 0u)
        << "no DISPLAY: run the Windows tests under xvfb-run";
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Inherited by the program under test too, so that its crash ends it instead of hanging.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(EndOnCrash);
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new DisplayPresent);
  return RUN_ALL_TESTS();
}
