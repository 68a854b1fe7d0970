#include "programend.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>

#include "waitloop.h"
#include "wirel.h"

namespace {

// A modal window would hold the stack until someone answers it; while the
// program ends nobody will. Closed from the event loop, not from inside
// whatever handler is running.
void CloseIfModal(QWidget* widget) {
  if (auto* dialog = qobject_cast<QDialog*>(widget)) {
    if (dialog->isModal() || dialog->testAttribute(Qt::WA_ShowModal))
      QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
  } else if (qobject_cast<QMenu*>(widget)) {
    QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
  }
}

class CModalCloser : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && CWaitLoop::Ending() && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow()) CloseIfModal(widget);
    }
    return false;
  }
};

}  // namespace

void CProgramEnd::Request() {
  CWaitLoop::EndAll();
  CWirel::CancelAll();
  if (!qApp) return;
  static CModalCloser* closer = nullptr;
  if (!closer) {
    closer = new CModalCloser;
    closer->setParent(qApp);
    qApp->installEventFilter(closer);
  }
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible()) CloseIfModal(widget);
}

bool CProgramEnd::Requested() { return CWaitLoop::Ending(); }

void CProgramEnd::Clear() { CWaitLoop::Resume(); }
