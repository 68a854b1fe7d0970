#pragma once
#include <QString>
#include <string>

// The folder downloads go to: the user's own cache folder + "/mavel_dx"
// (by default ~/.cache/Tobri/mavel_dx), made 0700 when missing. Empty when
// that folder is not this user's alone (someone else owns it or may write
// into it): then nothing is downloaded. No trailing slash.
QString GetDownloadFolder();

// A name that came from outside (a programme code from the time table) can
// stand for a file of the download folder only when it is a plain file
// name: not empty, at most `maxBytes` bytes, no "/" or "\", not "." or "..",
// no NUL or other control character.
constexpr size_t kMaxOutsideNameBytes = 64;
bool IsPlainFileName(const std::string& name, size_t maxBytes = kMaxOutsideNameBytes);

// The download folder's file `name`; empty when there is no usable folder
// or the name is not a plain file name (of any length a file system takes),
// so that nothing outside the folder is ever created, replaced or deleted.
QString DownloadPath(const std::string& name);
