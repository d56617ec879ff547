// The ".header" frame log: the input as the log file, read back header by header and
// written again, so every value a line can hold also passes through the writer.
#include "FuzzSupport.h"
#include "graph/FrameHeader.h"
#include "pipeline/FrameHeaderLog.h"
#include "pipeline/FrameHeaderLogReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace stelmar;
  fuzz::setUp();
  const std::string prefix = fuzz::writeScratch(nullptr, 0, ".log");
  fuzz::writeScratch(data, size, ".log.header");
  auto reader = FrameHeaderLogReader::open(prefix);
  if (reader == nullptr) return 0;
  FrameHeaderLog log;
  while (Ref<FrameHeader> header = reader->next()) log.add(*header);
  log.save(prefix + ".again");
  return 0;
}
