#include "playertestbase.h"

#include <QImage>
#include <filesystem>

#include <gtest/gtest.h>

#include "files.h"
#include "skinlayout.h"

namespace tobri::test {

namespace fs = std::filesystem;

void CPlayerTestBase::SetUpPlayer(const CStationProcess::Options& station) {
  desktop_ = std::make_unique<CDesktop>(fs::current_path());
  station_ = std::make_unique<CStationProcess>(station);
  install_ = std::make_unique<CPlayerInstall>(fs::current_path() / "Tobri", station_->ServiceHost(),
                                              station_->SignOnHost());
  skinInfo_ = ReadFile(install_->SkinDir() / "skininfo.ini");
}

QSize CPlayerTestBase::BitmapSize(const char* file) const {
  return QImage(QString::fromStdString((install_->SkinDir() / file).string())).size();
}

QPoint CPlayerTestBase::KeyPoint(const char* key) const {
  int xy[2] = {};
  EXPECT_TRUE(CSkinLayout::GetKeyValues(skinInfo_, key, xy, 2)) << key;
  return {xy[0], xy[1]};
}

QPoint CPlayerTestBase::Middle(const char* key, const char* bitmap) const {
  QSize size = BitmapSize(bitmap);
  return KeyPoint(key) + QPoint(size.width() / 2, size.height() / 2);
}

QPoint CPlayerTestBase::RectMiddle(const char* key) const {
  int r[4] = {};
  EXPECT_TRUE(CSkinLayout::GetKeyValues(skinInfo_, key, r, 4)) << key;
  return {r[0] + r[2] / 2, r[1] + r[3] / 2};
}

}  // namespace tobri::test
