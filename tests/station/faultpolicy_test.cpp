#include "faultpolicy.h"

#include <gtest/gtest.h>

using station::CFaultPolicy;
using EFault = CFaultPolicy::EFault;

TEST(StationFaultPolicy, MatchesExactPathsAndPrefixes) {
  CFaultPolicy policy;
  EXPECT_TRUE(policy.Empty());
  policy.Add(EFault::Slow, "/info/scroll.txt");
  policy.Add(EFault::Fail, "/img/*");
  policy.Add(EFault::CloseEarly, "/L-FM_300k");
  const std::pair<const char*, EFault> cases[] = {
      {"/info/scroll.txt", EFault::Slow},
      {"/info/scroll.txt2", EFault::None},
      {"/info/event.txt", EFault::None},
      {"/img/event.bmp", EFault::Fail},
      {"/img/", EFault::Fail},
      {"/im", EFault::None},
      {"/L-FM_300k", EFault::CloseEarly},
      {"/L-VFM_300k", EFault::None},
      {"/", EFault::None},
  };
  for (const auto& [path, fault] : cases) EXPECT_EQ(policy.For(path), fault) << path;
}
