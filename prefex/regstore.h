#pragma once
// The settings file of the current user: $XDG_CONFIG_HOME/Tobri/HKCU.reg
// (~/.config when unset). Every operation reads the file afresh under a lock;
// changes replace it atomically (temporary file, fsync, rename), so a reader
// or a process killed mid-write always finds the old or the new file whole.
// A file that cannot be read as settings (unreadable, too large, binary, cut
// short) is kept as HKCU.reg.damaged, with a line on standard error, before
// the first change replaces it; lines a hand edit added and the reader does
// not understand are written back as they were. When HKCU.reg is a link (a
// dotfile manager's), changes replace the file it leads to, beside it in
// that file's folder, and the link stays as it is.

#include <functional>
#include <string>

#include "regdocument.h"

class CRegStore {
 public:
  // The file's path, worked out from the environment at each call.
  static std::string FilePath();

  // Reads the current document, whatever of it can be read; false when the
  // file's bytes cannot be read at all (a missing file reads as an empty
  // document and true).
  static bool Read(CRegDocument* doc);

  // Reads, lets `change` edit the document, and writes it back when
  // `change` returns true, all under one exclusive lock so that concurrent
  // writers never lose each other's values. False when nothing was written
  // because of an error or because `change` declined. A damaged file is
  // written back with only what could be read of it.
  static bool Update(const std::function<bool(CRegDocument&)>& change);

  // Files larger than this are not settings files: they read as empty.
  static constexpr long kMaxFileSize = 1 << 20;
};
