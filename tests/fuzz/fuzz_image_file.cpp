// Image file loading: the bytes as a file, decoded with each channel count a caller asks.
#include "FuzzSupport.h"
#include "base/Exception.h"
#include "draw/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stelmar::fuzz::setUp();
  if (size == 0) return 0;
  const std::string path = stelmar::fuzz::writeScratch(data + 1, size - 1, ".image");
  try {
    stelmar::LoadedImage image = stelmar::loadImageFile(path, data[0] % 5);
    (void)image;
  } catch (const stelmar::Exception&) {
    // A file that is no image is reported and raised: the documented answer.
  }
  return 0;
}
