// The recordings of the sensor-logging context on a device that has no room left: the
// files are created, their lines do not fit, and the host hears so with the reason, as
// a warning, while the session goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ContextSupport.h"
#include "HostLog.h"
#include "TempDir.h"
#include "stelmar.h"

namespace {

// Before its first start the context records under the name "SensorLogger", so the
// test knows the file's name in advance and can put /dev/full behind it.
TEST(SensorLoggingFilesCTest, AWriteToAFullDeviceIsAWarningWithItsReason) {
  stelmar::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string directory = "data/media/0/DCIM/Camera/";
  std::filesystem::create_directories(directory);
  ASSERT_EQ(::symlink("/dev/full", (directory + "SensorLogger.header").c_str()), 0);

  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  stelmar_settings_set_sensor_logger_enabled(settings, 1);
  stelmar_context* context = stelmar_context_new(settings);
  context_c_test::HostFrame frame(64, 48);
  stelmar_result_free(stelmar_context_process(context, context_c_test::inputOf(frame, 1)));
  {
    c_api_test::HostLog log(2);
    stelmar_context_stop(context);
    EXPECT_TRUE(log.contains("Couldn't write file: " + directory + "SensorLogger.header: No space left on device"))
        << ::testing::PrintToString(log.lines());
    // The file was created: saying so would send the host looking for a missing folder.
    EXPECT_FALSE(log.contains("Couldn't create file"));
  }
  {
    // Nothing at the error level: the context is not broken and goes on.
    c_api_test::HostLog errors(5);
    stelmar_result_free(stelmar_context_process(context, context_c_test::inputOf(frame, 2)));
    stelmar_context_stop(context);
    EXPECT_TRUE(errors.lines().empty()) << ::testing::PrintToString(errors.lines());
  }
  stelmar_context_free(context);
  std::filesystem::current_path(previous);
}

}  // namespace
