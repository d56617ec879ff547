// The ASCII-art reader of monochrome rasters, and the writer over what it read.
#include <string_view>

#include "FuzzSupport.h"
#include "base/Exception.h"
#include "draw/RasterMonochrome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stelmar::fuzz::setUp();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    stelmar::Ref<stelmar::RasterMonochrome> raster = stelmar::RasterMonochrome::fromAsciiArt(text);
    if (raster) raster->toAsciiArt(" .:-=+*#%@");
  } catch (const stelmar::Exception&) {
    // Art that describes no image is raised with a message: the documented answer.
  }
  return 0;
}
