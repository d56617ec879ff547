/*
 * Turns the rows of a comma-separated file into rotations and translations held in two parallel
 * vectors, adjusts them, and joins them into a list of transforms with scale 1. Rows are read to
 * the end before the count limit applies, so skipped rows do not use it up. Rebasing on the first
 * row comes before the inversion.
 */
#include "stabilizer/TransformCsv.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "base/Csv.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "geometry/Point3D.h"
#include "geometry/Quaternion.h"

namespace stelmar {
namespace {

// Field 0 is not parsed, so a row yields seven numbers; fields past the eighth are ignored.
constexpr int32_t kFieldsPerRow = 8;

bool parseNumber(const std::string& text, float& value) {
  const char* end = text.data() + text.size();
  const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
  // The whole field must be the number: from_chars stops at the x of 1.5x and takes no leading
  // space, so both are rejected.
  return !text.empty() && parsed.ec == std::errc() && parsed.ptr == end;
}

}  // namespace

std::unique_ptr<FloatSimilarityTransform3DVectorList> readTransformCsv(const std::string& path,
                                                                       int64_t maximumCount,
                                                                       bool relativeToFirst, bool invert) {
  std::unique_ptr<CsvReader> reader = CsvReader::open(path, ',', true);
  if (reader == nullptr) return nullptr;

  std::vector<Quaternion> rotations;
  std::vector<FloatVector3D> translations;
  // The header line is line 1.
  int64_t line = 1;
  while (reader->hasNext()) {
    std::unique_ptr<CsvRow> row = reader->next();
    ++line;
    if (row == nullptr) break;
    if (row->count() < kFieldsPerRow) {
      Debug::print(format("readTransformCsv: line %lld of %s has %d fields, fewer than the %d of a transform; "
                          "skipped",
                          static_cast<long long>(line), path.c_str(), row->count(), kFieldsPerRow),
                   4);
      continue;
    }
    float v[kFieldsPerRow - 1] = {};
    bool numbers = true;
    for (int32_t i = 1; i < kFieldsPerRow && numbers; ++i) numbers = parseNumber(row->get(i), v[i - 1]);
    if (!numbers) {
      Debug::print(format("readTransformCsv: line %lld of %s holds a field that is not a number; skipped",
                          static_cast<long long>(line), path.c_str()),
                   4);
      continue;
    }
    Quaternion rotation = Quaternion::create(v[0], v[1], v[2], v[3]);
    // Its inverse would divide by zero.
    if (Quaternion::squaredNorm(rotation) == 0.0f) rotation = Quaternion::identity();
    rotations.push_back(rotation);
    translations.push_back(FloatVector3D::create(v[4], v[5], v[6]));
  }

  const int64_t rows = static_cast<int64_t>(rotations.size());
  // A negative limit gives an empty list; with 40 usable rows, a limit of 100 keeps 40.
  const size_t n = static_cast<size_t>(maximumCount < 0 ? 0 : (maximumCount < rows ? maximumCount : rows));
  if (relativeToFirst && n > 0) {
    // Both values are copied out first, because the loop overwrites row 0 in its first pass,
    // turning it into the identity with zero translation.
    const Quaternion firstInverse = Quaternion::inverse(rotations[0]);
    const FloatVector3D firstNegated = FloatVector3D::negate(translations[0]);
    for (size_t i = 0; i < n; ++i) {
      rotations[i] = rotations[i] * firstInverse;
      translations[i] = translations[i] + firstNegated;
    }
  }
  if (invert) {
    for (size_t i = 0; i < n; ++i) {
      rotations[i] = Quaternion::inverse(rotations[i]);
      translations[i] = FloatVector3D::negate(translations[i]);
    }
  }
  auto result = std::make_unique<FloatSimilarityTransform3DVectorList>();
  for (size_t i = 0; i < n; ++i) result->add(FloatSimilarityTransform3D::create(translations[i], rotations[i], 1.0f));
  return result;
}

}  // namespace stelmar
