#pragma once
// A file of a skin, opened only when it is a plain file. A skin is a folder a
// person unpacked from anywhere, and archives keep named pipes and device
// files: opening a pipe for reading waits until somebody writes into it, and
// a device may never end. So a skin file is looked at before it is opened,
// opened without waiting, and used only when the open descriptor itself is a
// regular file (the name may have been swapped in between).
//
//   CSkinFile file(path);
//   if (file.IsOpen()) ... file.Device() ...

#include <QFile>
#include <QString>
#include <string>

class CSkinFile {
 public:
  // Where the installed skins are, a folder each, beside the program.
  static constexpr char kSkinsRoot[] = "./Skins/";

  explicit CSkinFile(const QString& path);
  CSkinFile(const CSkinFile&) = delete;
  CSkinFile& operator=(const CSkinFile&) = delete;

  // Whether the path named a regular file that is open for reading now.
  bool IsOpen() const { return file_.isOpen(); }
  QIODevice* Device() { return &file_; }
  qint64 Size() const { return file_.size(); }

  // The whole file into `bytes`, when it is a regular file of at most `limit`
  // bytes that reads to its end; `bytes` is untouched otherwise.
  static bool ReadAll(const QString& path, qint64 limit, std::string* bytes);

 private:
  QFile file_;
};
