// The CSV reader over arbitrary bytes, with each separator the library uses.
#include <cstdio>
#include <memory>

#include "FuzzSupport.h"
#include "base/Csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stelmar::fuzz::setUp();
  if (size == 0) return 0;
  // The first byte only picks the options and the rest is the CSV text: bit 0 chooses the
  // separator, bit 1 the skipped first row, so 3 means ';' with skipping.
  const char separator = data[0] % 2 == 0 ? ',' : ';';
  const bool skipFirst = (data[0] & 2) != 0;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data + 1), size - 1 > 0 ? size - 1 : 1, "rb");
  if (file == nullptr) return 0;
  auto reader = stelmar::CsvReader::create(file, separator, skipFirst);
  if (reader == nullptr) return 0;
  size_t fields = 0;
  // The row cap bounds the time one input can take.
  for (int rows = 0; rows < 100000; ++rows) {
    std::unique_ptr<stelmar::CsvRow> row = reader->next();
    if (row == nullptr) break;
    for (int32_t i = 0; i < row->count(); ++i) fields += row->get(i).size();
  }
  (void)fields;
  return 0;
}
