// The tracker command script: read from a file, then replayed over a few inputs.
#include "FuzzSupport.h"
#include "context/CommandScript.h"
#include "context/InputHandle.h"
#include "draw/RasterMonochrome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stelmar::fuzz::setUp();
  const std::string path = stelmar::fuzz::writeScratch(data, size, ".commands");
  auto script = stelmar::CommandScript::create(path);
  if (script == nullptr) return 0;
  stelmar::Ref<stelmar::RasterMonochrome> image = stelmar::RasterMonochrome::create(4, 4);
  for (int i = 0; i < 8; ++i) {
    std::unique_ptr<stelmar::InputHandle> input = stelmar::InputHandle::fromImage(image.get());
    script->advance(*input);
  }
  return 0;
}
