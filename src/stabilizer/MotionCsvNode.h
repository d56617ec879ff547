#pragma once

#include <memory>

#include "graph/Node.h"
#include "stabilizer/MotionCsvWriter.h"

namespace stelmar {

class GeneralSettings;

// Logs the sensor camera model of every frame to "estimatedMotion.csv" in the current
// directory and passes the frame on unchanged. A flush of the graph closes the file;
// releasing the node closes it too.
class MotionCsvNode : public FilterNode {
 public:
  static constexpr const char* kFileName = "estimatedMotion.csv";

  // A node only when the settings' CSV switch is 1; raises when the file cannot be
  // created.
  static std::unique_ptr<MotionCsvNode> create(const GeneralSettings& settings);
  // The same on a file of the caller's choice.
  static std::unique_ptr<MotionCsvNode> create(const GeneralSettings& settings, const std::string& path);

  Frame apply(Frame frame) override;
  void flush() override { close(); }
  void close() { writer_->close(); }
  const GeneralSettings& settings() const { return *settings_; }

 private:
  MotionCsvNode(std::unique_ptr<MotionCsvWriter> writer, const GeneralSettings& settings)
      : writer_(std::move(writer)), settings_(&settings) {}

  std::unique_ptr<MotionCsvWriter> writer_;
  const GeneralSettings* settings_;
};

}  // namespace stelmar
