#pragma once
// The player's pop-up menus: a title band down the left edge, an image per
// item (pure blue is see-through), flat borders and a background tint from
// the skin.

#include <QImage>
#include <QMenu>

class CNewMenu : public QMenu {
  Q_OBJECT
 public:
  static constexpr int kBandWidth = 22;
  explicit CNewMenu(const QString& title, QWidget* parent = nullptr);

  void SetTint(const QColor& color);

  // Appends an item whose command id is `id`.
  QAction* AddItem(int id, const QString& text, bool enabled = true, const QImage& image = QImage());

  // Shows the menu at `globalPos` and returns the chosen command id, 0 for none.
  int Track(const QPoint& globalPos);

  static int CommandOf(const QAction* action);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static QIcon IconOf(const QImage& image);

  QString title_;
};
