// A stand-in for the external speed test program, so that no test ever runs a real one.
// Copied into a test directory as `speedtest` (`speedtest.exe` on Windows) it is started
// without arguments, so it also takes its script from the environment:
//
//   --output FILE   QV_FAKE_OUTPUT    print the bytes of FILE to standard output
//   --text TEXT                       print TEXT
//   --sleep MS      QV_FAKE_SLEEP_MS  sleep first (nothing printed yet)
//   --mark FILE     QV_FAKE_MARK      write this process's id into FILE at the start
//   --done FILE                       write "done" into FILE at the end
//   --exit CODE     QV_FAKE_EXIT      end with CODE (default 0)
//
// Arguments win over the environment.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
static int ProcessId() { return _getpid(); }
static void BinaryOutput() { _setmode(_fileno(stdout), _O_BINARY); }
#else
#include <unistd.h>
static int ProcessId() { return static_cast<int>(getpid()); }
static void BinaryOutput() {}
#endif

namespace {

struct Script {
  std::string outputFile;
  std::string text;
  long sleepMs = 0;
  std::string markFile;
  std::string doneFile;
  int exitCode = 0;
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

Script FromEnvironment() {
  Script s;
  s.outputFile = Env("QV_FAKE_OUTPUT");
  s.sleepMs = std::atol(Env("QV_FAKE_SLEEP_MS").c_str());
  s.markFile = Env("QV_FAKE_MARK");
  s.exitCode = std::atoi(Env("QV_FAKE_EXIT").c_str());
  return s;
}

bool ReadArguments(int argc, char* argv[], Script& s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--output") {
      s.outputFile = value;
    } else if (name == "--text") {
      s.text = value;
    } else if (name == "--sleep") {
      s.sleepMs = std::atol(value);
    } else if (name == "--mark") {
      s.markFile = value;
    } else if (name == "--done") {
      s.doneFile = value;
    } else if (name == "--exit") {
      s.exitCode = std::atoi(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  Script s = FromEnvironment();
  if (!ReadArguments(argc, argv, s)) {
    std::fputs("fake_speedtest: bad arguments\n", stderr);
    return 99;
  }
  BinaryOutput();
  if (!s.markFile.empty()) std::ofstream(s.markFile, std::ios::binary) << ProcessId();
  if (s.sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.sleepMs));
  if (!s.outputFile.empty()) {
    std::ifstream in(s.outputFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  }
  std::fwrite(s.text.data(), 1, s.text.size(), stdout);
  std::fflush(stdout);
  if (!s.doneFile.empty()) std::ofstream(s.doneFile, std::ios::binary) << "done";
  return s.exitCode;
}
