#pragma once

#include <cstdint>
#include <vector>

namespace stelmar {

// Harris responses of a w x h box from its derivative images (row-major, w per row):
// for every pixel one in from the box's edge, the structure tensor summed over its
// 3 x 3 neighbourhood in single precision, each row's three terms first and then the
// three row sums, and R = (Sxx Syy - Sxy^2) - t (t k) with t = Sxx + Syy. The response
// of pixel (x, y) goes to response[x + w y]; the edge pixels are left untouched.
void harrisResponses(const float* dx, const float* dy, int32_t w, int32_t h, float k, float* response);
// The same responses, neighbourhood by neighbourhood.
void harrisResponsesReference(const float* dx, const float* dy, int32_t w, int32_t h, float k, float* response);

}  // namespace stelmar
