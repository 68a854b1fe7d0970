// When the engine starts a stream anew for its sound output's sake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputwatch.h"

namespace {

// A run of checks: at each, whether the output reported new errors since
// the one before ('x') or not ('.'); what comes out is, per check, whether
// a new start was asked for ('S') or not ('.').
std::string StartsFor(const std::string& checks) {
  COutputWatch watch;
  int errors = 5;  // errors of earlier streams do not count
  watch.Start(errors);
  std::string out;
  for (char c : checks) {
    if (c == 'x') errors += 3;
    out += watch.Check(errors) ? 'S' : '.';
  }
  return out;
}

struct TCase {
  const char* name;
  std::string checks, starts;
  friend void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }
};

class OutputWatchCases : public ::testing::TestWithParam<TCase> {};

TEST_P(OutputWatchCases, StartsAnewWhenTheOutputFailsOn) { EXPECT_EQ(StartsFor(GetParam().checks), GetParam().starts); }

INSTANTIATE_TEST_SUITE_P(Outputs, OutputWatchCases,
                         ::testing::Values(TCase{"healthy", "..........", ".........."},
                                           TCase{"one error passes", "..x..x..x.", ".........."},
                                           TCase{"errors go on", "...xx.....", "....S....."},
                                           // With no output at all the starts space out: 2, 4, 8
                                           // checks apart.
                                           TCase{"never an output", "xxxxxxxxxxxxxxxxxx", ".S.S...S.......S.."},
                                           // Ten good checks and the next failure is taken up at once.
                                           TCase{"fails again much later", "xx..........xx", ".S...........S"},
                                           TCase{"fails again soon", "xx...xxxx", ".S....S.."}));

TEST(OutputWatch, TheWaitsStopGrowingAtTheLongest) {
  COutputWatch watch;
  watch.Start(0);
  std::vector<int> at;
  for (int check = 1, errors = 0; check <= 400; ++check)
    if (watch.Check(++errors)) at.push_back(check);
  ASSERT_GE(at.size(), 3u);
  EXPECT_EQ(at[at.size() - 1] - at[at.size() - 2], COutputWatch::kLongestWait);
}

TEST(OutputWatch, AStreamOpenedStartsTheWaitsOver) {
  COutputWatch watch;
  watch.Start(0);
  int errors = 0;
  for (int check = 0; check < 20; ++check) watch.Check(++errors);
  watch.Start(errors);
  EXPECT_FALSE(watch.Check(++errors));
  EXPECT_TRUE(watch.Check(++errors)) << "after a new stream the first failure is taken up at once";
}

}  // namespace
