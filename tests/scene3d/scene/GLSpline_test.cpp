// The node spline against a natural cubic spline computed independently
// from its second derivatives (moments), in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene3d/scene/GLSpline.h"

namespace {

// S''(0) = S''(n-1) = 0; M[i-1] + 4 M[i] + M[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1])
// solved by Gaussian elimination of the tridiagonal system.
struct MomentSpline {
  std::vector<double> y, M;
  explicit MomentSpline(const std::vector<double>& v) : y(v), M(v.size(), 0.0) {
    const size_t n = v.size();
    if (n < 3) return;
    const size_t m = n - 2;
    std::vector<double> a(m, 1), b(m, 4), c(m, 1), d(m);
    for (size_t i = 0; i < m; ++i) d[i] = 6 * (y[i + 2] - 2 * y[i + 1] + y[i]);
    for (size_t i = 1; i < m; ++i) {
      double w = a[i] / b[i - 1];
      b[i] -= w * c[i - 1];
      d[i] -= w * d[i - 1];
    }
    M[m] = d[m - 1] / b[m - 1];
    for (size_t i = m - 1; i-- > 0;) M[i + 1] = (d[i] - c[i] * M[i + 2]) / b[i];
  }
  double operator()(double t) const {
    size_t k = std::min<size_t>(size_t(std::max(0.0, std::floor(t))), y.size() - 2);
    double u = t - double(k);
    double A = 1 - u, B = u;
    return A * y[k] + B * y[k + 1] + ((A * A * A - A) * M[k] + (B * B * B - B) * M[k + 1]) / 6;
  }
};

TEST(CubicSpline, MatchesAnIndependentNaturalSpline) {
  const std::vector<std::vector<double>> cases = {
      {0, 1, 2},
      {0, 3, -1, 4, 2},
      {1.5, -2, 0.25, 7, 7, 3, -4, 0},
      {5, 5},
  };
  // The coefficients are singles expanded in the global parameter, so far
  // segments lose a few bits to cancellation.
  for (const auto& values : cases) {
    std::vector<Single> x(values.begin(), values.end());
    TCubicSpline s(x.data(), nullptr, nullptr, nullptr, Integer(x.size()));
    MomentSpline ref(values);
    for (double t = 0; t <= double(values.size() - 1); t += 0.125) {
      EXPECT_NEAR(s.SplineX(Single(t)), ref(t), 1e-3) << "n=" << values.size() << " t=" << t;
      const double h = 1e-4;
      double slope = (ref(std::min(t + h, double(values.size() - 1))) - ref(std::max(t - h, 0.0))) /
                     (std::min(t + h, double(values.size() - 1)) - std::max(t - h, 0.0));
      EXPECT_NEAR(s.SplineSlopeX(Single(t)), slope, 5e-3) << "t=" << t;
    }
    // Through the nodes.
    for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(s.SplineX(Single(i)), values[i], 1e-3);
  }
}

TEST(CubicSpline, StraightDataStaysStraightAndExtrapolates) {
  Single v[3] = {0, 1, 2};
  TCubicSpline s(v, v, nullptr, nullptr, 3);
  EXPECT_NEAR(s.SplineX(1), 1, 1e-6);
  EXPECT_NEAR(s.SplineX(0.5f), 0.5, 1e-6);
  EXPECT_NEAR(s.SplineSlopeX(0.25f), 1, 1e-6);
  EXPECT_NEAR(s.SplineSlopeX(1.75f), 1, 1e-6);
  EXPECT_NEAR(s.SplineX(3), 3, 1e-5);
  EXPECT_NEAR(s.SplineX(-1), -1, 1e-5);
  // Coordinates not given evaluate to 0.
  EXPECT_EQ(s.SplineZ(1), 0);
  EXPECT_EQ(s.SplineSlopeW(1), 0);
  TVector4f p = s.SplineVector(2);
  EXPECT_NEAR(p.X, 2, 1e-6);
  EXPECT_NEAR(p.Y, 2, 1e-6);
  EXPECT_EQ(p.Z, 0);
}

TEST(CubicSpline, WithoutValuesOrNodesEverythingIsZero) {
  TCubicSpline none(nullptr, nullptr, nullptr, nullptr, 3);
  EXPECT_EQ(none.SplineX(1), 0);
  Single one[1] = {4};
  TCubicSpline single(one, nullptr, nullptr, nullptr, 1);
  EXPECT_EQ(single.SplineX(0), 0);
}

TEST(CubicSpline, IntersectionsFindTheParameterByBisection) {
  Single x[4] = {0, 1, 2, 3};
  Single y[4] = {0, 2, 4, 6};
  Single z[4] = {9, 6, 3, 0};
  TCubicSpline s(x, y, z, nullptr, 4);
  struct Case {
    int which;  // 0: YZ for X, 1: XZ for Y, 2: XY for Z
    Single given, a, b;
  };
  const Case cases[] = {{0, 1.5f, 3, 4.5f}, {1, 5, 2.5f, 1.5f}, {2, 7.5f, 0.5f, 1}};
  for (const Case& c : cases) {
    Single a = -100, b = -100;
    bool ok = c.which == 0 ? s.SplineIntersecYZ(c.given, a, b)
              : c.which == 1 ? s.SplineIntersecXZ(c.given, a, b)
                             : s.SplineIntersecXY(c.given, a, b);
    ASSERT_TRUE(ok) << c.which;
    EXPECT_NEAR(a, c.a, 1e-3) << c.which;
    EXPECT_NEAR(b, c.b, 1e-3) << c.which;
  }
  // Outside the range searched ([0, nb] in parameter): nothing is touched.
  Single a = 42, b = 43;
  EXPECT_FALSE(s.SplineIntersecYZ(-0.5f, a, b));
  EXPECT_FALSE(s.SplineIntersecYZ(4.5f, a, b));
  EXPECT_FALSE(s.SplineIntersecXY(10, a, b));
  EXPECT_EQ(a, 42);
  EXPECT_EQ(b, 43);
}

}  // namespace
