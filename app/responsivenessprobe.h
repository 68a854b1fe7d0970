#pragma once
// How late the player's own timer ticks come, by what the program is doing
// at the time: in a wait (named by the step begun last before it, its
// "TRY to ..." line), in a modal window, or idle in its own loop. A tick that comes late means the
// windows did not answer for that long. Off unless $TOBRI_PROBE names a file;
// the figures (milliseconds) go there when the probe ends, a line each:
//   <what>\t<ticks>\t<50th percentile>\t<99th percentile>\t<largest>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

class CResponsivenessProbe : public QObject {
 public:
  static constexpr const char* kVariable = "TOBRI_PROBE";
  static constexpr int kPeriodMs = 20;

  // A probe writing to `path`, ticking from now on.
  explicit CResponsivenessProbe(std::string path, QObject* parent = nullptr);
  ~CResponsivenessProbe() override;
  // A probe when $TOBRI_PROBE asks for one, else null.
  static CResponsivenessProbe* StartIfAsked(QObject* parent);

  // The figures as the file will hold them.
  std::string Report() const;
  // The `percent` percentile of `samples` (nearest rank); 0 for none.
  static int Percentile(std::vector<int> samples, int percent);

 private:
  void OnTick();
  std::string Activity();

  std::string path_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  std::map<std::string, std::vector<int>> late_;
  struct TLevel {
    std::string name;
    QWidget* modal;
  };
  // The event loops the ticks ran in, outermost first.
  std::vector<TLevel> levels_;
  unsigned started_ = 0;
  std::string waitName_;
};
