/*
 * Builds a snapshot of the player for the media controls from the global player and the programme
 * guide's globals, and converts volumes and programme codes into MPRIS forms. Current() works even
 * with no player: it then gives "Stopped" and volume 0.
 */
#include "mprisstate.h"

#include <QDBusObjectPath>
#include <QFile>
#include <QUrl>
#include <cmath>

#include "downloadfolder.h"
#include "globals.h"
#include "playerctrl.h"
#include "programmedata.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

constexpr double kFullVolume = 100.0;
const char* const kBroadcaster = "Morvane Internet Radio";
const char* const kTrackPrefix = "/org/mpris/MediaPlayer2/tobri/programme/";
const char* const kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The title falls back to the welcome text when no programme title is known; the artist is always
// the one fixed broadcaster name.
QVariantMap Metadata() {
  QVariantMap metadata;
  metadata["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(TMprisState::TrackId(g_strProgCode)));
  metadata["xesam:title"] = g_strProgTitle.isEmpty() ? LoadResString(str::kWelcome) : g_strProgTitle;
  metadata["xesam:artist"] = QStringList{kBroadcaster};
  // Cover art is offered only for a known programme whose downloaded picture file, its code
  // followed by "_1.bmp", exists.
  if (!g_strProgCode.empty()) {
    QString picture = DownloadPath(g_strProgCode + "_1.bmp");
    if (!picture.isEmpty() && QFile::exists(picture))
      metadata["mpris:artUrl"] = QUrl::fromLocalFile(picture).toString();
  }
  return metadata;
}

}  // namespace

TMprisState TMprisState::Current() {
  TMprisState state;
  uint8_t flags = g_pPlayer ? g_pPlayer->GetState() : 0;
  state.playbackStatus = (flags & CPlayerCtrl::PS_PLAYING) ? "Playing" : "Stopped";
  // The player's 0 to 100 volume is scaled to MPRIS's 0.0 to 1.0, e.g. 75 gives 0.75.
  state.volume = g_pPlayer ? g_pPlayer->GetVolume() / kFullVolume : 0;
  state.metadata = Metadata();
  return state;
}

int TMprisState::PlayerVolume(double mprisVolume) {
  // Zero, negative values and NaN all fail the comparison and give silence.
  if (!(mprisVolume > 0)) return 0;  // also NaN
  if (mprisVolume >= 1) return static_cast<int>(kFullVolume);
  // For example, 0.456 gives lround(45.6), that is 46.
  return static_cast<int>(std::lround(mprisVolume * kFullVolume));
}

QString TMprisState::TrackId(const std::string& code) {
  // With no programme the path is the MPRIS path meaning no track.
  if (code.empty()) return kNoTrack;
  QString path = kTrackPrefix;
  // Bytes are tested one at a time, so each byte of a non-ASCII character becomes its own
  // underscore: "ab-c1" gives the prefix plus "ab_c1".
  for (char c : code) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    path += plain ? QChar(c) : QChar('_');
  }
  return path;
}
