#pragma once
// Downloads a URL to a file, as the guide and the update check need it: the
// file appears only when the whole body arrived with a success status, so
// "the file exists" means "the download worked". A body cut short (shorter
// than the length its header declared) is a failed download. Redirects are
// followed; http and https addresses are taken.
// The caller waits, but the thread's events go on being handled meanwhile.

#include <QString>

class CDownloader {
 public:
  struct TLimits {
    int stallMs = 10000;        // under a byte a second for this long: give up
    int totalMs = 60000;        // the whole download
    qint64 maxBytes = 8 << 20;  // larger bodies are refused
  };

  static bool Download(const QString& url, const QString& path) { return Download(url, path, TLimits()); }
  static bool Download(const QString& url, const QString& path, const TLimits& limits);
  // Ends every download under way at once; each returns false.
  static void CancelAll();
};
