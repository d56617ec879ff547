/*
 * Checks quaternions as rotations by comparing them with known angles, with matrices and with
 * rotated points. Since q and -q turn points alike, results that may come out with either sign go
 * through expectSameRotation, while Q::equals is kept for results whose sign is fixed. Degenerate
 * input has a test of its own kind throughout: zero quaternions, zero axes, identical ends, half
 * turns and empty lists.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/Exception.h"
#include "geometry/Quaternion.h"

namespace stelmar {
namespace {

using Q = Quaternion;

constexpr float kPi = 3.1415927f;

// Same rotation: q or -q within the tolerance.
void expectSameRotation(Q actual, Q expected, float tolerance) {
  // A negative dot product means that actual is the opposite representative. For actual {-1, 0, 0,
  // 0} and expected {1, 0, 0, 0} it is -1, and the factor turns actual into expected.
  const float sign = Q::dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(actual.w * sign, expected.w, tolerance);
  EXPECT_NEAR(actual.x * sign, expected.x, tolerance);
  EXPECT_NEAR(actual.y * sign, expected.y, tolerance);
  EXPECT_NEAR(actual.z * sign, expected.z, tolerance);
}

void expectPoint(FloatPoint3D p, float x, float y, float z, float tolerance) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
  EXPECT_NEAR(p.z, z, tolerance);
}

TEST(QuaternionTest, RotationsAndEulerAngles) {
  // A quaternion stores half the angle, so a quarter turn has cos and sin of pi/4.
  const Q z90 = Q::createRotationZ(kPi / 2);
  EXPECT_NEAR(z90.w, std::cos(kPi / 4), 1e-7f);
  EXPECT_NEAR(z90.z, std::sin(kPi / 4), 1e-7f);
  expectPoint(Q::rotate(z90, {1, 0, 0}), 0, 1, 0, 1e-6f);
  // p * q applies q first.
  const Q x90 = Q::createRotationX(kPi / 2);
  // x90 takes {0, 1, 0} to {0, 0, 1}, which z90 leaves alone. In the other order z90 would first
  // give {-1, 0, 0}, so this point tells the two orders apart.
  expectPoint(Q::rotate(z90 * x90, {0, 1, 0}), Q::rotate(z90, Q::rotate(x90, {0, 1, 0})).x,
              Q::rotate(z90, Q::rotate(x90, {0, 1, 0})).y, Q::rotate(z90, Q::rotate(x90, {0, 1, 0})).z, 1e-6f);
  const Q e = Q::fromEulerAngles(0.1f, 0.2f, 0.3f);
  EXPECT_NEAR(Q::getAngleX(e), 0.1f, 1e-6f);
  EXPECT_NEAR(Q::getAngleY(e), 0.2f, 1e-6f);
  EXPECT_NEAR(Q::getAngleZ(e), 0.3f, 1e-6f);
  const Q y90 = Q::createRotationY(kPi / 2);
  // With y at a quarter turn, the x and z angles describe turns about the same line and cannot be
  // separated. The getters then return exactly pi/2 for y and 0 for x.
  EXPECT_EQ(Q::getAngleY(y90), kPi / 2);
  EXPECT_EQ(Q::getAngleX(y90), 0.0f);
  // The length of a rotation vector is its angle; 1e-8 is too short to derive an axis from and
  // gives the identity.
  EXPECT_TRUE(Q::equals(Q::fromRotationVector({0, 0, 1e-8f}), Q::identity()));
  expectSameRotation(Q::fromRotationVector({0, 0, 0.5f}), Q::createRotationZ(0.5f), 1e-7f);
  // A zero axis adds no imaginary part, but the real part is still cos(0.5), about 0.88, so the
  // result is not of unit length.
  EXPECT_TRUE(Q::equals(Q::fromAxisAngle({0, 0, 0}, 1.0f), Q::create(std::cos(0.5f), 0, 0, 0)));
}

TEST(QuaternionTest, MatrixConversions) {
  // The length 2 is divided out, and the zero quaternion gives the identity matrix instead of NaN.
  EXPECT_TRUE(FloatTransform3D::equals(Q::toFloatTransform3D(Q::create(2, 0, 0, 0)), FloatTransform3D::identity()));
  EXPECT_TRUE(FloatTransform3D::equals(Q::toFloatTransform3D(Q::zero()), FloatTransform3D::identity()));
  // A half turn has w = 0, so a conversion that divides by w would fail here. The turns by 3.0 and
  // -2.9 below come close to it, with w about 0.07 and 0.12.
  expectSameRotation(Q::fromFloatTransform3D(FloatTransform3D::createRotationX(kPi)), Q::create(0, 1, 0, 0), 1e-6f);
  for (const Q q : {Q::fromEulerAngles(0.3f, -0.4f, 2.5f), Q::createRotationY(3.0f), Q::createRotationZ(-2.9f)}) {
    expectSameRotation(Q::fromFloatTransform3D(Q::toFloatTransform3D(q)), q, 1e-6f);
    const FloatPoint3D p = FloatTransform3D::transform(Q::toFloatTransform3D(q), {1, 2, 3});
    const FloatPoint3D r = Q::rotate(q, {1, 2, 3});
    expectPoint(p, r.x, r.y, r.z, 1e-5f);
  }
}

TEST(QuaternionTest, Slerp) {
  const Q p = Q::create(2, 0, 0, 0);
  // The ends are normalized first: p has length 2, yet the result is the unit identity.
  EXPECT_TRUE(Q::equals(Q::slerp(p, p, 0.3f), Q::identity()));
  // p and -p are the same rotation, so the way between them must stay there; without the sign
  // change the midpoint would be zero.
  expectSameRotation(Q::slerp(p, Q::negate(p), 0.5f), Q::identity(), 1e-7f);
  const Q half = Q::slerp(Q::identity(), Q::createRotationZ(1.0f), 0.5f);
  expectSameRotation(half, Q::createRotationZ(0.5f), 1e-6f);
  expectSameRotation(Q::slerp(Q::identity(), Q::negate(Q::createRotationZ(1.0f)), 0.5f), Q::createRotationZ(0.5f), 1e-6f);
}

TEST(QuaternionTest, QueriesAndAlgebra) {
  // The values 9 are there to show that both outputs are written, even for the identity, which has
  // no axis of its own.
  FloatVector3D axis{9, 9, 9};
  float angle = 9;
  Q::toAxisAngle(Q::identity(), &axis, &angle);
  EXPECT_TRUE(FloatVector3D::equals(axis, {1, 0, 0}));
  EXPECT_EQ(angle, 0.0f);
  Q::toAxisAngle(Q::identity(), nullptr, nullptr);
  const FloatVector3D rv = Q::toRotationVector(Q::createRotationY(0.7f));
  EXPECT_NEAR(rv.y, 0.7f, 1e-6f);
  // equals sees a difference of 1e-9, whereas isIdentity tolerates it.
  EXPECT_FALSE(Q::equals(Q::create(1, 0, 0, 0), Q::create(1, 1e-9f, 0, 0)));
  EXPECT_TRUE(Q::isIdentity(Q::create(1, 1e-9f, 0, 0)));
  const Q l = Q::log(Q::identity());
  EXPECT_TRUE(Q::equals(l, Q::zero()));
  EXPECT_TRUE(Q::equals(Q::power(Q::identity(), 0.37f), Q::identity()));
  expectSameRotation(Q::power(Q::createRotationZ(0.8f), 0.5f), Q::createRotationZ(0.4f), 1e-6f);
  EXPECT_NEAR(Q::angleBetween(Q::createRotationZ(0.2f), Q::createRotationZ(0.5f)), 0.3f, 1e-5f);
  // Rounding can push a real part just above 1, where acos would return NaN; the angle has to come
  // out as 0.
  EXPECT_EQ(Q::angleBetween(Q::identity(), Q::create(1.0000001f, 0, 0, 0)), 0.0f);
  // Dividing by a zero length raises nothing. The NaN travels on, and isNumber is the way to
  // detect it.
  EXPECT_TRUE(std::isnan(Q::normalized(Q::zero()).w));
  EXPECT_FALSE(Q::isNumber(Q::inverse(Q::zero())));
  // The squared length is 30, so the inverse has to divide by it; the conjugate alone would not
  // do.
  const Q q = Q::create(1, 2, 3, 4);
  expectSameRotation(q * Q::inverse(q), Q::identity(), 1e-6f);
  EXPECT_EQ(Q::toString(Q::create(1, 0, -0.5f, 2), 1), "Real: 1.0 Imaginary: 0.0 -0.5 2.0");
  const FloatVector3D a = Q::getAxis(Q::createRotationX(0.4f));
  EXPECT_NEAR(a.x, 1.0f, 1e-6f);
}

TEST(QuaternionTest, WeightedMeans) {
  VectorList<Q> one = VectorList<Q>::of({Q::fromEulerAngles(0.3f, 0.2f, -0.4f)});
  expectSameRotation(Q::weightedMean(one, FloatVectorList::of({0.25f})), Q::fromEulerAngles(0.3f, 0.2f, -0.4f), 1e-5f);
  VectorList<Q> two = VectorList<Q>::of({Q::createRotationZ(0.2f), Q::createRotationZ(0.4f)});
  expectSameRotation(Q::weightedMean(two, FloatVectorList::of({1, 1})), Q::createRotationZ(0.3f), 1e-5f);
  // The weights need not add up to 1: (3 * 0 + 1 * 0.4) / 4 = 0.1. The wider tolerance leaves room
  // for a mean that is not exactly linear in the angle.
  VectorList<Q> uneven = VectorList<Q>::of({Q::createRotationX(0.0f), Q::createRotationX(0.4f)});
  expectSameRotation(Q::weightedMean(uneven, FloatVectorList::of({3, 1})), Q::createRotationX(0.1f), 1e-3f);
  VectorList<Q> none;
  EXPECT_TRUE(Q::equals(Q::weightedMean(none, FloatVectorList()), Q::identity()));
  EXPECT_THROW(Q::weightedMean(two, FloatVectorList::of({1})), Exception);
}

// Near 180 degrees the list is rotated back by its middle element, in the caller's
// list, and the result rotated forward again.
TEST(QuaternionTest, WeightedMeanNearHalfTurnPreRotatesTheList) {
  VectorList<Q> list = VectorList<Q>::of({Q::createRotationZ(3.0f), Q::createRotationZ(3.1f)});
  // The call writes to its list, so a caller that still needs the original rotations must pass a
  // copy.
  const Q mean = Q::weightedMean(list, FloatVectorList::of({0.5f, 0.5f}));
  expectSameRotation(mean, Q::createRotationZ(3.05f), 1e-5f);
  // The middle element (index 1) became the identity, the other one a rotation by -0.1.
  expectSameRotation(list.get(1), Q::identity(), 1e-6f);
  expectSameRotation(list.get(0), Q::createRotationZ(-0.1f), 1e-6f);
}

}  // namespace
}  // namespace stelmar
