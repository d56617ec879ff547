#include "camera/DeviceCalibrations.h"

#include <iterator>
#include <utility>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "graph/FrameHeader.h"

namespace stelmar {
namespace {

// Brightness keys of the Tarvik 2Q tone table; its values rise linearly with the index.
constexpr float kTarvikKeys[] = {
    20.2625f, 22.6816f, 25.0776f, 27.4510f, 29.8017f, 32.1301f, 34.4364f, 36.7207f, 38.9833f, 41.2243f, 43.4440f, 45.6426f, 
    47.8203f, 49.9772f, 52.1135f, 54.2295f, 56.3253f, 58.4011f, 60.4571f, 62.4935f, 64.5104f, 66.5081f, 68.4867f, 70.4464f, 
    72.3874f, 74.3098f, 76.2138f, 78.0996f, 79.9673f, 81.8172f, 83.6493f, 85.4639f, 87.2611f, 89.0411f, 90.8040f, 92.5499f, 
    94.2792f, 95.9918f, 97.6880f, 99.3679f, 101.0316f, 102.6794f, 104.3112f, 105.9274f, 107.5281f, 109.1133f, 110.6833f, 112.2381f, 
    113.7779f, 115.3029f, 116.8132f, 118.3089f, 119.7901f, 121.2571f, 122.7098f, 124.1486f, 125.5734f, 126.9844f, 128.3818f, 129.7656f, 
    131.1360f, 132.4931f, 133.8371f, 135.1681f, 136.4861f, 137.7913f, 139.0839f, 140.3638f, 141.6314f, 142.8866f, 144.1295f, 145.3604f, 
    146.5793f, 147.7863f, 148.9815f, 150.1651f, 151.3371f, 152.4977f, 153.6469f, 154.7849f, 155.9117f, 157.0275f, 158.1324f, 159.2265f, 
    160.3098f, 161.3825f, 162.4447f, 163.4964f, 164.5378f, 165.5690f, 166.5900f, 167.6010f, 168.6020f, 169.5931f, 170.5745f, 171.5462f, 
    172.5083f, 173.4609f, 174.4040f, 175.3379f, 176.2625f, 177.1779f, 178.0842f, 178.9816f, 179.8700f, 180.7497f, 181.6206f, 182.4828f, 
    183.3364f, 184.1816f, 185.0183f, 185.8466f, 186.6667f, 187.4787f, 188.2824f, 189.0782f, 189.8660f, 190.6458f, 191.4179f, 192.1822f, 
    192.9389f, 193.6879f, 194.4294f, 195.1635f, 195.8901f, 196.6094f, 197.3215f, 198.0263f, 198.7241f, 199.4147f, 200.0984f, 200.7752f, 
    201.4451f, 202.1081f, 202.7645f, 203.4142f, 204.0572f, 204.6937f, 205.3237f, 205.9473f, 206.5645f, 207.1754f, 207.7800f, 208.3784f, 
    208.9707f, 209.5569f, 210.1371f, 210.7113f, 211.2796f, 211.8421f, 212.3987f, 212.9496f, 213.4948f, 214.0343f, 214.5682f, 215.0966f, 
    215.6195f, 216.1369f, 216.6490f, 217.1557f, 217.6572f, 218.1534f, 218.6444f, 219.1302f, 219.6110f, 220.0867f, 220.5574f, 221.0231f, 
    221.4840f, 221.9399f, 222.3911f, 222.8375f, 223.2791f, 223.7161f, 224.1484f, 224.5761f, 224.9992f, 225.4179f, 225.8320f, 226.2417f, 
    226.6471f, 227.0481f, 227.4447f, 227.8371f, 228.2253f, 228.6093f, 228.9891f, 229.3648f, 229.7364f, 230.1081f, 230.4797f, 230.8513f, 
    231.2230f, 231.5946f, 231.9662f, 232.3379f, 232.7095f, 233.0811f, 233.4528f, 233.8244f, 234.1960f, 234.5677f, 234.9393f, 235.3109f, 
    235.6826f, 236.0542f, 236.4258f, 236.7975f, 237.1691f, 237.5407f, 237.9124f, 238.2840f, 238.6556f, 239.0272f, 239.3989f, 239.7705f, 
    240.1421f, 240.5138f, 240.8854f, 241.2570f, 241.6287f, 242.0003f, 242.3719f, 242.7436f, 243.1152f, 243.4868f, 243.8585f, 244.2301f, 
    244.6017f, 244.9734f, 245.3450f, 245.7166f, 246.0883f, 246.4599f, 246.8315f, 247.2031f, 247.5748f, 247.9464f, 248.3180f, 248.6897f, 
    249.0613f, 249.4329f, 249.8046f, 250.1762f, 250.5478f, 250.9195f, 251.2911f, 251.6627f, 252.0344f, 252.4060f, 252.7776f, 253.1493f, 
};
constexpr float kTarvikValueStart = 0.0020537f;
constexpr float kTarvikValueStep = 0.000684573f;

std::unique_ptr<LookupTable> tarvikTable() {
  std::vector<float> keys(std::begin(kTarvikKeys), std::end(kTarvikKeys));
  std::vector<float> values(keys.size());
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<float>(static_cast<double>(kTarvikValueStart) +
                                   static_cast<double>(kTarvikValueStep) * static_cast<double>(i));
  }
  return std::make_unique<LookupTable>(std::move(keys), std::move(values));
}

std::unique_ptr<ExposureGainSchedule> wendleSchedule() {
  return ExposureGainSchedule::forFlicker(100, 25600, 8000, 8000, 200, 4000, 50, 8000);
}

std::unique_ptr<ExposureGainSchedule> orrinSchedule() {
  return ExposureGainSchedule::forFlicker(100, 16000, 6000, 6000, 200, 3000, 50, 8000);
}

constexpr CameraModeValues kWendleRows[] = {
    {0, 1, 33.05, -0.23485, 0.747348f},
    {0, 2, 43.0146667, -5.2227333, 0.747647f},
    {21, 0, 31.6429333, 0.6460333, 0.491242f},
    {21, 1, 43.5966667, -3.9913833, 0.489154f},
};

constexpr CameraModeValues kOrrinRows[] = {
    {0, 1, 32.9921341, 1.0813832, 0.7442f},
    {21, 0, 31.7205334, 1.4762332, 0.4398f},
    {21, 1, 31.9314671, -2.5255334, 0.4438f},
};

template <typename T>
std::unique_ptr<Calibration> make() {
  return std::make_unique<T>();
}

}  // namespace

Frame CameraModeCalibration::applyToFrame(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  if (header == nullptr) return Calibration::applyToFrame(frame);
  const int32_t cameraId = header->getCameraId();
  const int32_t sensorModeIndex = header->getSensorModeIndex();
  if (cameraId == 0 && lens0_ != nullptr) useLensDistortion(lens0_);
  if (cameraId == 21 && lens21_ != nullptr) useLensDistortion(lens21_);
  const CameraModeValues* row = nullptr;
  for (size_t i = 0; i < rowCount_ && row == nullptr; ++i) {
    if (rows_[i].cameraId == cameraId && rows_[i].sensorModeIndex == sensorModeIndex) row = &rows_[i];
  }
  if (row == nullptr) {
    Debug::print(format("No calibration for camera id %d and sensor mode index %d", cameraId, sensorModeIndex), 4);
  } else {
    setReadoutTime(TimeSpan::fromMilliseconds(row->readoutTimeMs));
    setGyroTimeOffset(TimeSpan::fromMilliseconds(row->gyroTimeOffsetMs));
    setFocalLength(row->focalLength);
  }
  return Calibration::applyToFrame(frame);
}

Tarvik2QCalibration::Tarvik2QCalibration() {
  setLookupTable(tarvikTable());
  setExposureGainSchedule(ExposureGainSchedule::forFlickerUncapped(60, 4000, 1500, 3000, 200, 1500, 50));
  setMaster("main");
  setNoiseModel(std::make_unique<NoiseModelN1>());
  setExtraValue1(1);
  setExtraValue2(0);
}

WendleMainCalibration::WendleMainCalibration() : CameraModeCalibration(kWendleRows, std::size(kWendleRows)) {
  auto lens0 = LensDistortion::create(0.105194f, -0.369199f, 0.363215f, 0.0f, true);
  auto lens21 = LensDistortion::create(0.0171109f, -0.0622087f, 0.0074226f, 0.0f, true);
  lens0_ = lens0.get();
  lens21_ = lens21.get();
  setLensDistortion(std::move(lens21));
  setLensDistortion(std::move(lens0));
  setExposureGainSchedule(wendleSchedule());
}

WendleAeblurACalibration::WendleAeblurACalibration() { setExposureGainSchedule(wendleSchedule()); }

WendleAeblurBCalibration::WendleAeblurBCalibration() {
  setExposureGainSchedule(ExposureGainSchedule::forFlicker(100, 12800, 4000, 4000, 200, 2000, 50, 8000));
}

OrrinMainCalibration::OrrinMainCalibration() : CameraModeCalibration(kOrrinRows, std::size(kOrrinRows)) {
  auto lens0 = LensDistortion::create(0.11193f, -0.23436f, 0.1436f, 0.0f, true);
  auto lens21 = LensDistortion::create(0.0f, 0.0f, 0.0f, 0.27f, true);
  lens0_ = lens0.get();
  lens21_ = lens21.get();
  setLensDistortion(std::move(lens0));
  setLensDistortion(std::move(lens21));
  // Until a frame names its camera the lens is a neutral one.
  setLensDistortion(LensDistortion::create(0.0f, 0.0f, 0.0f, 0.0f, true));
  setExposureGainSchedule(orrinSchedule());
}

OrrinAeblurCalibration::OrrinAeblurCalibration() {
  setExposureGainSchedule(orrinSchedule());
  setMaster("main");
}

LoxleyCalibration::LoxleyCalibration() { setFocalLength(0.75f); }

QuenbyCalibration::QuenbyCalibration() { setFocalLength(0.75f); }

BellorTamskCalibration::BellorTamskCalibration() {
  setFocalLength(0.7463f);
  setReadoutTime(TimeSpan::fromMilliseconds(32.63));
  setExposureGainSchedule(orrinSchedule());
}

Frame BellorTamskCalibration::applyToFrame(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  if (header != nullptr && header->getCameraId() == 21) {
    setFocalLength(0.451352f);
    setReadoutTime(TimeSpan::fromMilliseconds(32.2529));
    if (lens21_ == nullptr) {
      auto lens = LensDistortion::create(-0.0506749f, 0.0597963f, -0.0324418f, 0.0f, false);
      lens21_ = lens.get();
      setLensDistortion(std::move(lens));
      auto schedule = ExposureGainSchedule::forFlicker(100, 3200, 2000, 2500, 200, 2500, 50, 3200);
      schedule21_ = schedule.get();
      setExposureGainSchedule(std::move(schedule));
    } else {
      useLensDistortion(lens21_);
      useExposureGainSchedule(schedule21_);
    }
  }
  return Calibration::applyToFrame(frame);
}

TestCalibration::TestCalibration() {
  setFocalLength(0.78125f);
  setReferenceFocalLength(focalLength());
  setReadoutTime(TimeSpan::fromMilliseconds(28.0));
  setGyroTimeOffset(TimeSpan::fromMilliseconds(10.0));
  setGyroBias({10.0f, 5.0f, 2.0f});
  setLookupTable(std::make_unique<LookupTable>(std::vector<float>{20.0f, 250.0f}, std::vector<float>{0.002f, 0.2f}));
}

Frame TestCalibration::applyToFrame(Frame frame) {
  FrameHeader* header = frame.getHeader();
  if (header != nullptr) {
    header->setTimestamp(header->getTimestamp() + (TimeSpan::fromMilliseconds(10.0) - gyroTimeOffset()));
  }
  return Calibration::applyToFrame(frame);
}

void registerDeviceCalibrations() {
  Calibration::registerKind(CalibrationKind::Tarvik2Q, &make<Tarvik2QCalibration>);
  Calibration::registerKind(CalibrationKind::WendleMain, &make<WendleMainCalibration>);
  Calibration::registerKind(CalibrationKind::WendleAeblurA, &make<WendleAeblurACalibration>);
  Calibration::registerKind(CalibrationKind::WendleAeblurB, &make<WendleAeblurBCalibration>);
  Calibration::registerKind(CalibrationKind::OrrinMain, &make<OrrinMainCalibration>);
  Calibration::registerKind(CalibrationKind::OrrinAeblurA, &make<OrrinAeblurCalibration>);
  Calibration::registerKind(CalibrationKind::OrrinAeblurB, &make<OrrinAeblurCalibration>);
  Calibration::registerKind(CalibrationKind::OrrinAeblurC, &make<OrrinAeblurCalibration>);
  Calibration::registerKind(CalibrationKind::Loxley, &make<LoxleyCalibration>);
  Calibration::registerKind(CalibrationKind::Quenby, &make<QuenbyCalibration>);
  Calibration::registerKind(CalibrationKind::BellorTamsk, &make<BellorTamskCalibration>);
  Calibration::registerKind(CalibrationKind::Test, &make<TestCalibration>);
}

Module& deviceCalibrationsModule() {
  static Module module("device calibrations", {&calibrationModule}, [] { registerDeviceCalibrations(); });
  return module;
}

}  // namespace stelmar
