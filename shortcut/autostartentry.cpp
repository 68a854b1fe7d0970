#include "autostartentry.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Empty without a home: the user's entry then has no place, and the
// shared temporary folder is no place for it.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  const passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir && *pw->pw_dir == '/' ? pw->pw_dir : "";
}

// Creates every missing folder of an absolute path.
bool MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos != std::string::npos;) {
    pos = path.find('/', pos + 1);
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Writes the whole file or nothing: a half-written entry could start the
// player wrongly at every log-on.
bool WriteNewFile(const std::string& folder, const std::string& text) {
  if (!MakeFolders(folder)) return false;
  std::string path = folder + "/" + CAutostartEntry::kFileName;
  std::string temp = path + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

// A string value of a desktop entry: backslash and control characters escaped.
std::string EscapeValue(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  if (!out.empty() && out[0] == ' ') out.replace(0, 1, "\\s");
  return out;
}

// One quoted argument of an Exec line; "%" has to be doubled as well, since
// the launcher expands %-codes before it splits the line.
std::string QuoteArgument(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// The Exec line that starts the player in `dir` with "/a". GLib's launcher,
// before it expands the %-codes, looks the line's first word up as a
// program and refuses the whole entry when that is not found; a path that
// holds a "%" (written "%%") is never found so. For such a folder env is the
// program: it enters the folder (the "%%" read as "%" by then) and starts
// ./Tobri there itself, with no shell in between. The folder goes in as
// --chdir's value, where a "=" or a leading "-" in it means nothing to env.
std::string ExecLine(const std::string& dir) {
  if (dir.find('%') == std::string::npos) return QuoteArgument(dir + "/Tobri") + " /a";
  return "/usr/bin/env " + QuoteArgument("--chdir=" + dir) + " ./Tobri /a";
}

}  // namespace

std::string CAutostartEntry::SystemFolder() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string first = dirs && *dirs ? std::string(dirs).substr(0, std::string(dirs).find(':')) : "";
  if (first.empty() || first[0] != '/') first = "/etc/xdg";
  return first + "/autostart";
}

std::string CAutostartEntry::UserFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/autostart";
  std::string home = HomeFolder();
  return home.empty() ? home : home + "/.config/autostart";
}

std::string CAutostartEntry::Content(const std::string& dir) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tobri Launch\n"
         "Comment=Starts Tobri for its scheduled play\n"
         "Exec=" +
         EscapeValue(ExecLine(dir)) +
         "\n"
         "Path=" +
         EscapeValue(dir) +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool CAutostartEntry::Create(const std::string& dir) {
  const std::string name = std::string("/") + kFileName;
  const std::string user = UserFolder();
  if (Exists(SystemFolder() + name) || (!user.empty() && Exists(user + name))) return false;
  std::string text = Content(dir);
  return WriteNewFile(SystemFolder(), text) || (!user.empty() && WriteNewFile(user, text));
}

void CAutostartEntry::Remove() {
  const std::string name = std::string("/") + kFileName;
  unlink((SystemFolder() + name).c_str());
  const std::string user = UserFolder();
  if (!user.empty()) unlink((user + name).c_str());
}

void CAutostartEntry::RunCommandLine(const std::string& commandLine) {
  if (commandLine.empty()) return;
  if (strcasecmp(commandLine.c_str(), "/d") == 0)
    Remove();
  else
    Create(commandLine);
}
