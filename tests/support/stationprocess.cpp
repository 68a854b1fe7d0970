/*
 * Runs the station program as a child process for tests and follows it through its standard
 * output. The constructor calls Start, which copies the data folder into a scratch directory,
 * forks and execs the program with stdout on a pipe, then waits for the ready line naming the
 * bound ports. WaitForLine is the only reader of that pipe and keeps bytes read past a line end in
 * unread_, so each call continues where the last one stopped. Clear, used after a failed start and
 * in the destructor, stops the child and deletes the scratch directory.
 */
#include "stationprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace tobri::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int PortAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(key + "=");
  if (at == std::string::npos) return 0;
  const size_t colon = line.find(':', at);
  return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

}  // namespace

fs::path CStationProcess::BinDir() {
  if (const char* dir = std::getenv("TOBRI_BIN_DIR"); dir && *dir) return dir;
  return TOBRI_DEFAULT_BIN_DIR;
}

CStationProcess::CStationProcess() : CStationProcess(TOptions{}) {}

CStationProcess::CStationProcess(TOptions options) {
  // With busyPortWait 0 the deadline has already passed, so the first failure is rethrown.
  // Otherwise each failed attempt is retried every two seconds.
  const Clock::time_point giveUp = Clock::now() + options.busyPortWait;
  for (;;) {
    try {
      Start(options);
      return;
    } catch (...) {
      // Cleared before retrying, so the next Start gets a fresh scratch folder and no half-started
      // child.
      Clear();
      if (Clock::now() >= giveUp) throw;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
}

CStationProcess::~CStationProcess() { Clear(); }

void CStationProcess::Clear() {
  Stop();
  unread_.clear();
  std::error_code ec;
  if (!scratch_.empty()) fs::remove_all(scratch_, ec);
  scratch_.clear();
}

void CStationProcess::Start(const TOptions& options) {
  const fs::path bin = options.binDir.empty() ? BinDir() : options.binDir;
  const fs::path program = bin / "tobri-station";
  if (!fs::exists(program)) throw std::runtime_error("no " + program.string());

  // In the test's own folder, not the shared /tmp.
  std::string pattern = (fs::current_path() / "tobri-station-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  scratch_ = pattern;
  dataDir_ = scratch_ / "data";
  // The media stays where the build made it; everything else is copied
  // so a test may edit it.
  fs::create_directories(dataDir_);
  for (const auto& entry : fs::directory_iterator(bin / "station"))
    if (entry.path().filename() != "media")
      fs::copy(entry.path(), dataDir_ / entry.path().filename(), fs::copy_options::recursive);
  // Runs after the copy and before the fork, so the edits are in place when the station first
  // reads its data.
  if (options.prepareData) options.prepareData(dataDir_);

  std::vector<std::string> args = {program.string(),
                                   "--data",
                                   dataDir_.string(),
                                   "--media",
                                   (bin / "station" / "media").string(),
                                   "--service-port",
                                   std::to_string(options.servicePort),
                                   "--signon-port",
                                   std::to_string(options.signOnPort),
                                   "--stream-port",
                                   std::to_string(options.streamPort)};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the exec'd program. The dup2 copy on stdout lacks that
  // flag, so the child keeps only its stdout on the pipe.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const Clock::time_point started = Clock::now();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    // Reached only if execv failed; the parent then sees the pipe close, WaitForLine returns empty
    // and Start throws.
    _exit(127);
  }
  // The parent drops its write end, or read would never see end of file when the station exits.
  close(pipeFds[1]);
  out_ = pipeFds[0];

  const std::string line = WaitForLine("tobri-station ready", options.startTimeout);
  if (line.empty()) throw std::runtime_error("tobri-station did not get ready in time (see its messages above)");
  startUp_ = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  servicePort_ = PortAfter(line, "service");
  signOnPort_ = PortAfter(line, "signon");
  streamPort_ = PortAfter(line, "stream");
  tlsPort_ = PortAfter(line, "tls");
  // The TLS port may be absent and stay 0; the other three are required.
  if (servicePort_ == 0 || signOnPort_ == 0 || streamPort_ == 0)
    throw std::runtime_error("tobri-station did not report its ports: " + line);
}

std::string CStationProcess::WaitForLine(const std::string& start, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    const size_t nl = unread_.find('\n');
    if (nl != std::string::npos) {
      const std::string line = unread_.substr(0, nl);
      unread_.erase(0, nl + 1);
      if (line.rfind(start, 0) == 0) return line;
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || out_ < 0) return {};
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll loops back, and the deadline check above decides whether to
    // give up.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    const ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return {};  // the station ended
    unread_.append(buf, static_cast<size_t>(n));
  }
}

bool CStationProcess::SetStreamOnAir(bool on, std::chrono::milliseconds timeout) {
  // SIGUSR2 puts the stream on the air and SIGUSR1 takes it off. The result is false at once if
  // there is no child or the signal cannot be sent.
  if (pid_ <= 0 || kill(pid_, on ? SIGUSR2 : SIGUSR1) != 0) return false;
  return !WaitForLine(on ? "tobri-station stream on" : "tobri-station stream off", timeout).empty();
}

int CStationProcess::Stop(std::chrono::milliseconds timeout) {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const Clock::time_point deadline = Clock::now() + timeout;
    int status = 0;
    pid_t done = 0;
    // Polls every 5 ms instead of blocking, so a station that ignores SIGTERM is killed once
    // `timeout` has passed.
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      exitCode_ = -1;
    }
    // With pid_ at -1, later calls skip straight to returning the stored exitCode_.
    pid_ = -1;
  }
  if (out_ >= 0) {
    close(out_);
    out_ = -1;
  }
  return exitCode_;
}

void CStationProcess::SetDataValue(const fs::path& data, const std::string& file, const std::string& tag,
                                   const std::string& value) {
  std::ifstream in(data / file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  std::ofstream out(data / file, std::ios::binary | std::ios::trunc);
  // Every line following a line equal to `tag` is replaced. Lines are compared with any trailing
  // '\r' kept, and every line is written back ending in '\n'.
  for (size_t i = 0; i < lines.size(); ++i) out << (i > 0 && lines[i - 1] == tag ? value : lines[i]) << "\n";
}

}  // namespace tobri::test
