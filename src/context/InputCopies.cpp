#include "context/InputCopies.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "base/ByteBuffer.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

// A stripe small enough to share among the hands, large enough that handing it out
// costs nothing next to the copy (1080p luma: 8 stripes of 259 KB).
constexpr int64_t kStripeBytes = 256 * 1024;

// An even stride of at least the width is the one Image::copy keeps; with it the
// planes copy as whole buffers.
bool keepsTheStride(const RasterYuv420Semiplanar& host) {
  return host.stride() % 2 == 0 && host.stride() >= host.width();
}

bool fillsEveryByte(const RasterYuv420Semiplanar& host, const RasterYuv420Semiplanar& copy) {
  return host.stride() == copy.stride() && host.luma()->buffer()->size() >= copy.luma()->buffer()->size() &&
         host.chroma()->buffer()->size() >= copy.chroma()->buffer()->size();
}

}  // namespace

InputCopies::InputCopies(bool recycle, int32_t keep)
    : recycle_(recycle), keep_(static_cast<size_t>(std::max(keep, 0))) {
  if (recycle_) helpers_ = ThreadPool::create(kHelperCount);
}

InputCopies::~InputCopies() = default;

int32_t InputCopies::keptCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int32_t>(kept_.size());
}

Ref<RasterYuv420Semiplanar> InputCopies::spareLike(const RasterYuv420Semiplanar& host) {
  const int32_t stride = host.stride();
  for (const Ref<RasterYuv420Semiplanar>& image : kept_) {
    // A count of one is this keeper's hold alone: no frame, node or result holds the
    // image any more, and none can take it up again but through this list. The count is
    // sequentially consistent, so the graph's last reads of it come before the copy's
    // writes.
    if (image->referenceCount() == 1 && image->width() == host.width() && image->height() == host.height() &&
        image->stride() == stride) {
      return image;
    }
  }
  Ref<RasterYuv420Semiplanar> made = RasterYuv420Semiplanar::createLike(host);
  if (kept_.size() < keep_) {
    kept_.push_back(made);
  } else {
    // A different size may have taken every place: a free one of another size goes.
    auto unused = std::find_if(kept_.begin(), kept_.end(),
                               [](const Ref<RasterYuv420Semiplanar>& image) { return image->referenceCount() == 1; });
    if (unused != kept_.end()) *unused = made;
  }
  return made;
}

void InputCopies::copyInStripes(const RasterYuv420Semiplanar& host, RasterYuv420Semiplanar& copy) {
  // With equal strides the planes are copied as whole buffers (as copyFrom copies
  // them), cut into stripes of bytes; stripes never overlap, so their order changes no
  // byte.
  struct Plane {
    const uint8_t* from;
    uint8_t* to;
    int64_t bytes;
  };
  const Plane planes[2] = {
      {host.luma()->buffer()->pointer(), copy.luma()->buffer()->pointer(), copy.luma()->buffer()->size()},
      {host.chroma()->buffer()->pointer(), copy.chroma()->buffer()->pointer(), copy.chroma()->buffer()->size()}};
  const int64_t lumaStripes = std::max<int64_t>(1, (planes[0].bytes + kStripeBytes - 1) / kStripeBytes);
  const int64_t chromaStripes = std::max<int64_t>(1, (planes[1].bytes + kStripeBytes - 1) / kStripeBytes);
  const auto copyStripe = [&planes, lumaStripes, chromaStripes](int32_t job) {
    const bool luma = job < lumaStripes;
    const Plane& plane = planes[luma ? 0 : 1];
    const int64_t stripes = luma ? lumaStripes : chromaStripes;
    const int64_t index = luma ? job : job - lumaStripes;
    const int64_t begin = plane.bytes * index / stripes;
    const int64_t end = plane.bytes * (index + 1) / stripes;
    if (end > begin) std::memcpy(plane.to + begin, plane.from + begin, static_cast<size_t>(end - begin));
  };
  helpers_->forEach(static_cast<int32_t>(lumaStripes + chromaStripes), copyStripe);
}

Ref<Image> InputCopies::copyOf(Image* host) {
  auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(host);
  if (!recycle_ || yuv == nullptr || typeid(*host) != typeid(RasterYuv420Semiplanar) || !keepsTheStride(*yuv)) {
    return host->copy();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  Ref<RasterYuv420Semiplanar> copy = spareLike(*yuv);
  if (!fillsEveryByte(*yuv, *copy)) return host->copy();
  copyInStripes(*yuv, *copy);
  return copy;
}

}  // namespace stelmar
