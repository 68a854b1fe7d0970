#pragma once
// Answers every message box that comes up while it lives, as a person
// would: keeps what the box showed and presses `answer` (or the box's first
// button when it has no such button).
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <vector>

class CBoxAnswerer {
 public:
  struct TBox {
    QString title, text;
    QMessageBox::Icon icon;
    QWidget* owner;
  };
  explicit CBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer_(answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(kPollMs);
  }
  std::vector<TBox> boxes;

  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const TBox& b : boxes) texts.push_back(b.text);
    return texts;
  }
  std::vector<QMessageBox::Icon> Icons() const {
    std::vector<QMessageBox::Icon> icons;
    for (const TBox& b : boxes) icons.push_back(b.icon);
    return icons;
  }

 private:
  static constexpr int kPollMs = 20;

  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == last_) return;
    last_ = box;
    boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget()});
    QAbstractButton* button = box->button(answer_);
    (button ? button : box->buttons().value(0))->click();
  }
  QMessageBox::StandardButton answer_;
  QTimer timer_;
  QMessageBox* last_ = nullptr;
};
