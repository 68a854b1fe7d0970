/*
 * Runs a Python helper against one application's accessibility tree and turns its JSON answer into
 * C++ values. Dump, Do, SetValue and Text each build an argument list and hand it to Run. That
 * list holds the application's pid, a wait and a listen time in seconds, a command and its
 * arguments. Run forks Python with the stored environment, reads its stdout and stderr through
 * pipes under a deadline and parses stdout as a JSON object. Dump turns the answer's "nodes" array
 * into a flat TTree, which the free functions search and print by depth, role, name and state;
 * EventsOf reads the "events" array of any answer.
 */
#include "atspiclient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>

namespace tobri::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// pyatspi is a Debian package: only Debian's own Python has it.
constexpr char kPython[] = "/usr/bin/python3";
// On top of the helper's own wait: Python starting, the bus questions of a
// whole tree (each gives up after a few seconds on its own).
constexpr auto kRunMargin = 20s;
// The pause between two dumps in WaitFor.
constexpr auto kDumpPause = 100ms;

std::vector<std::string> Strings(const QJsonValue& value) {
  std::vector<std::string> out;
  // A missing or non-array value gives an empty list.
  for (const QJsonValue& v : value.toArray()) out.push_back(v.toString().toStdString());
  return out;
}

TAccessible FromJson(const QJsonObject& node) {
  TAccessible a;
  a.depth = node["depth"].toInt();
  a.role = node["role"].toString().toStdString();
  a.name = node["name"].toString().toStdString();
  a.description = node["description"].toString().toStdString();
  a.states = Strings(node["states"]);
  a.actions = Strings(node["actions"]);
  // "value" and "text" are optional in a node; hasValue and hasText tell an absent part from a
  // zero or empty one.
  if (node.contains("value")) {
    QJsonObject value = node["value"].toObject();
    a.hasValue = true;
    a.value = value["current"].toDouble();
    a.minimum = value["min"].toDouble();
    a.maximum = value["max"].toDouble();
  }
  if (node.contains("text")) {
    a.hasText = true;
    a.text = node["text"].toString().toStdString();
  }
  return a;
}

std::string Join(const std::vector<std::string>& parts, const char* between) {
  std::string out;
  // The separator goes before each part once out is no longer empty: {"a", "b", "c"} with ", "
  // gives "a, b, c".
  for (const std::string& p : parts) out += (out.empty() ? "" : between) + p;
  return out;
}

// Reads both pipes to their end or until `deadline`, when the program is
// killed; its exit code, -1 when it did not exit by itself.
int Collect(pid_t pid, int out, int err, Clock::time_point deadline, std::string* output, std::string* errors) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[2] = {output, errors};
  // open counts the pipes not yet at end of file; the loop ends when both are or when the deadline
  // passes.
  int open = 2;
  while (open > 0) {
    // The time left becomes the poll timeout, so a silent helper is still killed on time.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    // A failed poll, for one interrupted by a signal, is simply retried; the deadline still bounds
    // the loop.
    if (poll(fds, 2, static_cast<int>(left)) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR also lead to a read, so a closed pipe reaches the read that returns 0
      // or -1 and is retired.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[8192];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // poll ignores a negative descriptor, so a finished pipe drops out without rebuilding the
        // array.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  // The child is collected after it exits by itself or after SIGKILL, so no zombie stays; a killed
  // helper has no exit status and gives -1.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Line breaks and other control characters are written as escapes, so that
// a message shows what differs.
std::string Quoted(const std::string& text) {
  // A tab gives \x09 and a newline \n, so a line like say "hi" plus a tab comes out as "say
  // \"hi\"\x09".
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\', out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

bool TAccessible::Has(const std::string& state) const {
  return std::find(states.begin(), states.end(), state) != states.end();
}

bool TAccessible::HasAction(const std::string& action) const {
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

std::string TAccessible::Line() const {
  std::ostringstream line;
  line << depth << ' ' << role << ' ' << Quoted(name) << " [" << Join(states, ", ")
       << "] actions=" << Join(actions, ",");
  if (hasValue) line << " value=" << value << '/' << minimum << '/' << maximum;
  if (!description.empty()) line << " description=" << Quoted(description);
  if (hasText && !text.empty()) line << " text=" << Quoted(text);
  return line.str();
}

std::string Lines(const TTree& tree) {
  std::string out;
  // Each line is indented by two spaces per level, so depth 3 gets six spaces before a line that
  // itself begins with 3.
  for (const TAccessible& a : tree) out += std::string(2 * a.depth, ' ') + a.Line() + "\n";
  return out;
}

TTree Below(const TTree& tree, size_t at) {
  TTree below;
  // This relies on the tree's order: the objects below tree[at] are the run right after it with a
  // greater depth. With depths 0,1,2,2,1 and at=1, it gives the two objects at depth 2.
  for (size_t i = at + 1; i < tree.size() && tree[i].depth > tree[at].depth; ++i) below.push_back(tree[i]);
  return below;
}

std::vector<size_t> Find(const TTree& tree, const std::string& role, const std::string& name) {
  std::vector<size_t> found;
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i].role == role && tree[i].name == name) found.push_back(i);
  return found;
}

size_t FindShown(const TTree& tree, const std::string& role, const std::string& name) {
  size_t shown = std::string::npos;
  for (size_t i : Find(tree, role, name)) {
    if (!tree[i].Has("showing")) continue;
    // A second showing match makes the answer ambiguous, so npos is returned at once.
    if (shown != std::string::npos) return std::string::npos;
    shown = i;
  }
  return shown;
}

CAtspiClient::CAtspiClient(std::map<std::string, std::string> env, pid_t app) : env_(std::move(env)), app_(app) {}

std::string CAtspiClient::Script() { return TOBRI_ATSPI_TREE; }

TAnswer CAtspiClient::Run(const std::string& command, const std::vector<std::string>& args,
                          std::chrono::milliseconds wait, std::chrono::milliseconds listen) const {
  // Times go over in seconds through std::to_string, so a wait of 1500 ms becomes "1.500000".
  std::vector<std::string> argv{kPython,    Script(),
                                "--pid",    std::to_string(app_),
                                "--wait",   std::to_string(wait.count() / 1000.0),
                                "--listen", std::to_string(listen.count() / 1000.0),
                                command};
  argv.insert(argv.end(), args.begin(), args.end());
  int out[2], err[2];
  // O_CLOEXEC keeps these pipe ends out of the helper except the dup2 copies on stdout and stderr;
  // a failed pipe gives a default answer with code -1.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]), close(out[1]);
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // An empty value removes the variable from the helper's environment.
    for (const auto& [k, v] : env_) v.empty() ? unsetenv(k.c_str()) : setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> cargs;
    for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
    cargs.push_back(nullptr);
    execv(kPython, cargs.data());
    _exit(127);
  }
  // The parent must close its copies of the write ends, or the reads in Collect would never see
  // end of file.
  close(out[1]), close(err[1]);
  TAnswer answer;
  std::string errors;
  // The deadline is the helper's own wait plus kRunMargin; a failed fork leaves code -1 and no
  // output.
  if (pid > 0) answer.code = Collect(pid, out[0], err[0], Clock::now() + wait + kRunMargin, &answer.output, &errors);
  close(out[0]), close(err[0]);
  // Only stdout is parsed, and output that is not a JSON object gives an empty json; stderr is
  // appended after parsing so that messages show both.
  answer.json = QJsonDocument::fromJson(QByteArray::fromStdString(answer.output)).object();
  answer.output += errors;
  return answer;
}

TTree CAtspiClient::Dump() const {
  TTree tree;
  // A dump does not wait for the application, so when it is not on the bus the answer fails and
  // the tree is empty.
  TAnswer answer = Run("dump", {}, 0ms);
  if (!answer.Ok()) return tree;
  for (const QJsonValue& node : answer.json["nodes"].toArray()) tree.push_back(FromJson(node.toObject()));
  return tree;
}

TTree CAtspiClient::WaitFor(const std::function<bool(const TTree&)>& holds, std::chrono::milliseconds limit) const {
  TTree tree;
  // The tree is read at least once and tested before the deadline is checked; each round takes a
  // whole helper run plus 100 ms.
  for (auto deadline = Clock::now() + limit;; std::this_thread::sleep_for(kDumpPause)) {
    tree = Dump();
    if (holds(tree) || Clock::now() > deadline) return tree;
  }
}

namespace {

std::vector<std::string> PathArgs(const std::vector<TStep>& path) {
  std::vector<std::string> args;
  for (const TStep& step : path) args.push_back(step.role + ":" + step.name);
  return args;
}

}  // namespace

TAnswer CAtspiClient::Do(const std::vector<TStep>& path, const std::string& action, std::chrono::milliseconds wait,
                         std::chrono::milliseconds listen) const {
  // The action comes first, then one ROLE:NAME argument per step in path order.
  std::vector<std::string> args{action};
  for (std::string& step : PathArgs(path)) args.push_back(step);
  return Run("do", args, wait, listen);
}

TAnswer CAtspiClient::SetValue(const std::vector<TStep>& path, double value, std::chrono::milliseconds wait,
                               std::chrono::milliseconds listen) const {
  // The value is written through std::to_string with six decimals, so 0.5 becomes "0.500000".
  std::vector<std::string> args{std::to_string(value)};
  for (std::string& step : PathArgs(path)) args.push_back(step);
  return Run("set-value", args, wait, listen);
}

std::vector<TEvent> EventsOf(const TAnswer& answer) {
  std::vector<TEvent> events;
  for (const QJsonValue& value : answer.json["events"].toArray()) {
    const QJsonObject e = value.toObject();
    const QJsonValue data = e["data"];
    events.push_back(
        {e["type"].toString().toStdString(), e["role"].toString().toStdString(), e["name"].toString().toStdString(),
         data.isString() ? data.toString().toStdString() : std::to_string(data.toDouble()), e["detail1"].toInt()});
  }
  return events;
}

TAnswer CAtspiClient::Text(const std::vector<TStep>& path, std::chrono::milliseconds wait) const {
  return Run("text", PathArgs(path), wait);
}

}  // namespace tobri::test
