// Angles of the BGI's arcs without the maths library: the cosine and sine of
// whole degrees as the C library gives them, the angle of an outline point,
// and std::lround's rounding.
#pragma once

namespace pc::graphics_detail {

// cos and sin of (degrees mod 360) * pi / 180, bit for bit the C library's
// std::cos and std::sin of that angle.
double DegreeCos(int degrees);
double DegreeSin(int degrees);

// The parametric angle of the outline point (dx, dy) of an ellipse with radii
// (a, b), in degrees in [0, 360), counter-clockwise from 3 o'clock (y grows
// down): the value atan2(-dy * a, dx * b) in degrees gives, to within 1e-12
// of a degree, and exactly on the axes and diagonals, where it is a whole
// degree (so it falls on the same side of every whole degree).
double AngleOf(int dx, int dy, int a, int b);

// std::lround: to the nearest integer, halves away from zero.
long RoundHalfAway(double v);

}  // namespace pc::graphics_detail
