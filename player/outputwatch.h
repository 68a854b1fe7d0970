#pragma once
// When libVLC's sound output is to be made anew. A sound server that went
// away (restarted, or its session's sound started over) leaves libVLC
// writing into a dead connection: the stream plays on in silence, no event
// says so, and only a new start of the stream takes up the new server. The
// output's errors tell: looked at once a second while a stream plays, errors
// through kFailingChecks checks in a row ask for a new start. With no sound
// output at all every start fails the same way, so the starts space out,
// kFirstWait checks doubling to kLongestWait, and the waits start over once
// the output has gone kHealthyChecks checks without an error.

class COutputWatch {
 public:
  static constexpr int kFailingChecks = 2;
  static constexpr int kFirstWait = 2;
  static constexpr int kLongestWait = 64;
  static constexpr int kHealthyChecks = 10;

  // A stream opened: `errors` is the output's error count so far.
  void Start(int errors);
  // One check, with the output's error count so far; true when the stream
  // is to be started anew now.
  bool Check(int errors);

 private:
  int seen_ = 0;          // errors at the last check
  int failing_ = 0;       // checks in a row with new errors
  int healthy_ = 0;       // checks in a row without
  int wait_ = 0;          // checks from one new start to the next
  int sinceRestart_ = 0;  // checks since the last new start
};
