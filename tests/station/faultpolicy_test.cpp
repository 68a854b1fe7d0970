/*
 * Tests CFaultPolicy's lookup of an injected fault by request path, where a trailing "*" marks a
 * prefix and other entries must match exactly.
 */
#include "faultpolicy.h"

#include <gtest/gtest.h>

using station::CFaultPolicy;
using EFault = CFaultPolicy::EFault;

TEST(StationFaultPolicy, MatchesExactPathsAndPrefixes) {
  CFaultPolicy policy;
  EXPECT_TRUE(policy.Empty());
  policy.Add(EFault::kSlow, "/info/scroll.txt");
  policy.Add(EFault::kFail, "/img/*");
  policy.Add(EFault::kCloseEarly, "/L-FM_300k");
  const std::pair<const char*, EFault> cases[] = {
      {"/info/scroll.txt", EFault::kSlow},
      {"/info/scroll.txt2", EFault::kNone},
      {"/info/event.txt", EFault::kNone},
      {"/img/event.bmp", EFault::kFail},
      {"/img/", EFault::kFail},
      {"/im", EFault::kNone},
      {"/L-FM_300k", EFault::kCloseEarly},
      {"/L-VFM_300k", EFault::kNone},
      {"/", EFault::kNone},
  };
  for (const auto& [path, fault] : cases) EXPECT_EQ(policy.For(path), fault) << path;
}
