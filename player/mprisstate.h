#pragma once
// What the desktop's media controls see of the player: the playback status,
// the volume as 0.0 to 1.0, and the programme on air as MPRIS metadata.
// Taken from the player control and the programme guide's globals.

#include <QString>
#include <QVariantMap>

struct TMprisState {
  QString playbackStatus;  // "Playing" or "Stopped": a live stream has no pause
  double volume = 0;
  QVariantMap metadata;

  static TMprisState Current();
  // The player's volume (0 to 100) for an MPRIS volume, held to 0.0 to 1.0.
  static int PlayerVolume(double mprisVolume);
  // A D-Bus object path for the programme `code` (its letters, digits and
  // underscores; anything else becomes an underscore).
  static QString TrackId(const std::string& code);
};
