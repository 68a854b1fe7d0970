#pragma once
// How much a series of figures taken over a run rises, beyond its noise.
#include <vector>

struct TTrend {
  double rise = 0, scatter = 0;
  // Growth beyond noise: a rise larger than three times the scatter and
  // than one `unit` (a MiB, a file, a socket).
  bool Grows(double unit) const { return rise > 3 * scatter && rise > unit; }
};

// A straight line fitted through (x, y): how much it rises from the first x
// to the last, and the scatter (standard deviation) of y around it.
TTrend Fit(const std::vector<double>& x, const std::vector<double>& y);
