// The fuzz targets as plain programs: every file of the corpus folders
// given is fed once to the target, so an input that once broke a reader is
// tried again at every test run. A broken check aborts the program.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzzcheck.h"

int main(int argc, char** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++files;
    }
  }
  std::printf("%d inputs replayed\n", files);
  // An empty corpus would prove nothing.
  return files > 0 ? 0 : 1;
}
