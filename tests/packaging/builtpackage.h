// The Debian package made for this test run (the PackageBuild test, cpack)
// and its contents unpacked as dpkg would lay them out, without installing.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "desktop.h"

namespace tobri::test {

// The one .deb in the package folder; empty when there is none.
inline std::filesystem::path BuiltPackage() {
  std::filesystem::path found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(TOBRI_PACKAGE_DIR, ec))
    if (entry.path().extension() == ".deb") found = entry.path();
  return found;
}

// Unpacks the package into `root` (root/usr/...).
inline void Unpack(const std::filesystem::path& root) {
  std::filesystem::path deb = BuiltPackage();
  ASSERT_FALSE(deb.empty()) << "no package in " << TOBRI_PACKAGE_DIR;
  std::filesystem::remove_all(root);
  TCaptured unpack = Capture({"dpkg-deb", "-x", deb.string(), root.string()});
  ASSERT_EQ(unpack.code, 0) << unpack.out;
}

}  // namespace tobri::test
