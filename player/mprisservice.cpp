/*
 * Puts the player on the session bus and turns clients' requests into messages posted to the main
 * window, so no request waits for the player. It keeps the last state it told clients. Each
 * Refresh or property read takes a new snapshot, sends PropertiesChanged for the fields that
 * differ, and keeps the new snapshot. Registration is tried once, in the constructor; the
 * destructor undoes it only when it succeeded.
 */
#include "mprisservice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "activitylog.h"
#include "commands.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "mprisadaptors.h"
#include "playerctrl.h"

namespace {

const char* const kPlayerInterface = "org.mpris.MediaPlayer2.Player";

}  // namespace

CMprisService::CMprisService(QObject* owner) : QObject(owner), owner_(owner) {
  // Both adaptors take this service as their QObject parent, so Qt deletes them with it, and
  // registerObject later exports their interfaces.
  new CMprisRootAdaptor(this);
  new CMprisPlayerAdaptor(this);
  // The first snapshot is taken before any announcement, so the first Refresh reports only what
  // changed after start-up.
  state_ = TMprisState::Current();
  g_log.Write("TRY to join the session bus.");
  registered_ = Register();
  g_log.Write(registered_ ? "SUXES to join the session bus."
                          : "FAIL to join the session bus. (Media keys and sound menus do not reach the player.)");
}

CMprisService::~CMprisService() {
  // Nothing was put on the bus, so there is nothing to take off.
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(kObjectPath);
  // Frees whichever name Register actually took, the plain one or the instance one.
  bus.unregisterService(serviceName_);
}

// One player per user holds the plain name; should another program hold it,
// the instance name that MPRIS allows for a second player is taken instead.
bool CMprisService::Register() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // The object goes on the bus before a name is claimed, so a client that sees the name finds the
  // interfaces already there.
  if (!bus.registerObject(kObjectPath, this)) return false;
  serviceName_ = kServiceName;
  if (bus.registerService(serviceName_)) return true;
  // For example, with process id 4242 the name becomes kServiceName followed by ".instance4242".
  serviceName_ = QString("%1.instance%2").arg(kServiceName).arg(QCoreApplication::applicationPid());
  if (bus.registerService(serviceName_)) return true;
  // Neither name could be had, so the object is taken off again and the service counts as not
  // registered.
  bus.unregisterObject(kObjectPath);
  return false;
}

const TMprisState& CMprisService::Now() {
  Refresh();
  return state_;
}

// The message is posted, not sent, so the bus call returns before the main window acts on it.
void CMprisService::Post(int message, int command) { PostMessage(owner_, message, command, 0); }

// Shows the player when it is hidden in the tray, else brings it forward.
void CMprisService::Raise() { Post(UM_ACTIVATE); }
// Close, with the question it asks while scheduled play is on.
void CMprisService::Quit() { Post(UM_COMMAND, cmd::kMenuClose); }
void CMprisService::Play() { Post(UM_COMMAND, cmd::kMenuPlay); }
void CMprisService::Stop() { Post(UM_COMMAND, cmd::kMenuStop); }

void CMprisService::PlayPause() {
  // The choice rests on the player's PS_PLAYING flag at the moment of the request; with no player
  // it asks for Play.
  bool playing = g_pPlayer && (g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING);
  Post(UM_COMMAND, playing ? cmd::kMenuStop : cmd::kMenuPlay);
}

void CMprisService::SetVolume(double volume) {
  // The volume travels as the message's last parameter, already in the player's 0 to 100 scale,
  // e.g. 0.5 gives 50.
  PostMessage(owner_, UM_SET_VOLUME, 0, TMprisState::PlayerVolume(volume));
}

void CMprisService::Refresh() {
  TMprisState now = TMprisState::Current();
  AnnounceChanges(now);
  // The new snapshot is kept even when nothing could be sent, so a change is announced at most
  // once.
  state_ = now;
}

void CMprisService::AnnounceChanges(const TMprisState& now) {
  QVariantMap changed;
  if (now.playbackStatus != state_.playbackStatus) changed["PlaybackStatus"] = now.playbackStatus;
  if (now.volume != state_.volume) changed["Volume"] = now.volume;
  if (now.metadata != state_.metadata) changed["Metadata"] = now.metadata;
  // Without the bus, changes are still compared but never sent.
  if (changed.isEmpty() || !registered_) return;
  QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  // PropertiesChanged carries the interface name, the changed properties and an empty list of
  // invalidated ones.
  signal << QString(kPlayerInterface) << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}
