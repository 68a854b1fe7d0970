// A screen reader's view of one application on the accessibility bus: the
// helper atspi_tree.py (pyatspi, under Debian's /usr/bin/python3) run with
// an argument list and the desktop's environment, its JSON answer read
// back. Every run is bounded in time; a hung helper is killed.
#pragma once

#include <sys/types.h>

#include <QJsonObject>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tobri::test {

// One object of the tree as the bus describes it.
struct TAccessible {
  int depth = 0;
  std::string role, name, description;
  std::vector<std::string> states, actions;
  bool hasValue = false;
  double value = 0, minimum = 0, maximum = 0;
  bool hasText = false;
  std::string text;

  bool Has(const std::string& state) const;
  bool HasAction(const std::string& action) const;
  // `depth role "name" [states] actions=... value=cur/min/max`, for messages.
  std::string Line() const;
};

// `text` in double quotes on one line, control characters escaped.
std::string Quoted(const std::string& text);

// The application and every object below it, depth first.
using TTree = std::vector<TAccessible>;
// One line per object, indented by depth.
std::string Lines(const TTree& tree);
// The objects below tree[at] (at excluded), as a tree of their own.
TTree Below(const TTree& tree, size_t at);
// The indexes of the objects with this role and name.
std::vector<size_t> Find(const TTree& tree, const std::string& role, const std::string& name);
// The index of the one showing object with this role and name; npos when
// there is none or more than one.
size_t FindShown(const TTree& tree, const std::string& role, const std::string& name);

// ROLE:NAME, looked for below the step before.
struct TStep {
  std::string role, name;
};

// What the helper answered: its exit code (0 done, 3 not found, 4 several
// matched, 5 refused), its JSON and, for messages, all it wrote.
struct TAnswer {
  int code = -1;
  QJsonObject json;
  std::string output;
  bool Ok() const { return code == 0; }
};

// One announcement: its AT-SPI type ("object:state-changed:checked"), the
// role and name of what changed, and its data (the new description, ...).
struct TEvent {
  std::string type, role, name, data;
  int detail1 = 0;
};
std::vector<TEvent> EventsOf(const TAnswer& answer);

class CAtspiClient {
 public:
  // `env`: the desktop's (its session bus, from which the accessibility
  // bus is found); `app`: the pid of the application to read.
  CAtspiClient(std::map<std::string, std::string> env, pid_t app);

  // The tree now; empty when the application is not on the bus.
  TTree Dump() const;
  // Dumps until `holds` is true of the tree or `limit` passes; the last tree.
  TTree WaitFor(const std::function<bool(const TTree&)>& holds, std::chrono::milliseconds limit) const;
  // Does the named action of the object at `path`; the wait is for the
  // object to appear. With `listen`, the answer's "events" are what the
  // application announced in that time after the action (TEvent).
  TAnswer Do(const std::vector<TStep>& path, const std::string& action,
             std::chrono::milliseconds wait = std::chrono::milliseconds(0),
             std::chrono::milliseconds listen = std::chrono::milliseconds(0)) const;
  TAnswer SetValue(const std::vector<TStep>& path, double value,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(0),
                   std::chrono::milliseconds listen = std::chrono::milliseconds(0)) const;
  // The answer's "text" is the object's text.
  TAnswer Text(const std::vector<TStep>& path, std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const;

  static std::string Script();

 private:
  TAnswer Run(const std::string& command, const std::vector<std::string>& args, std::chrono::milliseconds wait,
              std::chrono::milliseconds listen = std::chrono::milliseconds(0)) const;

  std::map<std::string, std::string> env_;
  pid_t app_;
};

}  // namespace tobri::test
