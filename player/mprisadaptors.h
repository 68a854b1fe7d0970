/*
 * Qt puts each adaptor's properties and public slots on the bus under the interface named in its
 * class info, on the object path where the service registered itself. Every call that does
 * something is forwarded to the CMprisService that constructs the adaptor, and that service posts
 * it to the main window as one of its commands.
 */
#pragma once
// The two interfaces of an MPRIS 2 player on the bus. They only answer from
// the service's state and hand requests to it; Next, Previous, Seek,
// SetPosition and OpenUri do nothing, as CanGoNext, CanGoPrevious and
// CanSeek (false) tell every client.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

class CMprisService;

class CMprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
 public:
  explicit CMprisRootAdaptor(CMprisService* service);
  // Both are true because Quit and Raise are always forwarded to the service, which posts them to
  // the main window.
  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  // The name sound menus show for the player; DesktopEntry is the desktop file's name without its
  // extension.
  QString Identity() const { return "Tobri"; }
  QString DesktopEntry() const { return "tobri"; }
  // Empty lists tell clients that OpenUri takes no address or file type.
  QStringList SupportedUriSchemes() const { return {}; }
  QStringList SupportedMimeTypes() const { return {}; }

 public slots:
  void Raise();
  void Quit();

 private:
  // The service is the adaptor's QObject parent, so it outlives the adaptor and is not deleted
  // here.
  CMprisService* service_;
};

class CMprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(double Rate READ Rate)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanControl)
  Q_PROPERTY(bool CanPause READ CanControl)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)
 public:
  explicit CMprisPlayerAdaptor(CMprisService* service);
  QString PlaybackStatus() const;
  // Rate, MinimumRate and MaximumRate all read this 1.0, so clients offer no speed control.
  double Rate() const { return 1.0; }
  QVariantMap Metadata() const;
  double Volume() const;
  void SetVolume(double volume);
  // A live stream has no position, so the answer stays 0 and matches CanSeek being false.
  qlonglong Position() const { return 0; }
  bool CanGoNext() const { return false; }
  bool CanGoPrevious() const { return false; }
  bool CanSeek() const { return false; }
  // Also answers CanPlay and CanPause, so clients always show play and pause.
  bool CanControl() const { return true; }

 public slots:
  void Play();
  // A live stream cannot be held: Pause stops it.
  void Pause();
  void PlayPause();
  void Stop();
  void Next() {}
  void Previous() {}
  void Seek(qlonglong) {}
  void SetPosition(const QDBusObjectPath&, qlonglong) {}
  void OpenUri(const QString&) {}

 signals:
  void Seeked(qlonglong position);

 private:
  CMprisService* service_;
};
