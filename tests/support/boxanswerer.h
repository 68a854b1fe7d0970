#pragma once
// Answers every message box that opens while it lives, as a person would:
// keeps its text and icon and presses `answer` (or the box's only button).
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <vector>

class BoxAnswerer {
 public:
  explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(kPollMs);
  }
  std::vector<QString> texts;
  std::vector<QMessageBox::Icon> icons;

 private:
  static constexpr int kPollMs = 20;

  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    texts.push_back(box->text());
    icons.push_back(box->icon());
    QAbstractButton* button = box->button(answer_);
    (button ? button : box->buttons().value(0))->click();
  }
  QMessageBox::StandardButton answer_;
  QTimer timer_;
};
