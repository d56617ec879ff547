/*
 * Pins the numbers each device kind carries and how they change as frames arrive. A kind starts
 * with the values its constructor sets; some kinds then pick a lens, timing or gain schedule from
 * the camera id and sensor mode in the frame header, and write the result into that header. One
 * calibration object is fed several frames in a row, because what it keeps from earlier frames is
 * part of what is tested. The order of the frames therefore matters within a test.
 */
#include "camera/DeviceCalibrations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "base/Debug.h"
#include "base/RefCounted.h"
#include "graph/FrameHeader.h"

namespace stelmar {
namespace {

constexpr uint64_t kStart = 1000000000;

// A 1000 px wide frame with no sensor size, so the calibrated values apply unscaled.
class FrameFixture : public ::testing::Test {
 protected:
  // The focal length of 1234 px is a marker: no calibration tested here produces it, so finding it
  // afterwards means the header was not written.
  FrameFixture()
      : header_(Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(kStart), TimeSpan::zero(), 1234.0f,
                                                         TimeSpan::zero(), 1.0f, 1.0f, 1.0f))) {}
  // Frames share one header, and applying a calibration overwrites it. Each call therefore puts
  // back the start values; otherwise a second frame would begin with the focal length, readout and
  // timestamp left by the first.
  Frame frame(int32_t cameraId, int32_t sensorModeIndex) {
    header_->setCameraId(cameraId);
    header_->setSensorModeIndex(sensorModeIndex);
    header_->setTimestamp(DateTime::fromTicks(kStart));
    header_->setFocalLength(1234.0f);
    header_->setRollingShutterTime(TimeSpan::zero());
    // With a width of 1000, a calibrated focal length of 0.7463 shows up as 746.3 px.
    return Frame::create(header_.get(), nullptr, 1000.0f, 750.0f, FrameTransform::identity(), nullptr);
  }
  Ref<FrameHeader> header_;
};

void expectLens(const LensDistortion* lens, float k1, float k2, float k3, float fisheye, bool partial) {
  // A fatal failure leaves only this helper, not the calling test, so the caller carries on after
  // a null lens.
  ASSERT_NE(lens, nullptr);
  EXPECT_FLOAT_EQ(lens->k1(), k1);
  EXPECT_FLOAT_EQ(lens->k2(), k2);
  EXPECT_FLOAT_EQ(lens->k3(), k3);
  EXPECT_FLOAT_EQ(lens->fisheye(), fisheye);
  EXPECT_EQ(lens->isPartial(), partial);
}

void expectSchedule(const ExposureGainSchedule* schedule, float minGain, float maxGain, float cap) {
  ASSERT_NE(schedule, nullptr);
  // Exact comparison works because the expected gains are whole numbers that a float holds
  // exactly.
  EXPECT_EQ(schedule->minGain(), minGain);
  EXPECT_EQ(schedule->maxGain(), maxGain);
  EXPECT_EQ(schedule->gainCap(), cap);
}

TEST(DeviceCalibrationsTest, EveryDeviceNameBuildsItsKind) {
  // Another suite may have withdrawn the kinds.
  registerDeviceCalibrations();
  struct Case {
    const char* name;
    float focalLength;  // 0: absent
    float maxGain;      // 0: no schedule
  };
  // The number at the end can select a different kind: wendle_aeblur_1 and wendle_aeblur_20 differ
  // in their maximum gain. A focal length of 0 for the wendle and orrin names means that none is
  // known until a frame tells the camera and mode.
  const Case cases[] = {
      {"Tarvik2Q", 0.0f, 4000.0f},    {"wendle_0", 0.0f, 25600.0f},       {"wendle_21", 0.0f, 25600.0f},
      {"wendle_aeblur_1", 0.0f, 25600.0f}, {"wendle_aeblur_20", 0.0f, 12800.0f}, {"orrin_1", 0.0f, 16000.0f},
      {"orrin_aeblur_0", 0.0f, 16000.0f},  {"orrin_aeblur_1", 0.0f, 16000.0f},   {"orrin_aeblur_21", 0.0f, 16000.0f},
      {"loxley_20", 0.75f, 0.0f},          {"quenby_1", 0.75f, 0.0f},            {"bellor_21", 0.7463f, 16000.0f},
      {"tamsk_0", 0.7463f, 16000.0f},      {"Test", 0.78125f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto calibration = Calibration::fromDeviceName(c.name);
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->hasFocalLength(), c.focalLength != 0.0f);
    if (c.focalLength != 0.0f) {
      EXPECT_FLOAT_EQ(calibration->focalLength(), c.focalLength);
    }
    EXPECT_EQ(calibration->hasExposureGainSchedule(), c.maxGain != 0.0f);
    if (c.maxGain != 0.0f) {
      EXPECT_EQ(calibration->exposureGainSchedule()->maxGain(), c.maxGain);
    }
  }
  // A known family with an unlisted number is refused; there is no fallback to orrin_1.
  EXPECT_EQ(Calibration::fromDeviceName("orrin_2"), nullptr);
}

// Reads the constructors' values before any frame is applied. The absences matter as much as the
// numbers, since a value that is missing here leaves the header's own in place.
TEST(DeviceCalibrationsTest, BuildTimeValues) {
  Tarvik2QCalibration tarvik;
  EXPECT_FALSE(tarvik.hasFocalLength());
  EXPECT_FALSE(tarvik.hasReadoutTime());
  EXPECT_FALSE(tarvik.hasLensDistortion());
  EXPECT_EQ(tarvik.master(), "main");
  EXPECT_EQ(tarvik.extraValue1(), 1);
  EXPECT_TRUE(tarvik.hasExtraValue2());
  EXPECT_EQ(tarvik.extraValue2(), 0);
  ASSERT_TRUE(tarvik.hasNoiseModel());
  EXPECT_EQ(tarvik.noiseModel()->factor(), 2.0f);
  // The largest 32-bit integer is not representable as a float and rounds to 2147483648, so the
  // expected cap goes through the same conversion.
  expectSchedule(tarvik.exposureGainSchedule(), 60.0f, 4000.0f, static_cast<float>(2147483647));
  const LookupTable* table = tarvik.lookupTable();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->keyCount(), 252u);
  ASSERT_EQ(table->valueCount(), 252u);
  EXPECT_FLOAT_EQ(table->keys()[0], 20.2625f);
  EXPECT_FLOAT_EQ(table->keys()[100], 176.2625f);
  EXPECT_FLOAT_EQ(table->keys()[251], 253.1493f);
  // Strictly ascending, so duplicate keys fail as well. The keys are not evenly spaced: the first
  // 100 steps cover 156, the remaining 151 only about 77.
  for (size_t i = 1; i < 252; ++i) ASSERT_LT(table->keys()[i - 1], table->keys()[i]) << i;
  EXPECT_NEAR(table->values()[0], 0.002054, 5e-7);
  EXPECT_NEAR(table->values()[251], 0.173882, 5e-7);
  for (size_t i = 0; i < 252; ++i) {
    // The values, unlike the keys, lie on a straight line. For the last entry that gives 0.0020537
    // + 251 * 0.000684573 = 0.1738815, within the tolerance of 0.173882.
    ASSERT_NEAR(table->values()[i], 0.0020537 + 0.000684573 * static_cast<double>(i), 5e-7) << i;
  }

  WendleMainCalibration wendle;
  // Camera 0's lens is in place from the start, while readout time and focal length wait for a
  // frame.
  expectLens(wendle.lensDistortion(), 0.105194f, -0.369199f, 0.363215f, 0.0f, true);
  expectSchedule(wendle.exposureGainSchedule(), 100.0f, 25600.0f, 8000.0f);
  EXPECT_FALSE(wendle.hasReadoutTime());
  EXPECT_FALSE(wendle.hasMaster());
  expectSchedule(WendleAeblurACalibration().exposureGainSchedule(), 100.0f, 25600.0f, 8000.0f);
  expectSchedule(WendleAeblurBCalibration().exposureGainSchedule(), 100.0f, 12800.0f, 8000.0f);

  OrrinMainCalibration orrin;
  // A lens with all coefficients zero still counts as present, unlike in the aeblur kind below,
  // which has none.
  expectLens(orrin.lensDistortion(), 0.0f, 0.0f, 0.0f, 0.0f, true);
  expectSchedule(orrin.exposureGainSchedule(), 100.0f, 16000.0f, 8000.0f);
  EXPECT_FALSE(orrin.hasMaster());
  OrrinAeblurCalibration orrinBlur;
  EXPECT_EQ(orrinBlur.master(), "main");
  EXPECT_FALSE(orrinBlur.hasLensDistortion());
  expectSchedule(orrinBlur.exposureGainSchedule(), 100.0f, 16000.0f, 8000.0f);

  BellorTamskCalibration bellor;
  EXPECT_FLOAT_EQ(bellor.focalLength(), 0.7463f);
  EXPECT_EQ(bellor.readoutTime(), TimeSpan::fromMilliseconds(32.63));
  EXPECT_FALSE(bellor.hasLensDistortion());
  expectSchedule(bellor.exposureGainSchedule(), 100.0f, 16000.0f, 8000.0f);

  TestCalibration test;
  EXPECT_FLOAT_EQ(test.referenceFocalLength(), 0.78125f);
  EXPECT_EQ(test.readoutTime(), TimeSpan::fromMilliseconds(28.0));
  EXPECT_EQ(test.gyroTimeOffset(), TimeSpan::fromMilliseconds(10.0));
  EXPECT_EQ(test.gyroBias().x, 10.0f);
  EXPECT_EQ(test.gyroBias().y, 5.0f);
  EXPECT_EQ(test.gyroBias().z, 2.0f);
  ASSERT_TRUE(test.hasLookupTable());
  EXPECT_EQ(test.lookupTable()->keys(), (std::vector<float>{20.0f, 250.0f}));
  EXPECT_EQ(test.lookupTable()->values(), (std::vector<float>{0.002f, 0.2f}));
  EXPECT_FALSE(test.hasExposureGainSchedule());
}

using WendleMainTest = FrameFixture;

TEST_F(WendleMainTest, CameraAndModePickTheRowAndKeepItUntilReplaced) {
  WendleMainCalibration calibration;
  struct Row {
    int32_t cameraId;
    int32_t mode;
    double readoutMs;
    double offsetMs;
    float focalLength;
    float k1;
  };
  // Camera and mode count together: mode 1 appears under both cameras with different readouts. The
  // lens depends on the camera alone.
  const Row rows[] = {
      {0, 1, 33.05, -0.23485, 0.747348f, 0.105194f},
      {0, 2, 43.0146667, -5.2227333, 0.747647f, 0.105194f},
      {21, 0, 31.6429333, 0.6460333, 0.491242f, 0.0171109f},
      {21, 1, 43.5966667, -3.9913833, 0.489154f, 0.0171109f},
  };
  for (const Row& row : rows) {
    // Folds both numbers into one label, so camera 21 in mode 1 is traced as 211.
    SCOPED_TRACE(row.cameraId * 10 + row.mode);
    calibration.applyToFrame(frame(row.cameraId, row.mode));
    EXPECT_EQ(calibration.readoutTime(), TimeSpan::fromMilliseconds(row.readoutMs));
    EXPECT_EQ(calibration.gyroTimeOffset(), TimeSpan::fromMilliseconds(row.offsetMs));
    EXPECT_FLOAT_EQ(header_->getFocalLength(), 1000.0f * row.focalLength);
    // The header gets the readout unscaled, since the frame has neither a sensor size nor a
    // reference focal length to derive a scale from.
    EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(row.readoutMs));
    EXPECT_FLOAT_EQ(calibration.lensDistortion()->k1(), row.k1);
  }

  // Camera 0 in mode 0 has no row: the lens switches back to camera 0's, the values of
  // the previous frame stay.
  LogCapture log;
  calibration.applyToFrame(frame(0, 0));
  EXPECT_TRUE(log.contains("No calibration for camera id 0 and sensor mode index 0"));
  EXPECT_FLOAT_EQ(calibration.lensDistortion()->k1(), 0.105194f);
  // These are the numbers of camera 21 in mode 1, the last row that matched. They are also written
  // to this frame's header, which would otherwise still show 1234 px.
  EXPECT_EQ(calibration.readoutTime(), TimeSpan::fromMilliseconds(43.5966667));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 1000.0f * 0.489154f);

  // A camera of neither lens leaves the lens alone.
  calibration.applyToFrame(frame(5, 1));
  EXPECT_TRUE(log.contains("No calibration for camera id 5 and sensor mode index 1"));
  // This is camera 0's lens because the frame before switched back to it, not because camera 5
  // selects it.
  EXPECT_FLOAT_EQ(calibration.lensDistortion()->k1(), 0.105194f);
}

using OrrinMainTest = FrameFixture;

TEST_F(OrrinMainTest, RowsLensesAndUnknownCameras) {
  OrrinMainCalibration calibration;
  LogCapture log;
  // The unknown camera has to come first: with no earlier row to fall back on, the readout stays
  // absent, the constructor's zero lens stays current and the header keeps its 1234 px.
  calibration.applyToFrame(frame(2, 1));
  EXPECT_TRUE(log.contains("No calibration for camera id 2 and sensor mode index 1"));
  expectLens(calibration.lensDistortion(), 0.0f, 0.0f, 0.0f, 0.0f, true);
  EXPECT_FALSE(calibration.hasReadoutTime());
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 1234.0f);

  calibration.applyToFrame(frame(0, 1));
  expectLens(calibration.lensDistortion(), 0.11193f, -0.23436f, 0.1436f, 0.0f, true);
  EXPECT_EQ(calibration.readoutTime(), TimeSpan::fromMilliseconds(32.9921341));
  EXPECT_EQ(calibration.gyroTimeOffset(), TimeSpan::fromMilliseconds(1.0813832));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 744.2f);

  calibration.applyToFrame(frame(21, 0));
  // Camera 21 is described by the fisheye term alone, with the polynomial coefficients at zero.
  expectLens(calibration.lensDistortion(), 0.0f, 0.0f, 0.0f, 0.27f, true);
  EXPECT_EQ(calibration.gyroTimeOffset(), TimeSpan::fromMilliseconds(1.4762332));
  // Same camera, other mode: the timing row changes and the offset even changes sign.
  calibration.applyToFrame(frame(21, 1));
  EXPECT_EQ(calibration.readoutTime(), TimeSpan::fromMilliseconds(31.9314671));
  EXPECT_EQ(calibration.gyroTimeOffset(), TimeSpan::fromMilliseconds(-2.5255334));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 443.8f);

  // Camera 1 has no rows either; the lens of camera 21 stays.
  log.clear();
  // Unlike the first unknown camera above, this one follows a match, so the lens and the timing of
  // camera 21 in mode 1 remain in force.
  calibration.applyToFrame(frame(1, 1));
  EXPECT_TRUE(log.contains("No calibration for camera id 1 and sensor mode index 1"));
  EXPECT_FLOAT_EQ(calibration.lensDistortion()->fisheye(), 0.27f);
  EXPECT_EQ(calibration.gyroTimeOffset(), TimeSpan::fromMilliseconds(-2.5255334));
}

using BellorTamskTest = FrameFixture;

TEST_F(BellorTamskTest, CameraTwentyOneValuesStayAndTheOldScheduleLives) {
  BellorTamskCalibration calibration;
  // Taken before any frame, so that the pointer can be compared and read again after camera 21 has
  // replaced the schedule.
  const ExposureGainSchedule* s4 = calibration.exposureGainSchedule();
  LogCapture log;
  calibration.applyToFrame(frame(0, 0));
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 746.3f);
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(32.63));
  EXPECT_EQ(calibration.exposureGainSchedule(), s4);
  EXPECT_FALSE(calibration.hasLensDistortion());

  // Mode 3 is as good as any other for this kind: the later frame in mode 0 yields the same lens
  // and schedule, and neither logs a missing row.
  calibration.applyToFrame(frame(21, 3));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 451.352f);
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(32.2529));
  const LensDistortion* b21 = calibration.lensDistortion();
  expectLens(b21, -0.0506749f, 0.0597963f, -0.0324418f, 0.0f, false);
  const ExposureGainSchedule* s5 = calibration.exposureGainSchedule();
  expectSchedule(s5, 100.0f, 3200.0f, 3200.0f);
  // A blur model built before the switch still reads the replaced schedule.
  EXPECT_EQ(s4->maxGain(), 16000.0f);

  // The change is one-way. A camera 0 frame after camera 21 gets 451.352 px, where the same frame
  // gave 746.3 px before.
  calibration.applyToFrame(frame(0, 0));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 451.352f);
  EXPECT_EQ(calibration.exposureGainSchedule(), s5);
  calibration.applyToFrame(frame(21, 0));
  // Compares addresses, not contents: a repeated camera 21 frame must reuse its tables. Replaced
  // tables are retained, so building new ones for each frame would make the calibration grow
  // without end.
  EXPECT_EQ(calibration.lensDistortion(), b21);
  EXPECT_EQ(calibration.exposureGainSchedule(), s5);
  EXPECT_TRUE(log.lines().empty());
}

using SimpleKindsTest = FrameFixture;

TEST_F(SimpleKindsTest, FocalLengthOnlyAndTheTestShift) {
  LoxleyCalibration loxley;
  loxley.applyToFrame(frame(0, 0));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 750.0f);
  // No readout time is calibrated, so the header's zero and its timestamp stay untouched while the
  // focal length becomes 0.75 * 1000.
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::zero());
  EXPECT_EQ(header_->getTimestamp().ticks(), kStart);
  QuenbyCalibration quenby;
  quenby.applyToFrame(frame(21, 1));
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 750.0f);
  EXPECT_EQ(header_->getTimestamp().ticks(), kStart);

  // The test kind's nominal offset equals its own, so only the header adjustment moves
  // the timestamp: with the reference focal length equal to focal / width the scale is 1.
  TestCalibration test;
  Frame f = frame(0, 0);
  // Has to follow the call to frame(), which resets the header to 1234 px. With that value the
  // scale would be 781.25 / 1234, about 0.63, and both the readout and the timestamp would change.
  header_->setFocalLength(781.25f);
  test.applyToFrame(f);
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 781.25f);
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(28.0));
  EXPECT_EQ(header_->getTimestamp().ticks(), kStart);

  // Frames without a header pass through every kind.
  const Frame empty;
  // Kinds that choose by camera id need the header for that choice, so each has to notice that it
  // is null before looking at the camera.
  EXPECT_EQ(WendleMainCalibration().applyToFrame(empty).getHeader(), nullptr);
  EXPECT_EQ(OrrinMainCalibration().applyToFrame(empty).getHeader(), nullptr);
  EXPECT_EQ(BellorTamskCalibration().applyToFrame(empty).getHeader(), nullptr);
  EXPECT_EQ(TestCalibration().applyToFrame(empty).getHeader(), nullptr);
}

}  // namespace
}  // namespace stelmar
