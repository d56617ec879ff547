// A device name the library has no calibration for, as long as a host may make it.
#include <gtest/gtest.h>

#include <string>

#include "HostLog.h"
#include "stelmar.h"

namespace {

TEST(DeviceNameCTest, AnUnknownNameOfAMegabyteIsWarnedAboutInOneShortLine) {
  const std::string name = "no_such_phone_" + std::string(1 << 20, 'x');
  c_api_test::HostLog log(4);
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  stelmar_settings_set_device_name(settings, name.c_str());
  // The settings keep the whole name; only the message is cut.
  EXPECT_EQ(std::string(stelmar_settings_get_device_name(settings)), name);
  stelmar_context_free(stelmar_context_new(settings));
  bool warned = false;
  for (const std::string& line : log.lines()) {
    if (line.rfind("Device name ", 0) != 0) continue;
    warned = true;
    EXPECT_EQ(line, "Device name " + name.substr(0, 64) + "\u2026 not recognized");
  }
  EXPECT_TRUE(warned);
}

}  // namespace
