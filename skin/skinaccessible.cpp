/*
 * Gives Qt's accessibility layer interfaces for the skinned controls. A factory picks an interface
 * by the object's class. Each interface reads role, state, name and value from its widget on every
 * call, so later changes to the widget show without new interfaces. The button, slider and
 * link-area interfaces share one base that takes the spoken name from the accessible name, else
 * the tool tip. The news line's link has no widget: the line's interface makes it on first
 * request, registers it with Qt and deletes it when the line's interface goes.
 */
#include "skinaccessible.h"

#include <QAccessibleWidget>
#include <QPointer>

#include "linkarea.h"
#include "scrollline.h"
#include "skinbutton.h"
#include "skindialog.h"
#include "skinslider.h"

namespace {

// The name a person hears: the one set for screen readers, else the tool
// tip, which is what a mouse user reads for the same control.
QString SpokenName(const QWidget* widget) {
  QString name = widget->accessibleName();
  // An empty accessible name counts as unset, so the tool tip is used. When both are empty, the
  // name is empty.
  return name.isEmpty() ? widget->toolTip() : name;
}

// Base of the button, slider and link-area interfaces. Only Name and Description change; every
// other text comes from Qt's widget interface.
class CNamedAccessible : public QAccessibleWidget {
 public:
  CNamedAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return SpokenName(widget());
    // The tool tip already is the name; it is not said twice.
    if (t == QAccessible::Description) return widget()->accessibleDescription();
    return QAccessibleWidget::text(t);
  }
};

class CSkinButtonAccessible : public CNamedAccessible {
 public:
  explicit CSkinButtonAccessible(CSkinButton* button) : CNamedAccessible(button, QAccessible::Button) {}

  // Asked on each call, so a button whose kind or link flag changes after its interface exists is
  // reported in its new role. A check box is reported as a check box even when it is also a link.
  QAccessible::Role role() const override {
    if (Button()->IsCheckBox()) return QAccessible::CheckBox;
    return Button()->IsLink() ? QAccessible::Link : QAccessible::Button;
  }
  QAccessible::State state() const override {
    // Only a check box sets checkable and checked; other buttons keep the base state for these
    // flags.
    QAccessible::State s = CNamedAccessible::state();
    if (Button()->IsCheckBox()) {
      s.checkable = true;
      s.checked = Button()->IsChecked();
    }
    if (Button()->IsLink()) s.linked = true;
    return s;
  }
  // The button's own action is listed before those of the widget interface.
  QStringList actionNames() const override { return QStringList{OwnAction()} << CNamedAccessible::actionNames(); }
  void doAction(const QString& action) override {
    if (action != OwnAction()) return CNamedAccessible::doAction(action);
    // A disabled or hidden button ignores the action, as it ignores the mouse. Press then posts
    // WM_SKINBUTTON or toggles, as a click does.
    if (Button()->isEnabled() && Button()->isVisible()) Button()->Press();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    return action == OwnAction() ? QStringList{"space"} : CNamedAccessible::keyBindingsForAction(action);
  }

 private:
  CSkinButton* Button() const { return static_cast<CSkinButton*>(widget()); }
  // Toggle for a check box, press otherwise. actionNames, doAction and keyBindingsForAction all
  // compare against this call, so they agree after a kind change.
  QString OwnAction() const { return Button()->IsCheckBox() ? toggleAction() : pressAction(); }
};

// The slider is also its own value interface: interface_cast returns this object cast to
// QAccessibleValueInterface.
class CSkinSliderAccessible : public CNamedAccessible, public QAccessibleValueInterface {
 public:
  explicit CSkinSliderAccessible(CSkinSlider* slider) : CNamedAccessible(slider, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return CNamedAccessible::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    // The position as digits: position 35 is read as "35".
    if (t == QAccessible::Value) return QString::number(Slider()->GetPos());
    return CNamedAccessible::text(t);
  }
  QVariant currentValue() const override { return Slider()->GetPos(); }
  void setCurrentValue(const QVariant& value) override {
    // A disabled slider ignores new values. Nothing is clamped here; any range limit is left to
    // MoveTo.
    if (Slider()->isEnabled()) Slider()->MoveTo(value.toInt());
  }
  QVariant maximumValue() const override { return Slider()->GetRangeMax(); }
  QVariant minimumValue() const override { return Slider()->GetRangeMin(); }
  QVariant minimumStepSize() const override { return 1; }

  QStringList actionNames() const override {
    return QStringList{increaseAction(), decreaseAction()} << CNamedAccessible::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == increaseAction() || action == decreaseAction()) {
      // Steps of one go through setCurrentValue, so a disabled slider ignores them as well.
      // Position 10 becomes 11 on increase and 9 on decrease.
      setCurrentValue(Slider()->GetPos() + (action == increaseAction() ? 1 : -1));
      return;
    }
    CNamedAccessible::doAction(action);
  }

 private:
  CSkinSlider* Slider() const { return static_cast<CSkinSlider*>(widget()); }
};

// The news line's link, a child of the line: it exists while the text the
// line shows has one.
class CScrollLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit CScrollLinkAccessible(CScrollLine* line) : line_(line) {}

  // Valid only while the line exists and shows a link. The guarded pointer turns null once the
  // line is destroyed.
  bool isValid() const override { return line_ && !line_->CurrentLink().isEmpty(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return line_ ? line_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(line_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!line_) return {};
    if (t == QAccessible::Name) return line_->CurrentText();
    if (t == QAccessible::Description || t == QAccessible::Value) return line_->CurrentLink();
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!line_) return {};
    // The whole line in screen coordinates; childAt of the line's interface tests points against
    // this rectangle.
    return QRect(line_->mapToGlobal(QPoint(0, 0)), line_->size());
  }
  QAccessible::Role role() const override { return QAccessible::Link; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.linked = true;
    s.focusable = true;
    // The link has no focus or visibility of its own, so it takes both from the line.
    s.invisible = !line_ || !line_->isVisible();
    s.focused = line_ && line_->hasFocus();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // Only the action interface is offered; every other type gives null.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction() && line_) line_->OpenCurrentLink();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    return action == pressAction() ? QStringList{"Return"} : QStringList{};
  }

 private:
  // Guarded pointer: after the line is destroyed, each method returns empty or null values instead
  // of reaching it.
  QPointer<CScrollLine> line_;
};

// Static text with at most one child, the link, which exists while CurrentLink is not empty.
class CScrollLineAccessible : public QAccessibleWidget {
 public:
  explicit CScrollLineAccessible(CScrollLine* line) : QAccessibleWidget(line, QAccessible::StaticText) {}
  ~CScrollLineAccessible() override {
    // Once registered, the link interface is held by Qt. It is deleted here so that it does not
    // outlive the line's interface.
    if (linkId_) QAccessible::deleteAccessibleInterface(linkId_);
  }

  QString text(QAccessible::Text t) const override {
    // Before its first text the line is heard by what it is for.
    if (t == QAccessible::Name)
      return Line()->CurrentText().isEmpty() ? widget()->accessibleName() : Line()->CurrentText();
    // The description keeps the line's purpose audible once it shows text.
    if (t == QAccessible::Description) return widget()->accessibleName();
    return QAccessibleWidget::text(t);
  }
  // Counted again on each call, so the child comes and goes with the link of the current text.
  int childCount() const override { return Line()->CurrentLink().isEmpty() ? 0 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index != 0 || childCount() == 0) return nullptr;
    // Made on the first request and kept by its id. Later requests, even after the link went and
    // came back, return the same interface, whose text follows the line.
    if (!linkId_) linkId_ = QAccessible::registerAccessibleInterface(new CScrollLinkAccessible(Line()));
    return QAccessible::accessibleInterface(linkId_);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Gives 0 only for the registered link, and only while a link is present. Anything else gives
    // -1.
    return linkId_ && child == QAccessible::accessibleInterface(linkId_) && childCount() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* link = child(0);
    // child(0) makes the link if it is still missing. A point outside the line gives null.
    return link && link->rect().contains(x, y) ? link : nullptr;
  }

 private:
  CScrollLine* Line() const { return static_cast<CScrollLine*>(widget()); }
  // Mutable because the link is made on demand from the const child(). 0 means nothing is
  // registered yet.
  mutable QAccessible::Id linkId_ = 0;
};

class CLinkAreaAccessible : public CNamedAccessible {
 public:
  explicit CLinkAreaAccessible(CLinkArea* area) : CNamedAccessible(area, QAccessible::Link) {}

  QAccessible::State state() const override {
    QAccessible::State s = CNamedAccessible::state();
    // Marked linked on top of whatever state the widget interface reports.
    s.linked = true;
    return s;
  }
  QStringList actionNames() const override { return QStringList{pressAction()} << CNamedAccessible::actionNames(); }
  void doAction(const QString& action) override {
    if (action != pressAction()) return CNamedAccessible::doAction(action);
    // A hidden area ignores the press; a visible one runs Activate.
    if (widget()->isVisible()) static_cast<CLinkArea*>(widget())->Activate();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    return action == pressAction() ? QStringList{"Return"} : CNamedAccessible::keyBindingsForAction(action);
  }
};

// A window of the player itself (not one that asks something) is a frame,
// named by its accessible name or its title: screen readers read a dialog
// out whole when it comes up, which suits a question, not the player.
class CSkinDialogAccessible : public QAccessibleWidget {
 public:
  // Created with the dialog role; role() decides on each call whether the window is reported as a
  // window instead.
  explicit CSkinDialogAccessible(CSkinDialog* window) : QAccessibleWidget(window, QAccessible::Dialog) {}
  QAccessible::Role role() const override {
    return static_cast<CSkinDialog*>(widget())->IsPlayerWindow() ? QAccessible::Window : QAccessible::Dialog;
  }
};

// The class name Qt passes is ignored; qobject_cast tests the object, trying CSkinDialog first.
// Returning null leaves the object to other factories and Qt's own interfaces.
QAccessibleInterface* MakeInterface(const QString&, QObject* object) {
  if (auto* window = qobject_cast<CSkinDialog*>(object)) return new CSkinDialogAccessible(window);
  if (auto* button = qobject_cast<CSkinButton*>(object)) return new CSkinButtonAccessible(button);
  if (auto* slider = qobject_cast<CSkinSlider*>(object)) return new CSkinSliderAccessible(slider);
  if (auto* line = qobject_cast<CScrollLine*>(object)) return new CScrollLineAccessible(line);
  if (auto* area = qobject_cast<CLinkArea*>(object)) return new CLinkAreaAccessible(area);
  return nullptr;
}

}  // namespace

void InstallSkinAccessibility() {
  // Every CSkinButton constructor calls this function, so the flag keeps the factory from being
  // installed more than once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(MakeInterface);
}
