#pragma once
// What every test of the main window does first: once, the Qt application
// and the shipped Tobri2 layout; before each test, the globals that the
// demo member's log-in leaves for the main window.
#include <QString>

#include <gtest/gtest.h>

#include "globals.h"
#include "programmedata.h"
#include "qtapp.h"
#include "skinlayout.h"

namespace tobri::test {

inline void LoadShippedSkin() {
  EnsureQtApp();
  g_strSkinName = "Tobri2";
  ASSERT_TRUE(CSkinLayout::Read(g_strSkinName, &g_strSkinInfo));
}

inline void SignInAsDemo() {
  g_ptStartPos = TPoint{-1, -1};
  g_bScheduledStart = 0;
  g_bScheduleOn = 0;
  g_strUserId = "demo";
  g_strPassword = "demo1234";
  g_strUserName = QString::fromUtf8("김토브리");
}

}  // namespace tobri::test
