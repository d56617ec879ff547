/*
 * Records a take instead of rendering through the graph. start names the recording and resets the
 * counter; process logs each frame header, copies the image to the render target if there is one,
 * numbers the early frames and pushes the frame; stop writes the sensor data and the frame log
 * under one common prefix. The worker serves only the copies that need scaling, and the rest of
 * process runs on the calling thread.
 */
#include "context/SensorLoggerContext.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/Promise.h"
#include "camera/CameraWarp.h"
#include "context/ImageContexts.h"
#include "context/InputHandle.h"
#include "context/Result.h"
#include "draw/DrawState.h"
#include "draw/FontAtlas.h"
#include "draw/GraphicBuffer.h"
#include "draw/Image.h"
#include "draw/ImageContext.h"
#include "draw/RasterImage.h"
#include "draw/RasterMonochrome.h"
#include "gpu/GpuImage.h"
#include "graph/FrameHeader.h"
#include "settings/MotionSensorSettings.h"
#include "settings/Settings.h"

namespace stelmar {
namespace {

// The frame counter marks the start of a take, where a recording is matched by eye.
constexpr int32_t kCountedFrames = 60;
// The lock usage of a CPU read that makes the host's buffer coherent for this frame.
constexpr int32_t kCpuReadUsage = 0x40;

}  // namespace

SensorLoggerContext::SensorLoggerContext(std::unique_ptr<Settings> settings) : StelmarContext(std::move(settings)) {}

SensorLoggerContext::~SensorLoggerContext() = default;

std::unique_ptr<SensorLoggerContext> SensorLoggerContext::create(std::unique_ptr<Settings> settings) {
  std::unique_ptr<SensorLoggerContext> context(new SensorLoggerContext(std::move(settings)));
  context->initialise();
  return context;
}

// The settings are changed first because buildGraph receives them, and the worker's image context
// factory is chosen from their render plan.
void SensorLoggerContext::initialise() {
  Settings& s = settings();
  s.getLumaMappingSettings().setMode(0);
  s.getStabilizerSettings().setOverlay(1);
  InfoOverlaySettings& info = s.getInfoOverlaySettings();
  info.getOptions().enabled = 1;
  info.setFirstEnabled(0);
  info.setSecondEnabled(0);
  s.getMotionSensorSettings().enableLogging();
  fontAtlas_ = RasterMonochrome::fromAsciiArt(loggerAtlasText());
  worker_ = GpuWorker::create(ImageContexts::factoryFor(s.getRenderPlan()), nullptr);
  // The graph only polls sensors; it needs no image context.
  init(buildGraph(s, nullptr), true);
}

void SensorLoggerContext::setRecordingDirectory(std::string directory) {
  // The recording name is appended by plain concatenation, so "rec" becomes "rec/". An empty
  // directory stays empty; a lone slash would point at the file system root.
  if (!directory.empty() && directory.back() != '/') directory += '/';
  recordingDirectory_ = std::move(directory);
}

// Tuesday 5 March 2024, 09:07:03 gives "Tue_Mar__5_090703_2024": colons are dropped and each space
// becomes an underscore, two of them before a one-digit day because of the width of 3.
std::string SensorLoggerContext::recordingNameFor(const std::tm& localTime) {
  // asctime's own form, written out: asctime_r overflows its 26 bytes for a year past
  // 9999, and strftime's names follow the host's locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A weekday or month outside its table falls back to the first entry, which keeps the array
  // reads in bounds.
  const int day = localTime.tm_wday >= 0 && localTime.tm_wday < 7 ? localTime.tm_wday : 0;
  const int month = localTime.tm_mon >= 0 && localTime.tm_mon < 12 ? localTime.tm_mon : 0;
  // The year is widened before 1900 is added, so a very large tm_year cannot overflow an int.
  const std::string text = format("%s %s%3d %.2d:%.2d:%.2d %lld", kDays[day], kMonths[month], localTime.tm_mday,
                                  localTime.tm_hour, localTime.tm_min, localTime.tm_sec,
                                  static_cast<long long>(localTime.tm_year) + 1900);
  std::string name;
  for (char c : text) {
    if (c == ':') continue;
    name += c == ' ' ? '_' : c;
  }
  return name;
}

void SensorLoggerContext::start() {
  StelmarContext::start();
  frameCounter_ = 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If the local time cannot be obtained, the previous recording name stays in place.
  if (localtime_r(&now, &local) != nullptr) recordingName_ = recordingNameFor(local);
  GraphHost::flush();
}

void SensorLoggerContext::drawFrameCounter(Image* image, int32_t number, Image* atlas) {
  image->write(std::to_string(number), atlas, IntPoint2D{16, 16}, BlendMode::None);
}

// Handles a target whose size differs from the content: the worker draws the cropped content into
// a GPU image of the target's size, then reads that back into the target's CPU raster. The caller
// blocks until the job ends, so the captured raw pointers stay valid while process holds the
// input.
void SensorLoggerContext::annotateFrame(Image* content, Image* target) {
  worker_->runAndWaitChecked([this, content, target] {
    ImageContext* imageContext = worker_->imageContext();
    if (imageContext == nullptr) return;  // a render mode without context renders nothing
    Ref<Image> source = imageContext->createImage(content);
    Ref<Image> destination = imageContext->createYuv420Semiplanar(target->size());
    const FloatBox2D crop = aspectRatioCropBox(content->size(), target->size());
    DrawState::create(destination.get()).setInputImage(source.get()).setInterpolate(false).setSource(crop).draw();
    auto* gpu = dynamic_cast<GpuContext*>(imageContext);
    auto* gpuDestination = dynamic_cast<GpuImage*>(destination.get());
    auto* raster = dynamic_cast<RasterImage*>(target);
    if (gpu == nullptr || gpuDestination == nullptr) {
      Debug::error("Crop for CpuContext not implemented");
    }
    if (raster == nullptr) {
      Debug::error("SensorLoggerContext::annotateFrame: the render target is no CPU raster to read back into");
    }
    std::unique_ptr<Promise> readBack = gpu->toRasterInto(gpuDestination, raster);
    // The read-back must finish inside the job: the GPU images are released when it ends, and
    // process may draw the counter on the target right afterwards.
    if (readBack != nullptr) readBack->wait();
  });
}

Ref<Result> SensorLoggerContext::process(std::unique_ptr<InputHandle> input) {
  Image* target = input->getRenderTarget();
  // Copied out now because the input is freed before the result is made.
  void* userData = input->getUserData();
  const Frame frame = input->getFrame();
  if (const FrameHeader* header = frame.getHeader()) frameLog_.add(*header);
  Image* content = frame.getContent();
  if (auto* buffered = dynamic_cast<GraphicBufferImage*>(content)) {
    if (GraphicBuffer* buffer = buffered->graphicBuffer()) {
      // Nothing is read between lock and unlock; the pair is there for the effect of the lock
      // itself, ahead of the drawing below.
      buffer->lock(kCpuReadUsage);
      buffer->unlock();
    }
  }
  // Without a render target the counter is drawn straight into the input image.
  Image* annotated = content;
  if (target != nullptr && content != nullptr) {
    if (target->size() == content->size()) {
      DrawState::create(target).setInterpolate(false).setInputImage(content).draw();
    } else {
      annotateFrame(content, target);
    }
    annotated = target;
  }
  // Numbers 0 to 59 are drawn; start sets the counter back to 0, so a new take is numbered again.
  if (frameCounter_ < kCountedFrames && annotated != nullptr) {
    drawFrameCounter(annotated, frameCounter_, fontAtlas_.get());
  }
  ++frameCounter_;
  push(frame);
  input.reset();
  Ref<Result> result = Result::createPlaceholder(0);
  result->setUserData(userData);
  return result;
}

// Does the same work as process before returning; only the way the result is handed over differs.
void SensorLoggerContext::send(std::unique_ptr<InputHandle> input) { deliverResult(process(std::move(input)), true); }

void SensorLoggerContext::stop() {
  StelmarContext::stop();
  std::error_code failed;
  // The error_code overload reports a failure instead of throwing, and a directory that already
  // exists is no failure. With no directory set, the code stays clear and the files get a relative
  // name.
  if (!recordingDirectory_.empty()) std::filesystem::create_directories(recordingDirectory_, failed);
  if (failed) {
    // Reported like the files it would hold; each writer then reports its own file and
    // the session goes on.
    Debug::print(format("Couldn't create file: %s", recordingDirectory_.c_str()), 4);
  }
  // Shared by the sensors and the frame log, for example "rec/Tue_Mar__5_090703_2024", so the
  // files of one take can be matched by name.
  const std::string prefix = recordingDirectory_ + recordingName_;
  for (MotionSensor* sensor : settings().getMotionSensorSettings().getSensors()) sensor->save(prefix);
  frameLog_.save(prefix);
}

}  // namespace stelmar
