#include "clicksound.h"

#include <canberra.h>

#include "privatefile.h"
#include "resources.h"

CClickSound::CClickSound(int resourceId) : resourceId_(resourceId) {}

CClickSound::~CClickSound() {
  if (context_) ca_context_destroy(context_);
}

bool CClickSound::Prepare() {
  if (!file_) file_ = std::make_unique<CPrivateFile>(CResources::Wave(resourceId_), "tobri-sound-", ".wav");
  if (file_->Path().isEmpty()) return false;
  if (context_) return true;
  if (ca_context_create(&context_) != CA_SUCCESS) {
    context_ = nullptr;
    return false;
  }
  ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Tobri", CA_PROP_APPLICATION_ID, "tobri", nullptr);
  return true;
}

bool CClickSound::Play() {
  if (!Prepare()) return false;
  // The "event" role puts the sound under the event-sound volume; the file
  // is read now, so it is streamed rather than kept in the server's cache.
  int result = ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, file_->Path().toLocal8Bit().constData(),
                               CA_PROP_MEDIA_ROLE, "event", CA_PROP_EVENT_DESCRIPTION, "Tobri character click",
                               CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
  return result == CA_SUCCESS;
}
