// The arcs' angles without the maths library: the degree table is the C
// library's cosine and sine bit for bit, the outline angle falls on the same
// side of every whole degree as atan2 does, and the rounding is lround's.
#include "pc/graphics/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using pc::graphics_detail::AngleOf;
using pc::graphics_detail::DegreeCos;
using pc::graphics_detail::DegreeSin;
using pc::graphics_detail::RoundHalfAway;

// What the BGI layer computed with the maths library.
double LibraryAngle(int dx, int dy, int a, int b) {
  double t = std::atan2(-static_cast<double>(dy) * a, static_cast<double>(dx) * b) * 180.0 / std::numbers::pi;
  return t < 0 ? t + 360.0 : t;
}

TEST(Angles, TheDegreeTableIsTheLibrarysCosineAndSine) {
  for (int d = -1; d <= 720; ++d) {
    const int reduced = ((d % 360) + 360) % 360;
    const double t = reduced * std::numbers::pi / 180.0;
    EXPECT_EQ(DegreeCos(d), std::cos(t)) << d;
    EXPECT_EQ(DegreeSin(d), std::sin(t)) << d;
  }
}

// The arcs compare the angle with whole degrees only: both ways of computing
// it must give the same whole part, and be whole in the same places.
void ExpectSameSide(int dx, int dy, int a, int b) {
  const double mine = AngleOf(dx, dy, a, b), library = LibraryAngle(dx, dy, a, b);
  ASSERT_EQ(std::floor(mine), std::floor(library)) << dx << "," << dy << " radii " << a << "," << b;
  ASSERT_EQ(mine == std::floor(mine), library == std::floor(library))
      << dx << "," << dy << " radii " << a << "," << b << ": " << mine << " vs " << library;
  ASSERT_LT(std::fabs(mine - library), 1e-9) << dx << "," << dy << " radii " << a << "," << b;
}

TEST(Angles, EveryPointOfSmallEllipsesFallsWhereAtan2PutsIt) {
  for (int a = 0; a <= 40; ++a) {
    for (int b = 0; b <= 40; ++b) {
      for (int dx = -a; dx <= a; ++dx) {
        for (int dy = -b; dy <= b; ++dy) ExpectSameSide(dx, dy, a, b);
      }
    }
  }
}

TEST(Angles, TheOutlinesOfLargeEllipsesFallWhereAtan2PutsThem) {
  const int radii[] = {41, 63, 100, 127, 150, 199, 200, 239, 240, 319, 320, 349, 479, 639, 640};
  for (int a : radii) {
    for (int b : radii) {
      for (int dx = -a; dx <= a; ++dx) {
        const double rest = 1.0 - (static_cast<double>(dx) / a) * (static_cast<double>(dx) / a);
        const int onOutline = static_cast<int>(b * std::sqrt(rest > 0 ? rest : 0));
        for (int dy = onOutline - 2; dy <= onOutline + 2; ++dy) {
          ExpectSameSide(dx, dy, a, b);
          ExpectSameSide(dx, -dy, a, b);
        }
      }
    }
  }
}

TEST(Angles, RoundingIsLround) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                -1.5,
                                2.5,
                                -2.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                2.4999999999999996,
                                4503599627370495.5,
                                4503599627370497.0,
                                -4503599627370495.5,
                                1e15 + 0.5,
                                123456.49999999999};
  for (int k = -4000; k <= 4000; ++k) values.push_back(k / 8.0);
  for (int k = -1000; k <= 1000; ++k) values.push_back(k * 0.1);
  for (double v : values) EXPECT_EQ(RoundHalfAway(v), std::lround(v)) << v;
}

}  // namespace
