#pragma once
// Runs a built program as a child process in a given working folder with
// some environment variables changed, and waits for it (bounded).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

struct TProgramResult {
  bool exited = false;  // false: killed after the time limit
  int code = -1;
};

inline std::string BuiltProgram(const std::string& name) {
  const char* bin = std::getenv("TOBRI_BIN_DIR");
  return std::string(bin ? bin : ".") + "/" + name;
}

// Starts the program and returns its pid at once; its standard error goes
// to `errors` (a file made 0600) when one is named.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workdir,
                          const std::map<std::string, std::string>& env = {}, const std::string& errors = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!errors.empty()) {
      int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
    }
    if (chdir(workdir.c_str()) != 0) _exit(126);
    // An empty value removes the variable.
    for (const auto& [k, v] : env) v.empty() ? unsetenv(k.c_str()) : setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for a started program; kills it when the limit passes.
inline TProgramResult WaitProgram(pid_t pid, std::chrono::milliseconds limit) {
  TProgramResult result;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.exited = WIFEXITED(status);
  result.code = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

inline TProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& workdir, const std::map<std::string, std::string>& env = {},
                                 std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return WaitProgram(StartProgram(program, args, workdir, env), limit);
}
