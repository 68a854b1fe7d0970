#include "faultpolicy.h"

#include <gtest/gtest.h>

using station::CFaultPolicy;
using Fault = CFaultPolicy::Fault;

TEST(StationFaultPolicy, MatchesExactPathsAndPrefixes) {
  CFaultPolicy policy;
  EXPECT_TRUE(policy.Empty());
  policy.Add(Fault::Slow, "/info/scroll.txt");
  policy.Add(Fault::Fail, "/img/*");
  policy.Add(Fault::CloseEarly, "/L-FM_300k");
  const std::pair<const char*, Fault> cases[] = {
      {"/info/scroll.txt", Fault::Slow},
      {"/info/scroll.txt2", Fault::None},
      {"/info/event.txt", Fault::None},
      {"/img/event.bmp", Fault::Fail},
      {"/img/", Fault::Fail},
      {"/im", Fault::None},
      {"/L-FM_300k", Fault::CloseEarly},
      {"/L-VFM_300k", Fault::None},
      {"/", Fault::None},
  };
  for (const auto& [path, fault] : cases) EXPECT_EQ(policy.For(path), fault) << path;
}
