/*
 * Formats capture headers as text lines, holds them in memory and writes them out in one go on
 * save.
 */
#include "pipeline/FrameHeaderLog.h"

#include <memory>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/TextFile.h"
#include "graph/FrameHeader.h"

namespace stelmar {

FrameHeaderLog::FrameHeaderLog() = default;
FrameHeaderLog::~FrameHeaderLog() = default;

std::string FrameHeaderLog::formatLine(const FrameHeader& header) {
  // The reader finds fields by position, so their order and the constant second one must stay. %8f
  // prints six decimals, so a finite value already fills the width (1.0 gives 1.000000) and no
  // padding adds a space.
  return format("%llu %.2f %lld %8f %lld %8f %.4f %.4f\n",
                static_cast<unsigned long long>(header.getTimestamp().ticks()), 0.0,
                static_cast<long long>(header.getRollingShutterTime().ticks()),
                static_cast<double>(header.getFocalLength()),
                static_cast<long long>(header.getExposureTime().ticks()), static_cast<double>(header.getZoom()),
                static_cast<double>(header.getObjectDistance()), static_cast<double>(header.getFocusDistance()));
}

void FrameHeaderLog::add(const FrameHeader& header) { lines_.push_back(formatLine(header)); }

bool FrameHeaderLog::save(const std::string& prefix) {
  const std::string name = prefix + ".header";
  std::vector<std::string> lines;
  // Emptying the pending list before the file is opened makes the early return below forget the
  // lines too.
  lines.swap(lines_);
  std::unique_ptr<TextFileWriter> writer;
  try {
    writer = std::make_unique<TextFileWriter>(name);
  } catch (const Exception&) {
    // The file layer raises only for the file itself here. Only the header lines are
    // lost.
    Debug::print("Couldn't create file: " + name, 1);
    return false;
  }
  return writer->writeLinesAndClose(lines);
}

}  // namespace stelmar
