// The libVLC instance made ahead of the player control.
#include <vlc/vlc.h>

#include <gtest/gtest.h>

#include "vlcinstance.h"

namespace {

TEST(VlcInstance, APreparedInstanceIsTakenOnceAndLaterTakesMakeTheirOwn) {
  EXPECT_FALSE(CVlcInstance::Waiting());
  CVlcInstance::Prepare();
  CVlcInstance::Prepare();  // one is on its way already
  EXPECT_TRUE(CVlcInstance::Waiting());
  libvlc_instance_t* prepared = CVlcInstance::Take();
  ASSERT_NE(prepared, nullptr);
  EXPECT_FALSE(CVlcInstance::Waiting());
  libvlc_instance_t* another = CVlcInstance::Take();
  ASSERT_NE(another, nullptr);
  EXPECT_NE(another, prepared);
  // Both play: a player can be made on each.
  for (libvlc_instance_t* vlc : {prepared, another}) {
    libvlc_media_player_t* player = libvlc_media_player_new(vlc);
    EXPECT_NE(player, nullptr);
    if (player) libvlc_media_player_release(player);
    libvlc_release(vlc);
  }
}

TEST(VlcInstance, ADiscardedInstanceIsNotHandedOut) {
  CVlcInstance::Prepare();
  ASSERT_TRUE(CVlcInstance::Waiting());
  CVlcInstance::Discard();
  EXPECT_FALSE(CVlcInstance::Waiting());
  CVlcInstance::Discard();  // nothing left to discard
  libvlc_instance_t* fresh = CVlcInstance::Take();
  ASSERT_NE(fresh, nullptr);
  libvlc_release(fresh);
}

}  // namespace
