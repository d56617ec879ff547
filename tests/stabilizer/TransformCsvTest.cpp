/*
 * Writes small CSV files into a temporary directory and checks the transforms that
 * readTransformCsv returns for them. The cases cover the relative and invert switches, the row
 * limit, empty and missing files, and malformed rows together with the messages they log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "LogCapture.h"
#include "TempDir.h"
#include "geometry/Quaternion.h"
#include "stabilizer/TransformCsv.h"

namespace stelmar {
namespace {

class TransformCsvTest : public ::testing::Test {
 protected:
  // The file name is fixed, so a second call in one test replaces the first file's content. The
  // temporary stream closes at the end of its statement, so the text is on disk before the path is
  // returned.
  std::string write(const std::string& text) {
    const std::string path = dir_.file("path.csv");
    std::ofstream(path) << text;
    return path;
  }

  TempDir dir_;
};

// Exact float equality is fine here: every value below is a small binary fraction, and
// the products and inverses of the unit quaternions used are exact.
void expectQuaternion(Quaternion actual, Quaternion expected) {
  EXPECT_NEAR(actual.w, expected.w, 1e-6f);
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

void expectVector(FloatVector3D actual, FloatVector3D expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// Half turns about x and y. Their product in relative1 is a half turn about z, so mixing up the
// operands or the rows gives a clearly different result.
const Quaternion q0 = Quaternion::create(0.0f, 1.0f, 0.0f, 0.0f);
const Quaternion q1 = Quaternion::create(0.0f, 0.0f, 1.0f, 0.0f);
const std::string twoRows =
    "frame,w,x,y,z,tx,ty,tz\n"
    "0,0,1,0,0,1,2,3\n"
    "1,0,0,1,0,5,7,11\n";

TEST_F(TransformCsvTest, ReadsRowsAbsoluteRelativeAndInverted) {
  struct Case {
    bool relative;
    bool invert;
    Quaternion r0, r1;
    FloatVector3D t0, t1;
  };
  const Quaternion identity = Quaternion::identity();
  const Quaternion relative1 = q1 * Quaternion::inverse(q0);
  // Rotation and translation are handled separately. Relative translations are plain differences,
  // 5 - 1, 7 - 2 and 11 - 3, and inverting just negates them, without turning them by the inverse
  // rotation as a rigid inverse would. With both switches the relative step comes first.
  const Case cases[] = {
      {false, false, q0, q1, {1, 2, 3}, {5, 7, 11}},
      {true, false, identity, relative1, {0, 0, 0}, {4, 5, 8}},
      {true, true, identity, Quaternion::inverse(relative1), {0, 0, 0}, {-4, -5, -8}},
      {false, true, Quaternion::inverse(q0), Quaternion::inverse(q1), {-1, -2, -3}, {-5, -7, -11}},
  };
  const std::string path = write(twoRows);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "relative " << c.relative << " invert " << c.invert);
    // The limit is the largest 32-bit signed integer, so it never cuts these two rows short.
    auto list = readTransformCsv(path, 2147483647, c.relative, c.invert);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    expectQuaternion(list->get(0).rotation, c.r0);
    expectQuaternion(list->get(1).rotation, c.r1);
    expectVector(list->get(0).translation, c.t0);
    expectVector(list->get(1).translation, c.t1);
    // The file has no scale column, so the scaling stays 1.
    EXPECT_EQ(list->get(1).scaling, 1.0f);
  }
}

TEST_F(TransformCsvTest, CountLimitsAndEmptyFiles) {
  const std::string path = write(twoRows);
  EXPECT_EQ(readTransformCsv(path, 1, false, false)->count(), 1);
  EXPECT_EQ(readTransformCsv(path, 0, true, true)->count(), 0);
  // A zero or negative limit gives an empty list, not null.
  EXPECT_EQ(readTransformCsv(path, -5, false, false)->count(), 0);
  // A header without rows, with the relative switch too: there is no first row to use.
  const std::string headerOnly = write("frame,w,x,y,z,tx,ty,tz\n");
  for (bool relative : {false, true}) {
    auto list = readTransformCsv(headerOnly, 2147483647, relative, true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0);
  }
  // Null is reserved here for a file that cannot be opened, which lets callers tell it from an
  // empty one.
  EXPECT_EQ(readTransformCsv(dir_.file("missing.csv"), 10, false, false), nullptr);
}

// Short rows used to be read past their end, and a zero rotation made the relative and
// inverted paths NaN.
TEST_F(TransformCsvTest, ShortAndBadRowsAreSkippedAndZeroRotationIsIdentity) {
  LogCapture log(4);
  const std::string path = write(
      "frame,w,x,y,z,tx,ty,tz\n"
      "0,0,0,0,0,1,1,1\n"
      "1,1,0\n"
      "\n"
      "2,1,0,0,zero,0,0,0\n"
      "3,0,1,0,0,2,2,2\n");
  auto list = readTransformCsv(path, 100, true, true);
  ASSERT_NE(list, nullptr);
  // The rows of frames 0 and 3 remain. The first keeps its place as the reference despite its zero
  // rotation, so the second translation is -(2 - 1) = -1 on each axis.
  ASSERT_EQ(list->count(), 2);
  expectQuaternion(list->get(0).rotation, Quaternion::identity());
  expectQuaternion(list->get(1).rotation, Quaternion::inverse(q0));
  expectVector(list->get(1).translation, {-1, -1, -1});
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(std::isfinite(list->get(i).rotation.w));
  const auto lines = log.lines();
  // One message per skipped row, the blank one included; the zero rotation is replaced without a
  // message. Line numbers start at 1 with the header, and skipped lines count too.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "readTransformCsv: line 3 of " + path + " has 3 fields, fewer than the 8 of a transform; skipped");
  EXPECT_NE(lines[1].find("line 4 of"), std::string::npos);
  EXPECT_EQ(lines[2], "readTransformCsv: line 5 of " + path + " holds a field that is not a number; skipped");
}

}  // namespace
}  // namespace stelmar
