#pragma once
// A file that no other user of the machine may read, for what must not go
// on a command line (which every user reads) or into a shared folder: a
// page that carries the member's password or identity to the browser, a
// sound handed to the sound library by name. It is made 0600 in the
// private runtime folder under a fresh name; it goes away with this object,
// and at the latest when the program ends.

#include <QByteArray>
#include <QString>

class CPrivateFile {
 public:
  // Writes `bytes` to "<runtime folder>/<prefix>XXXXXX<suffix>".
  CPrivateFile(const QByteArray& bytes, const char* prefix, const char* suffix);
  ~CPrivateFile();
  CPrivateFile(const CPrivateFile&) = delete;
  CPrivateFile& operator=(const CPrivateFile&) = delete;

  // Empty when no private folder could hold the file.
  const QString& Path() const { return path_; }
  // The file's address ("file:///..."); empty without a file.
  QString Url() const;
  // Removes the file now, once whoever it was for has read it.
  void Remove();

 private:
  QString path_;
};
