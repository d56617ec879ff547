/*
 * Turns one frame's camera model and header into a line of comma-separated text and appends it to
 * a log file. Opening writes the column names before a writer exists, so rows can only follow
 * them. A row is joined from the frame size, the header cells and the camera cells, whose order
 * has to match the column names. The file handle doubles as the open state: once closing has
 * emptied it, later rows and closes do nothing.
 */
#include "stabilizer/MotionCsvWriter.h"

#include "base/Format.h"
#include "base/TextFile.h"
#include "camera/CameraWarp.h"
#include "graph/FrameHeader.h"

namespace stelmar {

MotionCsvWriter::MotionCsvWriter(std::unique_ptr<TextFileWriter> file) : file_(std::move(file)) {}

// Defined here because the header only forward-declares TextFileWriter, and unique_ptr needs the
// complete type to delete it.
MotionCsvWriter::~MotionCsvWriter() = default;

std::unique_ptr<MotionCsvWriter> MotionCsvWriter::open(const std::string& path) {
  auto file = std::make_unique<TextFileWriter>(path);
  file->write(columnNames());
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<MotionCsvWriter>(new MotionCsvWriter(std::move(file)));
}

const char* MotionCsvWriter::columnNames() {
  return "width,height,"
         "timestamp,lifetime,rollingShutterTime,focalLength,exposureTime"
         ","
         "translationX,translationY,translationZ,rotationQuaternionW,rotationQuaternionX,rotationQuaternionY,"
         "rotationQuaternionZ,scaling"
         "\n";
}

std::string MotionCsvWriter::headerCells(const FrameHeader& header) {
  // The lifetime column is kept for readers of older logs; it is always 0.
  return format("%llu,0,%lld,%.2f,%lld", static_cast<unsigned long long>(header.getTimestamp().ticks()),
                static_cast<long long>(header.getRollingShutterTime().ticks()),
                static_cast<double>(header.getFocalLength()),
                static_cast<long long>(header.getExposureTime().ticks()));
}

std::string MotionCsvWriter::cameraWarpCells(const CameraWarp& warp) {
  const FloatVector3D t = warp.getTranslation();
  const Quaternion r = warp.getRotation();
  return format("%.10f,%.10f,%.10f,%.10f,%.10f,%.10f,%.10f,%.10f", static_cast<double>(t.x),
                static_cast<double>(t.y), static_cast<double>(t.z), static_cast<double>(r.w),
                static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.z),
                static_cast<double>(warp.getScaling()));
}

void MotionCsvWriter::writeRow(const CameraWarp& warp, const FrameHeader& header, FloatVector2D frameSize) {
  if (file_ == nullptr) return;
  file_->write(format("%.2f,%.2f,", static_cast<double>(frameSize.x), static_cast<double>(frameSize.y)) +
               headerCells(header) + "," + cameraWarpCells(warp) + "\n");
}

void MotionCsvWriter::close() {
  if (file_ == nullptr) return;
  // Emptying the member first means the writer already counts as closed if close() raises, and a
  // second call finds nothing to do.
  std::unique_ptr<TextFileWriter> file = std::move(file_);
  file->close();
}

}  // namespace stelmar
