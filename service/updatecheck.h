#pragma once
// The update check of the log-in: when the service has a newer version, its
// installer is downloaded and, if the user agrees, started.

class TServiceConfig;
class QWidget;

class CUpdateCheck {
 public:
  // 1 when the installer was started and the program must end, else 0 (no
  // newer version, any failure, or the user declined). The questions and
  // failures are told in boxes over `owner`.
  static int Run(QWidget* owner, const TServiceConfig& config);
};
