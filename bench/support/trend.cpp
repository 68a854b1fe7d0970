/*
 * Least-squares line fit: the rise over the x range and the scatter of residuals.
 */
#include "trend.h"

#include <cmath>

TTrend Fit(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.empty()) return {};
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i], sxx += x[i] * x[i], sxy += x[i] * y[i];
  const double spread = n * sxx - sx * sx;
  // When every x is equal, spread is zero and the slope is 0.
  const double slope = spread > 0 ? (n * sxy - sx * sy) / spread : 0;
  const double offset = (sy - slope * sx) / n;
  double squares = 0;
  for (size_t i = 0; i < x.size(); ++i) squares += std::pow(y[i] - (offset + slope * x[i]), 2);
  // Scatter divides by n - 2; with two points or fewer it is 0.
  return {slope * (x.back() - x.front()), n > 2 ? std::sqrt(squares / (n - 2)) : 0};
}
