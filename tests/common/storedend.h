#pragma once
// What the main window stores when it ends, read back from the settings
// store of the test's scratch folder.
#include <QPoint>
#include <cstdint>
#include <string>

#include "prefex.h"

struct TStoredEnd {
  bool read = false;  // every value was there
  QPoint place;
  uint32_t volume = 0;
  int mini = -1;
  std::string skin;

  static TStoredEnd Read() {
    CPrefex store;
    TStoredEnd end;
    uint32_t x = 0, y = 0;
    end.read = store.GetPosX(&x) && store.GetPosY(&y) && store.GetVolume(&end.volume) &&
               store.GetOptionMini(&end.mini) && store.GetSkin(&end.skin);
    end.place = QPoint(static_cast<int>(x), static_cast<int>(y));
    return end;
  }
};
