#include <algorithm>
#include <cmath>

#include "analysis/EstimationModel.h"

namespace stelmar {

namespace {

struct Ray {
  double x, y, z;
};

// The unit ray through an image point; false for a point that is no finite number.
bool rayOf(FloatPoint2D p, double focalLength, Ray* ray) {
  const double x = p.x;
  const double y = p.y;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const double length = std::sqrt(x * x + y * y + focalLength * focalLength);
  *ray = Ray{x / length, y / length, focalLength / length};
  return true;
}

// The sine of the largest angle between a ray and the mean direction of them all. The
// mean has a positive depth (every ray looks forward), so it is never zero.
double largestSpread(int32_t n, const FloatPoint2D* points, double focalLength, Ray sum) {
  const double length = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  const Ray m{sum.x / length, sum.y / length, sum.z / length};
  double largest = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    Ray r{};
    rayOf(points[i], focalLength, &r);
    const double cx = r.y * m.z - r.z * m.y;
    const double cy = r.z * m.x - r.x * m.z;
    const double cz = r.x * m.y - r.y * m.x;
    largest = std::max(largest, std::sqrt(cx * cx + cy * cy + cz * cz));
  }
  return largest;
}

// (x, y) turned by the angle of cosine c and sine s.
void turnPair(double& x, double& y, double c, double s) {
  const double x0 = x;
  x = c * x0 - s * y;
  y = s * x0 + c * y;
}

// Cyclic Jacobi rotations of a symmetric 4 x 4 matrix until its off-diagonal part
// vanishes; the columns of v become the eigenvectors, the diagonal of a their values.
void symmetricEigen4(double a[4][4], double v[4][4]) {
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 4; ++c) v[r][c] = r == c ? 1.0 : 0.0;
  }
  for (int32_t sweep = 0; sweep < 50; ++sweep) {
    double off = 0.0;
    double diagonal = 0.0;
    for (int32_t p = 0; p < 4; ++p) {
      diagonal += a[p][p] * a[p][p];
      for (int32_t q = p + 1; q < 4; ++q) off += a[p][q] * a[p][q];
    }
    if (off <= 1e-30 * diagonal || off == 0.0) return;
    for (int32_t p = 0; p < 3; ++p) {
      for (int32_t q = p + 1; q < 4; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int32_t k = 0; k < 4; ++k) turnPair(a[k][p], a[k][q], c, s);
        for (int32_t k = 0; k < 4; ++k) turnPair(a[p][k], a[q][k], c, s);
        for (int32_t k = 0; k < 4; ++k) turnPair(v[k][p], v[k][q], c, s);
      }
    }
  }
}

}  // namespace

std::optional<FloatSimilarityTransform3D> PerspectiveNPoint::estimate(int32_t n, const FloatPoint2D* previous,
                                                                      const FloatPoint2D* current, float focalLength) {
  if (n < 2 || !(focalLength > 0.0f) || !std::isfinite(focalLength)) return std::nullopt;
  const double f = focalLength;
  // s[r][c]: the sum of previous component r times current component c.
  double s[3][3] = {};
  Ray sumA{0.0, 0.0, 0.0};
  Ray sumB{0.0, 0.0, 0.0};
  for (int32_t i = 0; i < n; ++i) {
    Ray a{};
    Ray b{};
    if (!rayOf(previous[i], f, &a) || !rayOf(current[i], f, &b)) return std::nullopt;
    const double av[3] = {a.x, a.y, a.z};
    const double bv[3] = {b.x, b.y, b.z};
    for (int32_t r = 0; r < 3; ++r) {
      for (int32_t c = 0; c < 3; ++c) s[r][c] += av[r] * bv[c];
    }
    sumA = Ray{sumA.x + a.x, sumA.y + a.y, sumA.z + a.z};
    sumB = Ray{sumB.x + b.x, sumB.y + b.y, sumB.z + b.z};
  }
  // Rays within an inlier distance of one another leave the turn about them open.
  const double least = static_cast<double>(inlierThreshold()) / f;
  if (largestSpread(n, previous, f, sumA) < least || largestSpread(n, current, f, sumB) < least) {
    return std::nullopt;
  }
  // Horn's closed form: the unit quaternion that best turns the previous rays onto the
  // current ones is the eigenvector of the largest eigenvalue of this matrix.
  const double xx = s[0][0], xy = s[0][1], xz = s[0][2];
  const double yx = s[1][0], yy = s[1][1], yz = s[1][2];
  const double zx = s[2][0], zy = s[2][1], zz = s[2][2];
  double m[4][4] = {{xx + yy + zz, yz - zy, zx - xz, xy - yx},
                    {yz - zy, xx - yy - zz, xy + yx, zx + xz},
                    {zx - xz, xy + yx, -xx + yy - zz, yz + zy},
                    {xy - yx, zx + xz, yz + zy, -xx - yy + zz}};
  double v[4][4];
  symmetricEigen4(m, v);
  int32_t best = 0;
  for (int32_t k = 1; k < 4; ++k) {
    if (m[k][k] > m[best][best]) best = k;
  }
  double w = v[0][best], x = v[1][best], y = v[2][best], z = v[3][best];
  const double norm = std::sqrt(w * w + x * x + y * y + z * z);
  if (!(norm > 0.0) || !std::isfinite(norm)) return std::nullopt;
  // q and -q are the same turn; the one with w >= 0 keeps results comparable.
  const double sign = w < 0.0 ? -1.0 : 1.0;
  w *= sign / norm;
  x *= sign / norm;
  y *= sign / norm;
  z *= sign / norm;
  return FloatSimilarityTransform3D::create(
      FloatVector3D::zero(),
      Quaternion::create(static_cast<float>(w), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
      1.0f);
}

}  // namespace stelmar
