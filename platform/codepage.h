#pragma once
// Converts between the broadcaster's code page (CP949 unless service.ini
// says otherwise) and the program's Unicode texts. Service files, posted
// messages and byte counts are in that code page; everything shown is Unicode.

#include <QByteArray>
#include <QString>
#include <string>

class CCodePage {
 public:
  explicit CCodePage(std::string name = "CP949");

  const std::string& Name() const { return name_; }
  // Bytes that do not decode become U+FFFD; decoding never fails.
  QString ToUnicode(const QByteArray& bytes) const;
  // Characters the code page lacks become "?".
  QByteArray FromUnicode(const QString& text) const;
  // Every character of `text` has a form in the code page.
  bool CanEncode(const QString& text) const;
  // The conversion library knows a code page of that name.
  static bool Known(const std::string& name);
  // The length of `text` in bytes of the code page.
  int ByteLength(const QString& text) const { return static_cast<int>(FromUnicode(text).size()); }
  // How much of the start of `text` (in UTF-16 units, whole characters only)
  // takes at most `maxBytes` in the code page and holds only characters it
  // has. Only that start is converted, so a long text costs no more than a
  // short one.
  int FittingLength(const QString& text, int maxBytes) const;

 private:
  std::string name_;
};
