#pragma once
// The player's pop-up menus: a title band down the left edge, item images
// taken from a tool-bar strip in item order (separators hold a slot too),
// flat borders and a background tint from the skin.

#include <QImage>
#include <QMenu>

class CNewMenu : public QMenu {
  Q_OBJECT
 public:
  static constexpr int kBandWidth = 22;
  static constexpr int kImageWidth = 16;

  explicit CNewMenu(const QString& title, QWidget* parent = nullptr);

  // Images in slots of kImageWidth pixels; pure blue is see-through.
  void SetImages(const QImage& strip);
  void SetTint(const QColor& color);

  // Appends an item whose command id is `id`; its image is the strip's
  // slot at the item's position.
  QAction* AddItem(int id, const QString& text, bool enabled = true);
  void AddSeparator();

  // Shows the menu at `globalPos` and returns the chosen command id, 0 for none.
  int Track(const QPoint& globalPos);

  static int CommandOf(const QAction* action);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon SlotIcon(int slot) const;

  QString title_;
  QImage strip_;
  int slots_ = 0;
};
