/*
 * Wraps pixel memory that belongs to the host and reaches it through a process-wide set of
 * callbacks guarded by a mutex. A buffer record comes either from values the host supplies or from
 * an allocation callback, and its destructor hands the memory back. For YUV images the record is
 * checked against the requested layout, locked once to learn the address, and then owned by the
 * image. From then on the image locks the buffer around its own copies and draws, while the raster
 * base class does the pixel work over the address learnt at construction.
 */
#include "draw/GraphicBuffer.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/DrawState.h"

namespace stelmar {

namespace {

// A null member means that the host has not registered that callback; this is the state before the
// first registration.
struct HostCallbacks {
  GraphicBuffer::AllocateFunction allocate = nullptr;
  GraphicBuffer::AllocateFromFunction allocateFrom = nullptr;
  GraphicBuffer::FreeFunction free = nullptr;
  GraphicBuffer::LockFunction lock = nullptr;
  GraphicBuffer::UnlockFunction unlock = nullptr;
};

// Callbacks are called from worker and host threads while the host may register anew;
// every use takes a copy under the mutex.
std::mutex& callbacksMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hold callbacksMutex() while using the returned reference, because it refers to the shared set
// itself and not to a copy.
HostCallbacks& storedCallbacks() {
  static HostCallbacks callbacks;
  return callbacks;
}

// The copy is complete before the lock is released, so the mutex is not held while a host function
// runs. A callback may therefore call registerCallbacks without deadlocking on this non-recursive
// mutex.
HostCallbacks currentCallbacks() {
  std::lock_guard<std::mutex> lock(callbacksMutex());
  return storedCallbacks();
}

// Passes a registered callback through unchanged and raises for a null one, so callers can call
// the result directly. The message prints the caller with an explicit length because a string view
// need not end in a zero.
template <typename Function>
Function require(Function function, const char* name, std::string_view caller = kGraphicBufferName) {
  if (function == nullptr) {
    Debug::error(format("%.*s: the host's %s callback is not registered", static_cast<int>(caller.size()),
                        caller.data(), name));
  }
  return function;
}

// The supported-value list: nothing ever adds to it.
const std::vector<int32_t>& supportedValues() {
  static const std::vector<int32_t> values;
  return values;
}

}  // namespace

void GraphicBuffer::registerCallbacks(AllocateFunction allocate, AllocateFromFunction allocateFrom, FreeFunction free,
                                      LockFunction lock, UnlockFunction unlock) {
  std::lock_guard<std::mutex> guard(callbacksMutex());
  // The whole set is replaced under one lock, so a concurrent reader gets either the old five or
  // the new five and not a mixture.
  storedCallbacks() = HostCallbacks{allocate, allocateFrom, free, lock, unlock};
}

GraphicBuffer::GraphicBuffer(void* handle, void* nativeBuffer, intptr_t allocationValue, int32_t width, int32_t height,
                             int32_t stride, int32_t format, intptr_t releaseValue, intptr_t identity)
    : format_(format),
      width_(width),
      height_(height),
      stride_(stride),
      handle_(handle),
      nativeBuffer_(nativeBuffer),
      allocationValue_(allocationValue),
      releaseValue_(releaseValue),
      identity_(identity) {}

GraphicBuffer* GraphicBuffer::create(void* handle, void* nativeBuffer, intptr_t allocationValue, int32_t width,
                                     int32_t height, int32_t stride, int32_t format, intptr_t releaseValue) {
  // The allocation value is passed twice: the last argument becomes the identity, which createV2
  // lets the host choose separately.
  return new GraphicBuffer(handle, nativeBuffer, allocationValue, width, height, stride, format, releaseValue,
                           allocationValue);
}

GraphicBuffer* GraphicBuffer::createV2(void* handle, void* nativeBuffer, intptr_t allocationValue, int32_t width,
                                       int32_t height, int32_t stride, int32_t format, intptr_t releaseValue,
                                       intptr_t identity) {
  return new GraphicBuffer(handle, nativeBuffer, allocationValue, width, height, stride, format, releaseValue,
                           identity);
}

GraphicBuffer* GraphicBuffer::allocate(int32_t width, int32_t height, int32_t format, int32_t usage) {
  if (width < 1 || height < 1) {
    Debug::error(stelmar::format("GraphicBuffer: cannot allocate a buffer of %d x %d", width, height));
  }
  const auto function = require(currentCallbacks().allocate, "allocate");
  // Starting from null is what makes the check after the call work: a callback that writes nothing
  // leaves the handle null. The error is then raised before a record exists, so no destructor
  // passes a null handle to the host's free callback.
  void* handle = nullptr;
  void* nativeBuffer = nullptr;
  int32_t stride = 0;
  function(width, height, format, usage, &handle, &nativeBuffer, &stride, nullptr);
  // A host that could not allocate writes nothing; there is then nothing to free.
  if (handle == nullptr) {
    Debug::error(stelmar::format("GraphicBuffer: the host's allocate callback gave no buffer for %d x %d", width, height));
  }
  return new GraphicBuffer(handle, nativeBuffer, 0, width, height, stride, format, 0, 0);
}

GraphicBuffer* GraphicBuffer::allocateFrom(const GraphicBuffer& parent, int32_t width, int32_t height, int32_t stride,
                                           int32_t format, int32_t usage) {
  const auto function = require(currentCallbacks().allocateFrom, "allocate-from");
  void* handle = nullptr;
  void* nativeBuffer = nullptr;
  // The stride is an input here, chosen by the caller, whereas the allocate callback reports one.
  // The 0 fills the reserved argument.
  function(width, height, format, usage, stride, parent.allocationValue_, 0, &handle, &nativeBuffer, nullptr);
  return new GraphicBuffer(handle, nativeBuffer, parent.allocationValue_, width, height, stride, format,
                           parent.releaseValue_, parent.allocationValue_);
}

void GraphicBuffer::free(GraphicBuffer* buffer, std::string_view caller) {
  // Freeing null does nothing, and it does not need a registered callback.
  if (buffer == nullptr) return;
  if (buffer->takenOver_) {
    Debug::error(stelmar::format("%.*s: the buffer belongs to an image, which frees it", static_cast<int>(caller.size()),
                        caller.data()));
  }
  // This only checks that the callback exists; the destructor run by the delete makes the actual
  // call. Checking first keeps the record alive when the error is raised, so the caller can
  // register callbacks and try again.
  require(currentCallbacks().free, "free", caller);
  delete buffer;
}

// Runs both for an explicit free and when an owning image drops its buffer, so it is the one place
// where the host's free callback is called. It fetches the callback anew, because the registration
// may have changed since the buffer was made.
GraphicBuffer::~GraphicBuffer() {
  const FreeFunction function = currentCallbacks().free;
  if (function == nullptr) {
    // A destructor cannot raise; the host's memory is its own to reclaim.
    Debug::print("GraphicBuffer: the host's free callback is not registered; the buffer is not freed", 4);
    return;
  }
  function(handle_, releaseValue_, nullptr);
}

int64_t GraphicBuffer::strideInBytes() const {
  // A stride of 100 gives 400 bytes for format 0 and 100 bytes for the others. The 64-bit factor
  // keeps the product from overflowing.
  return format_ == 0 ? int64_t{4} * stride_ : int64_t{stride_};
}

void* GraphicBuffer::lock(int32_t usage, std::string_view caller) {
  const auto function = require(currentCallbacks().lock, "lock", caller);
  void* address = nullptr;
  // The address stays null if the host writes none. That is returned as it is, so the caller has
  // to test for it.
  function(handle_, usage, &address, nullptr);
  return address;
}

void GraphicBuffer::unlock(std::string_view caller) {
  const auto function = require(currentCallbacks().unlock, "unlock", caller);
  function(handle_, nullptr);
}

// Checks run from the requested layout alone to its fit in this record, and the host is asked for
// a lock only once they have passed. Each check relies on the earlier ones: the size must be
// positive before the byte counts mean anything.
Ref<ByteBuffer> GraphicBuffer::mapYuv420Semiplanar(int32_t width, int32_t height, int32_t stride,
                                                  int32_t chromaOffset, std::string_view caller) {
  // The messages below use a plain %s, which needs a terminating zero that the view may lack. The
  // copy must outlive the pointer taken from it.
  const std::string callerText(caller);
  const char* const name = callerText.c_str();
  if (width < 1 || height < 1) Debug::error(stelmar::format("%s: invalid size %d x %d", name, width, height));
  // A chroma row holds (width + 1) / 2 two-byte pixels, at least as wide as a luma row.
  const int64_t rowBytes = 2 * ((int64_t{width} + 1) / 2);
  if (stride < rowBytes) Debug::error(stelmar::format("%s: stride %d is too small for width %d", name, stride, width));
  const int64_t lumaBytes = int64_t{stride} * height;
  if (chromaOffset < lumaBytes) {
    Debug::error(stelmar::format("%s: chroma offset %d lies inside the %" PRId64 " luma bytes", name, chromaOffset, lumaBytes));
  }
  // With height 5, stride 8 and chroma offset 40 this is 40 + 8 * 3 = 64 bytes; the odd height
  // rounds up to 3 chroma rows.
  const int64_t byteSize = yuv420SemiplanarByteSize(height, stride, chromaOffset);
  // Must come before the wrap at the end, which narrows the count to 32 bits.
  if (byteSize > INT32_MAX) Debug::error(stelmar::format("%s: %" PRId64 " bytes exceed the buffer limit", name, byteSize));
  // The record says how much memory the host allocated: an image that reaches beyond it
  // would be read and written past the host's buffer.
  if (width > width_ || height > height_) {
    Debug::error(stelmar::format("%s: an image of %d x %d does not fit its graphic buffer of %d x %d", name, width,
                                 height, width_, height_));
  }
  // A YUV record holds its chroma rows after its luma rows; the library's own format 0
  // holds 4-byte pixels.
  const int64_t recordRow = strideInBytes();
  // A record of stride 8 and height 5 holds 8 * 5 + 8 * 3 = 64 bytes in a YUV format, and 32 * 5 =
  // 160 bytes in format 0. The qualified call is needed because the local byteSize hides the
  // member function of that name.
  const int64_t recordBytes =
      format_ == 0 ? GraphicBuffer::byteSize() : recordRow * height_ + recordRow * ((int64_t{height_} + 1) / 2);
  // Both tests are needed: a small image with too wide a stride can still fit by total bytes, and
  // a fitting stride can still run past the end through a large chroma offset.
  if (stride > recordRow || byteSize > recordBytes) {
    Debug::error(stelmar::format("%s: stride %d and chroma offset %d reach %" PRId64
                                 " bytes, beyond the %" PRId64 " bytes of its graphic buffer (stride %d)",
                                 name, stride, chromaOffset, byteSize, recordBytes, stride_));
  }
  // The lock serves only to learn the address. Later locks ignore the address they are given, so
  // the host must map the buffer at the same place each time. The null test waits until after the
  // unlock, so that the bracket is closed before an error is raised.
  void* address = lock(kGraphicBufferUsageRead, caller);
  unlock(caller);
  if (address == nullptr) Debug::error(stelmar::format("%s: the host's lock callback wrote no address", name));
  return ByteBuffer::create(static_cast<uint8_t*>(address), static_cast<int32_t>(byteSize), false, nullptr);
}

// The base takes the luma and chroma planes of an already built raster, so the temporary raster
// can go while its planes live on in this image.
GraphicBufferYuv420Semiplanar::GraphicBufferYuv420Semiplanar(std::unique_ptr<GraphicBuffer> buffer,
                                                             const RasterYuv420Semiplanar& planes, int32_t stride,
                                                             int32_t chromaOffset)
    : RasterYuv420Semiplanar(planes.luma(), planes.chroma()),
      buffer_(std::move(buffer)),
      stride_(stride),
      chromaOffset_(chromaOffset) {}

Ref<GraphicBufferYuv420Semiplanar> GraphicBufferYuv420Semiplanar::create(GraphicBuffer* buffer, int32_t width,
                                                                         int32_t height, int32_t stride,
                                                                         int32_t chromaOffset,
                                                                         std::string_view caller) {
  const int callerLength = static_cast<int>(caller.size());
  if (buffer == nullptr) Debug::error(format("%.*s: the graphic buffer is NULL", callerLength, caller.data()));
  // Up to this point a raised error leaves the buffer with the caller, so an image that already
  // owns it is not disturbed.
  if (buffer->takenOver_) {
    Debug::error(format("%.*s: the graphic buffer belongs to another image", callerLength, caller.data()));
  }
  // Ownership passes here. If the mapping or a later step raises, this pointer destroys the buffer
  // and so returns it to the host; the caller must not free it again.
  std::unique_ptr<GraphicBuffer> owned(buffer);
  owned->takenOver_ = true;
  Ref<ByteBuffer> pixels = owned->mapYuv420Semiplanar(width, height, stride, chromaOffset, caller);
  const Ref<RasterYuv420Semiplanar> planes =
      RasterYuv420Semiplanar::fromBuffer(std::move(pixels), width, height, stride, chromaOffset);
  return Ref<GraphicBufferYuv420Semiplanar>::share(
      new GraphicBufferYuv420Semiplanar(std::move(owned), *planes, stride, chromaOffset));
}

GraphicBufferYuv420Semiplanar::~GraphicBufferYuv420Semiplanar() {
  // The host's buffer goes first, then the planes over its memory.
  buffer_.reset();
}

namespace {

// One lock bracket, closed also when the access raises.
class LockBracket {
 public:
  // A null buffer turns both ends into no-ops, which lets draw declare a bracket whether or not
  // its input is a graphic buffer. If the lock raises, the object was not constructed and no
  // unlock follows.
  LockBracket(GraphicBuffer* buffer, int32_t usage) : buffer_(buffer) {
    if (buffer_ != nullptr) buffer_->lock(usage);
  }
  ~LockBracket() {
    if (buffer_ != nullptr) buffer_->unlock();
  }
  // A copy would unlock the same buffer a second time.
  LockBracket(const LockBracket&) = delete;
  LockBracket& operator=(const LockBracket&) = delete;

 private:
  GraphicBuffer* buffer_;
};

}  // namespace

Ref<Image> GraphicBufferYuv420Semiplanar::copy() {
  // The bracket must be a named local: it then lasts until the base class has built the returned
  // image.
  const LockBracket bracket(buffer_.get(), kGraphicBufferUsageRead);
  return RasterYuv420Semiplanar::copy();
}

void GraphicBufferYuv420Semiplanar::copyFrom(const RasterYuv420Semiplanar& other) {
  const LockBracket bracket(buffer_.get(), kGraphicBufferUsageWrite);
  RasterYuv420Semiplanar::copyFrom(other);
}

void GraphicBufferYuv420Semiplanar::draw(const DrawState& state) {
  // The cast gives null for a missing input as well as for an image of another kind, and the read
  // bracket then does nothing. The brackets close in reverse order, so the target is unlocked
  // before the input.
  auto* input = dynamic_cast<GraphicBufferYuv420Semiplanar*>(state.inputImage());
  const LockBracket reading(input == nullptr ? nullptr : input->buffer_.get(), kGraphicBufferUsageRead);
  const LockBracket writing(buffer_.get(), kGraphicBufferUsageWrite);
  RasterYuv420Semiplanar::draw(state);
}

// Mode 1 accepts entries up to the value, mode 2 entries from the value upwards, and other modes
// accept both sides. An empty list returns the value unchanged.
int32_t GraphicBuffer::nearestSupported(int32_t value, int32_t mode) {
  const std::vector<int32_t>& values = supportedValues();
  if (values.empty()) return value;
  // The subtraction is done in 64 bits, since two 32-bit values of opposite sign can differ by
  // more than 32 bits hold.
  const auto distance = [value](int32_t entry) { return std::llabs(int64_t{entry} - value); };
  const auto allowed = [value, mode](int32_t entry) {
    if (mode == 1) return entry <= value;
    if (mode == 2) return entry >= value;
    return true;
  };
  int32_t choice = mode == 2 ? values.back() : values.front();
  for (const int32_t entry : values) {
    if (allowed(entry) && distance(entry) < distance(choice)) choice = entry;
  }
  return choice;
}

bool GraphicBuffer::isSupported(int32_t value) {
  for (const int32_t entry : supportedValues()) {
    if (entry == value) return true;
  }
  return false;
}

}  // namespace stelmar
