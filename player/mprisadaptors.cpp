/*
 * Each adaptor method answers from, or hands the request to, the CMprisService that is its parent,
 * so the adaptors keep no state and do no work of their own.
 */
#include "mprisadaptors.h"

#include "mprisservice.h"

CMprisRootAdaptor::CMprisRootAdaptor(CMprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

void CMprisRootAdaptor::Raise() { service_->Raise(); }
void CMprisRootAdaptor::Quit() { service_->Quit(); }

CMprisPlayerAdaptor::CMprisPlayerAdaptor(CMprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

// Each property read goes through Now(), which first announces any change since the last read and
// then answers.
QString CMprisPlayerAdaptor::PlaybackStatus() const { return service_->Now().playbackStatus; }
QVariantMap CMprisPlayerAdaptor::Metadata() const { return service_->Now().metadata; }
double CMprisPlayerAdaptor::Volume() const { return service_->Now().volume; }
void CMprisPlayerAdaptor::SetVolume(double volume) { service_->SetVolume(volume); }

void CMprisPlayerAdaptor::Play() { service_->Play(); }
void CMprisPlayerAdaptor::Pause() { service_->Stop(); }
void CMprisPlayerAdaptor::PlayPause() { service_->PlayPause(); }
void CMprisPlayerAdaptor::Stop() { service_->Stop(); }
