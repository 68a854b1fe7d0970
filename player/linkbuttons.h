#pragma once
// The main window's three picture buttons: the programme's two pictures and
// the event banner, placed from the skin, showing the pictures the guide
// downloaded and opening their pages signed in.

#include <QString>
#include <string>

class CSkinButton;
class QWidget;

class CLinkButtons {
 public:
  CLinkButtons(QWidget* parent, int firstId);

  // Places each button whose key the layout has, with its picture when the
  // picture exists (the event banner falls back to the skin's own).
  void Place(const std::string& skinInfo);
  void Hide();
  // The address a click on button `id` opens; empty for another id.
  std::string LinkOf(int id) const;
  bool Owns(int id) const;

 private:
  void PlaceOne(CSkinButton* button, const std::string& skinInfo, const char* key, const QString& picture);

  CSkinButton* buttons_[3];
};
