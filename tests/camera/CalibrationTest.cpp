/*
 * Exercises the calibration base class in three stages: finding one by device name through a
 * registry of factories, storing optional values with a presence flag apart from the value, and
 * writing those values into a frame's header. The registry is shared static state, so its tests
 * clear it before and after each run. Log output counts as part of the behaviour, which is why
 * many cases compare captured lines as well as results. The frame tests keep their own reference
 * to the header they put in the frame and read the outcome there, because applying a calibration
 * changes that header in place.
 */
#include "camera/Calibration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "base/Debug.h"
#include "base/Exception.h"
#include "base/RefCounted.h"
#include "graph/FrameHeader.h"

namespace stelmar {
namespace {

// Ends up with two lenses handed over and the first one current. The protected lens switch is
// reached through two public wrappers, one for a lens the object holds and one for a lens it does
// not.
class WendleLike : public Calibration {
 public:
  WendleLike() {
    auto first = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, true);
    auto second = LensDistortion::create(0.2f, 0.0f, 0.0f, 0.0f, true);
    // The raw pointer has to be taken before the move below empties the local owner. It stays
    // usable because the calibration keeps the lenses it was given.
    first_ = first.get();
    setLensDistortion(std::move(second));
    setLensDistortion(std::move(first));
  }
  // Switches back to a lens the calibration already holds.
  void useFirst() { useLensDistortion(first_); }
  // Expected to throw for a lens that was never handed to this calibration, leaving the current
  // lens as it was.
  void useForeign(const LensDistortion* lens) { useLensDistortion(lens); }
  const LensDistortion* first_ = nullptr;
};

std::unique_ptr<Calibration> newPlain() { return std::make_unique<Calibration>(); }
// Returns a derived type, so a dynamic_cast can tell which factory the registry called.
std::unique_ptr<Calibration> newWendle() { return std::make_unique<WendleLike>(); }

class CalibrationRegistryTest : public ::testing::Test {
 protected:
  // The module load registers the device kinds; these tests start from an empty registry.
  void SetUp() override { withdrawAll(); }
  void TearDown() override { withdrawAll(); }
  // Registering a null factory withdraws a kind. The loop walks the enum by number, so it relies
  // on the kinds running from 0 to kCalibrationKindCount - 1 without gaps.
  static void withdrawAll() {
    for (int32_t kind = 0; kind < kCalibrationKindCount; ++kind) {
      Calibration::registerKind(static_cast<CalibrationKind>(kind), nullptr);
    }
  }
};

TEST_F(CalibrationRegistryTest, NamesAreMatchedWholeAndReported) {
  Calibration::registerKind(CalibrationKind::WendleMain, &newWendle);
  Calibration::registerKind(CalibrationKind::Tarvik2Q, &newPlain);
  Calibration::registerKind(CalibrationKind::Test, &newPlain);
  struct Case {
    const char* name;
    bool found;
    const char* line;  // null: nothing printed
  };
  // The near misses show that neither a different number nor a trailing space is tolerated. The
  // printed name may differ from the looked-up one, as with Tarvik2Q, and the Test kind is built
  // without printing anything.
  const Case cases[] = {
      {"wendle_1", false, "Device name wendle_1 not recognized"},
      {"wendle_21", true, "Using calibration: wendle_21"},
      {"wendle_0", true, "Using calibration: wendle_0"},
      {"wendle_21 ", false, "Device name wendle_21  not recognized"},
      {"Tarvik2Q", true, "Using calibration: Tarvik 2Q"},
      {"Test", true, nullptr},
      {nullptr, false, "No calibration used"},
      // Registered names whose kind is not built are not recognised either.
      {"loxley_0", false, "Device name loxley_0 not recognized"},
  };
  for (const Case& c : cases) {
    // A new capture for each name keeps the line count below about that name alone.
    LogCapture log;
    const std::unique_ptr<Calibration> calibration = Calibration::fromDeviceName(c.name);
    const char* shown = c.name != nullptr ? c.name : "(null)";
    EXPECT_EQ(calibration != nullptr, c.found) << shown;
    if (c.line == nullptr) {
      EXPECT_TRUE(log.lines().empty()) << shown;
    } else {
      ASSERT_EQ(log.lines().size(), 1u) << shown;
      EXPECT_NE(log.lines()[0].find(c.line), std::string::npos) << log.lines()[0];
    }
  }
  // The loop only shows that something was built; this shows that the name leads to the factory
  // registered for its kind.
  const auto wendle = Calibration::fromDeviceName("wendle_21");
  EXPECT_NE(dynamic_cast<WendleLike*>(wendle.get()), nullptr);
}

// A host's name can be any length; the message keeps it to a line.
TEST(CalibrationTest, UnrecognisedNamesArePrintedShortened) {
  // Exactly as many bytes as are printed uncut. The ellipsis comes on top of the limit, so a
  // shortened name can be longer than the limit itself.
  const std::string limit(Calibration::kPrintedDeviceNameBytes, 'a');
  const std::string ellipsis = "\u2026";
  struct Case {
    std::string name;
    std::string printed;
  };
  // With a limit of N bytes, N - 1 letters plus a two-byte character need N + 1, so the character
  // is dropped and N - 1 letters remain. With N - 2 letters the same character ends exactly at N
  // and stays, and only the z is cut.
  const Case cases[] = {
      {"", ""},
      {limit, limit},
      {limit + "b", limit + ellipsis},
      {limit + std::string(1 << 20, 'b'), limit + ellipsis},
      // A two-byte character across the limit goes whole, never in half.
      {limit.substr(1) + "\u00e9z", limit.substr(1) + ellipsis},
      {limit.substr(2) + "\u00e9z", limit.substr(2) + "\u00e9" + ellipsis},
      // A four-byte one whose last byte would be the first one cut.
      {limit.substr(3) + "\U0001F600z", limit.substr(3) + ellipsis},
  };
  for (const Case& c : cases) {
    // Prints the size on failure, not the name, since one of the names is over a million bytes
    // long.
    EXPECT_EQ(Calibration::shortenedDeviceName(c.name), c.printed) << c.name.size();
  }
  LogCapture log;
  // Runs the same shortening through the lookup itself. The comparison is with the whole list of
  // lines, so exactly one message with exactly this text may appear.
  EXPECT_EQ(Calibration::fromDeviceName((limit + std::string(1 << 20, 'b')).c_str()), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Device name " + limit + ellipsis + " not recognized"});
}

TEST(CalibrationTest, ValuesStartAbsentAndSettersMarkThemPresent) {
  Calibration calibration;
  EXPECT_FALSE(calibration.hasFocalLength());
  EXPECT_FALSE(calibration.hasReadoutTime());
  EXPECT_FALSE(calibration.hasGyroTimeOffset());
  EXPECT_FALSE(calibration.hasAccelerometerTimeOffset());
  EXPECT_FALSE(calibration.hasLensDistortion());
  EXPECT_FALSE(calibration.hasLookupTable());
  EXPECT_FALSE(calibration.hasExposureGainSchedule());
  EXPECT_FALSE(calibration.hasNoiseModel());
  EXPECT_FALSE(calibration.hasMaster());
  EXPECT_FALSE(calibration.hasHandshakeThreshold());

  // Only a gyroscope bias: still no accelerometer offset.
  calibration.setGyroBias({10.0f, 5.0f, 2.0f});
  EXPECT_TRUE(calibration.hasGyroBias());
  EXPECT_FALSE(calibration.hasAccelerometerTimeOffset());

  // Only the gyroscope offset: the accelerometer follows it until it has its own.
  calibration.setGyroTimeOffset(TimeSpan::fromMilliseconds(10.0));
  // Presence is true here although no accelerometer value was set: both the flag and the getter
  // fall back to the gyroscope offset. Setting an own value ends that and leaves the gyroscope
  // offset at 10 ms.
  EXPECT_TRUE(calibration.hasAccelerometerTimeOffset());
  EXPECT_EQ(calibration.accelerometerTimeOffset(), TimeSpan::fromMilliseconds(10.0));
  calibration.setAccelerometerTimeOffset(TimeSpan::fromMilliseconds(-3.0));
  EXPECT_EQ(calibration.accelerometerTimeOffset(), TimeSpan::fromMilliseconds(-3.0));
  EXPECT_EQ(calibration.gyroTimeOffset(), TimeSpan::fromMilliseconds(10.0));

  calibration.setExtraValue1(1);
  // Zero, like the false set below, is a real value. Presence must not be derived from the value
  // being nonzero.
  calibration.setExtraValue2(0);
  EXPECT_TRUE(calibration.hasExtraValue2());
  EXPECT_EQ(calibration.extraValue2(), 0);
  calibration.setLensPositionTransformPerWidth(false);
  EXPECT_TRUE(calibration.hasLensPositionTransformPerWidth());
  calibration.setNoiseModel(std::make_unique<NoiseModelN1>());
  // Both outputs start at zero, so the checks fail unless the model writes them. For an input of 4
  // the second one is 2.174 - 5.831 = -3.657.
  int32_t integer = 0;
  float value = 0.0f;
  calibration.noiseModel()->first(4.0f, &integer, &value);
  EXPECT_EQ(integer, 30);
  EXPECT_FLOAT_EQ(value, 1.087f * 2.0f - 5.831f);
  EXPECT_EQ(calibration.noiseModel()->factor(), 2.0f);
}

TEST(CalibrationTest, MasterAcceptsOnlyMainAndShort) {
  struct Case {
    const char* name;
    bool stored;
    const char* line;
  };
  // Refusals come in two wordings: "long" is known but unsupported, while other text, empty text
  // and null are invalid. None of them throws; the call logs one line and stores nothing.
  const Case cases[] = {
      {"long", false, "Unsupported master long"},
      {"medium", false, "Invalid master medium"},
      {"", false, "Invalid master "},
      {nullptr, false, "Invalid master (null)"},
      {"short", true, nullptr},
      {"main", true, nullptr},
  };
  for (const Case& c : cases) {
    Calibration calibration;
    LogCapture log;
    calibration.setMaster(c.name);
    EXPECT_EQ(calibration.hasMaster(), c.stored);
    if (c.stored) {
      EXPECT_EQ(calibration.master(), c.name);
      EXPECT_TRUE(log.lines().empty());
    } else {
      EXPECT_TRUE(calibration.master().empty());
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines()[0].find(c.line), std::string::npos) << log.lines()[0];
    }
  }
}

TEST(CalibrationTest, ReplacedTablesStayAliveWithTheCalibration) {
  WendleLike calibration;
  EXPECT_EQ(calibration.lensDistortion(), calibration.first_);
  calibration.setExposureGainSchedule(ExposureGainSchedule::forFlicker(100, 16000, 6000, 6000, 200, 3000, 50, 8000));
  // A plain pointer without ownership. Reading through it after the next call is valid only
  // because the calibration retains schedules it has replaced.
  const ExposureGainSchedule* replaced = calibration.exposureGainSchedule();
  calibration.setExposureGainSchedule(ExposureGainSchedule::forFlicker(100, 3200, 2000, 2500, 200, 2500, 50, 3200));
  EXPECT_NE(calibration.exposureGainSchedule(), replaced);
  // A consumer that kept the older schedule may still read it.
  EXPECT_EQ(replaced->maxGain(), 16000.0f);

  // Makes a third lens current, so that the switch back has to find one that was already replaced.
  calibration.setLensDistortion(LensDistortion::create(0.3f, 0.0f, 0.0f, 0.0f, false));
  calibration.useFirst();
  EXPECT_EQ(calibration.lensDistortion(), calibration.first_);
  // Has the same coefficients as the first lens, so the refusal shows that held lenses are
  // recognised by address and not by value.
  const auto foreign = LensDistortion::create(0.1f, 0.0f, 0.0f, 0.0f, true);
  EXPECT_THROW(calibration.useForeign(foreign.get()), Exception);
  EXPECT_EQ(calibration.lensDistortion(), calibration.first_);

  // Setting null is allowed and makes the lens absent again, unlike switching to an unknown one.
  calibration.setLensDistortion(nullptr);
  EXPECT_FALSE(calibration.hasLensDistortion());
}

// A 1920 x 1080 frame; the header starts at focal length 1500 px and no rolling shutter.
class ApplyToFrameTest : public ::testing::Test {
 protected:
  ApplyToFrameTest()
      : header_(Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(kStart), TimeSpan::zero(), 1500.0f,
                                                         TimeSpan::zero(), 1.0f, 1.0f, 1.0f))) {}
  // Ticks the timestamp moved by.
  int64_t shift() const { return static_cast<int64_t>(header_->getTimestamp().ticks() - kStart); }

  // The frame gets the same header the fixture holds, so changes made through the frame show in
  // header_.
  Frame frame(float width = 1920.0f, float height = 1080.0f) {
    return Frame::create(header_.get(), nullptr, width, height, FrameTransform::identity(), nullptr);
  }
  // The crop covers the whole array, which leaves the frame's aspect ratio as the only source of
  // cropping.
  void setSensor(int32_t width, int32_t height) {
    header_->setActiveArraySize({width, height});
    header_->setAppliedCropRegion(IntBox2D::createFromValues(0, 0, width, height));
  }

  static constexpr uint64_t kStart = 1000000000;
  Ref<FrameHeader> header_;
};

TEST_F(ApplyToFrameTest, WithoutReferenceOrSensorSizeTheScaleStaysOne) {
  Calibration calibration;
  // Focal lengths are stored as a fraction of the frame width: 0.75 * 1920 = 1440 px, replacing
  // the 1500 px the header had.
  calibration.setFocalLength(0.75f);
  calibration.setReadoutTime(TimeSpan::fromMilliseconds(28.0));
  const Frame result = calibration.applyToFrame(frame());
  EXPECT_EQ(result.getHeader(), header_.get());
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 1440.0f);
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(28.0));
  EXPECT_EQ(shift(), 0);
}

TEST_F(ApplyToFrameTest, SensorCropScalesTheValuesAndMovesTheTimestamp) {
  // A 4:3 sensor shown as 16:9 keeps 3/4 of its rows.
  setSensor(4000, 3000);
  Calibration calibration;
  calibration.setFocalLength(0.75f);
  calibration.setReadoutTime(TimeSpan::fromMilliseconds(28.0));
  calibration.applyToFrame(frame());
  EXPECT_FLOAT_EQ(header_->getFocalLength(), 1440.0f);
  // At 16:9 the 4000 columns need 2250 of the 3000 rows, so the vertical scale is 0.75 and 28 ms
  // become 21 ms. The timestamp moves by half the difference, (28 - 21) / 2 = 3.5 ms. The width is
  // uncropped, so the focal length is not rescaled.
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(21.0));
  EXPECT_EQ(shift(), TimeSpan::fromMilliseconds(3.5).ticks());
}

TEST_F(ApplyToFrameTest, ReferenceFocalLengthWinsOverTheSensorSize) {
  setSensor(4000, 3000);
  Calibration calibration;
  // Equals the header's 1500 px over the frame width, which makes the scale 1. Had the sensor size
  // been used, the readout would be 21 ms as in the test above.
  calibration.setReferenceFocalLength(1500.0f / 1920.0f);
  calibration.setReadoutTime(TimeSpan::fromMilliseconds(28.0));
  LogCapture log;
  calibration.applyToFrame(frame());
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(28.0));
  EXPECT_EQ(shift(), 0);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ApplyToFrameTest, ScaleAboveOneIsReportedAndUsed) {
  // The header's focal length is an input here: the reference gives 0.78125 * 1920 = 1500 px, and
  // 1500 / 1000 = 1.5 is the scale. The calibrated 1500 px divided by 1.5 is 1000 px again, the
  // readout grows from 20 to 30 ms, and the shift is (20 - 30) / 2 = -5 ms.
  header_->setFocalLength(1000.0f);
  Calibration calibration;
  calibration.setReferenceFocalLength(0.78125f);  // 1500 / 1920
  calibration.setFocalLength(0.78125f);
  calibration.setReadoutTime(TimeSpan::fromMilliseconds(20.0));
  LogCapture log;
  calibration.applyToFrame(frame());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("Calculated scale is 1.50, 1.50"), std::string::npos) << log.lines()[0];
  EXPECT_NEAR(header_->getFocalLength(), 1000.0f, 0.01f);
  EXPECT_NEAR(static_cast<double>(header_->getRollingShutterTime().ticks()),
              static_cast<double>(TimeSpan::fromMilliseconds(30.0).ticks()), 1.0);
  EXPECT_NEAR(static_cast<double>(shift()),
              static_cast<double>(TimeSpan::fromMilliseconds(-5.0).ticks()), 1.0);
}

TEST_F(ApplyToFrameTest, FrameWithoutWidthKeepsTheFullSensorScale) {
  Calibration calibration;
  calibration.setReferenceFocalLength(0.78125f);
  calibration.setReadoutTime(TimeSpan::fromMilliseconds(28.0));
  // Without a width the header's focal length cannot be turned into a fraction to compare with the
  // reference, so the scale has to stay 1 and the readout unchanged.
  calibration.applyToFrame(frame(0.0f, 0.0f));
  EXPECT_EQ(header_->getRollingShutterTime(), TimeSpan::fromMilliseconds(28.0));
  EXPECT_EQ(shift(), 0);
  // A frame without a header passes unchanged.
  const Frame bare = calibration.applyToFrame(Frame::empty());
  EXPECT_EQ(bare.getHeader(), nullptr);
}

}  // namespace
}  // namespace stelmar
