/*
 * Reads service.ini over the defaults of TServiceConfig; Current does this once, on first use, and
 * hands the same copy out for the rest of the run.
 */
#include "serviceconfig.h"

#include <fstream>

#include "codepage.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool TServiceConfig::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  struct {
    const char* key;
    std::string* value;
  } keys[] = {{"service_host", &serviceHost},
              {"signon_host", &signonHost},
              {"domain", &domain},
              {"streaming_server", &streamingServer},
              {"code_page", &codePage}};
  std::string line;
  int lines = 0;
  // Only the first 9999 lines are read: ++lines reaches 10000 on the 10000th line.
  while (std::getline(in, line) && ++lines < 10000) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // A later line for the same key replaces an earlier one; a key with an empty value is ignored
    // and keeps what it had.
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    for (auto& k : keys)
      if (key == k.key && !value.empty()) *k.value = value;
  }
  // A code page nobody can convert would turn every service text into
  // nothing: the broadcaster's own is used instead, and the start says so.
  if (!CCodePage::Known(codePage)) {
    unknownCodePage = codePage;
    codePage = kDefaultCodePage;
  }
  return true;
}

const TServiceConfig& TServiceConfig::Current() {
  static const TServiceConfig config = [] {
    TServiceConfig c;
    // The result is not checked: an unreadable file leaves every default.
    c.Load("./service.ini");
    return c;
  }();
  return config;
}
