// Stands in for the default browser in the report test: the test makes it the program that
// opens .html files; it writes the file it was asked to open into the record file.
//   fake_browser RECORD FILE
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 3) return 64;
  std::FILE* record = std::fopen(argv[1], "wb");
  if (record == nullptr) return 1;
  std::fputs(argv[2], record);
  return std::fclose(record) == 0 ? 0 : 1;
}
