#pragma once
// Opens a link that the user clicked in a skinned control, with the member
// logged in. The browser hand-off implements it; the controls only hand the
// link over.

#include <QString>

class QWidget;

class ILinkHandler {
 public:
  virtual ~ILinkHandler() = default;
  virtual void OpenLink(QWidget* from, const QString& link) = 0;
};
