/*
 * Keeps a table of nine posted debug images and draws them over the frames that pass through. A
 * post takes a snapshot of its image, with a difference to the previous snapshot at that location
 * if asked, and stores both as a view; apply later draws the stored views into the luma and chroma
 * planes of each YUV frame. The table and the shader passes are process-wide and guarded by one
 * mutex, while an atomic count admits a single DebugImage at a time. Posting needs that instance
 * to exist, so create comes first.
 */
#include "debug/DebugImage.h"

#include <array>
#include <atomic>
#include <mutex>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/DrawState.h"
#include "draw/RasterImage.h"
#include "gpu/GpuImage.h"
#include "gpu/OpenGLContext.h"
#include "gpu/OpenGLMap.h"
#include "graph/Frame.h"

namespace stelmar {

// Maps the signed change into 0 to 1, with 0.5 for no change: 0.25 before and 0.75 after give (1 +
// 0.75 - 0.25) * 0.5 = 0.75, the reverse gives 0.25.
const char* const DebugImageShaders::compareFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform sampler2D textureBefore;\n"
    "uniform sampler2D textureAfter;\n"
    "in vec2 fragmentTextureCoordinate;\n"
    "out float outColor;\n"
    "void main() {\n"
    "\toutColor = (1.0f + texture(textureAfter, fragmentTextureCoordinate).r - texture(textureBefore, "
    "fragmentTextureCoordinate).r) * 0.5f;\n"
    "}\n";

// step gives 1 from the threshold upwards, so a texel equal to the threshold comes out white and
// one below it black.
const char* const DebugImageShaders::thresholdFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform sampler2D texture0;\n"
    "uniform float threshold;\n"
    "in vec2 fragmentTextureCoordinate;\n"
    "out float outColor;\n"
    "void main() {\n"
    "\toutColor = step(threshold, texture(texture0, fragmentTextureCoordinate).r);\n"
    "}\n";

const char* const DebugImageShaders::valueFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform float value;\n"
    "out float outColor;\n"
    "void main() {\n"
    "\toutColor = value;\n"
    "}\n";

// The two-channel counterpart of the value pass, for filling a chroma plane.
const char* const DebugImageShaders::pairValueFragment =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform vec2 value;\n"
    "out vec2 outColor;\n"
    "void main() {\n"
    "\toutColor = value;\n"
    "}\n";

namespace {

FloatVector2D toFloat(IntVector2D v) { return FloatVector2D{static_cast<float>(v.x), static_cast<float>(v.y)}; }

struct Passes {
  std::unique_ptr<OpenGLQuadMap> compare;
  std::unique_ptr<OpenGLQuadMap> threshold;
  std::unique_ptr<OpenGLQuadMap> value;
  std::unique_ptr<OpenGLQuadMap> pairValue;
  // The context the passes were made on; a post with another one makes them again.
  OpenGLContext* context = nullptr;
};

struct Shared {
  // Guards the views and the passes: posting and drawing are meant for the GPU worker,
  // but the table is reachable from anywhere.
  std::mutex mutex;
  // Indexed from 0, while the view methods take locations from 1: location 1 is entry 0. A null
  // entry has nothing posted.
  std::array<std::unique_ptr<DebugView>, DebugImage::kViewCount> views;
  Passes passes;
  // Stays outside the mutex: create claims it by compare and exchange, and posts read it before
  // they lock.
  std::atomic<int32_t> instances{0};
};

Shared& shared() {
  // Never destroyed: views may hold GPU images whose context is gone by process exit.
  static Shared* state = new Shared();
  return *state;
}

// Called with the shared mutex held. While the context stays the same the passes are reused, so
// posts and frames do not compile shaders again.
void makePasses(Passes& passes, OpenGLContext* context) {
  if (passes.context == context) return;
  passes = Passes{};
  passes.compare = OpenGLQuadMap::create(DebugImageShaders::compareFragment, context);
  passes.threshold = OpenGLQuadMap::create(DebugImageShaders::thresholdFragment, context);
  passes.value = OpenGLQuadMap::create(DebugImageShaders::valueFragment, context);
  passes.pairValue = OpenGLQuadMap::create(DebugImageShaders::pairValueFragment, context);
  // Recorded last, so a creation that raises leaves the context null and the next call starts
  // over.
  passes.context = context;
}

// The box is in pixels of the target. Without an input image the map has to supply the whole
// picture from its own parameters.
void drawInto(Image* target, Image* input, FloatBox2D box, Map* map = nullptr) {
  DrawState state = DrawState::create(target).setDestinationBox(box, toFloat(target->size()));
  if (input != nullptr) state = state.setInputImage(input);
  if (map != nullptr) state = state.setMap(map);
  state.draw();
}

// A chroma plane has half the luma's width and height, so a luma box at (100, 40) of 640 x 480
// lies at (50, 20) with 320 x 240 in chroma.
FloatBox2D halved(FloatBox2D box) {
  return FloatBox2D{{box.leftTop.x / 2.0f, box.leftTop.y / 2.0f}, {box.size.x / 2.0f, box.size.y / 2.0f}};
}

// The snapshot of a posted GPU image: a new image of its kind and the size, drawn from it.
Ref<Image> snapshotOf(GpuImage* image, OpenGLContext* context, IntVector2D size) {
  // The box covers the whole target, so an image of another size is scaled to fit, without keeping
  // its aspect ratio.
  const FloatBox2D whole{{0.0f, 0.0f}, toFloat(size)};
  if (auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(image)) {
    Ref<Image> copy = context->createYuv420Semiplanar(size);
    auto* planes = static_cast<GpuYuv420Semiplanar*>(copy.get());
    drawInto(planes->luma(), yuv->luma(), whole);
    drawInto(planes->chroma(), yuv->chroma(), halved(whole));
    return copy;
  }
  Ref<Image> copy;
  if (dynamic_cast<OpenGLUv*>(image) != nullptr) {
    copy = context->createUv(size);
  } else if (dynamic_cast<OpenGLMonochrome*>(image) != nullptr) {
    copy = context->createMonochrome(size);
  } else {
    // error raises, so the draw below is reached only with an image made.
    Debug::error("Trying to debug compare an image of an unsupported format for viewing.");
  }
  drawInto(copy.get(), image, whole);
  return copy;
}

}  // namespace

std::unique_ptr<DebugImage> DebugImage::create() {
  int32_t none = 0;
  // The exchange succeeds only from 0, so of two simultaneous calls one gets the instance and the
  // other raises.
  if (!shared().instances.compare_exchange_strong(none, 1)) {
    Debug::error("Trying to create a second instance of singleton class DebugImage.");
  }
  std::unique_ptr<DebugImage> node(new DebugImage());
  std::lock_guard<std::mutex> locked(shared().mutex);
  // setView does not ask for an instance, so views may have been stored before this one; each
  // instance starts with an empty table.
  for (auto& view : shared().views) view.reset();
  return node;
}

DebugImage::~DebugImage() {
  {
    std::lock_guard<std::mutex> locked(shared().mutex);
    for (auto& view : shared().views) view.reset();
    // The shared state is never destroyed, so the GPU objects it holds have to be released here.
    shared().passes = Passes{};
  }
  // The count drops last, so no new instance can be created before the table and the passes are
  // cleared.
  shared().instances.fetch_sub(1);
}

std::unique_ptr<Node> DebugImage::getNode() { return nullptr; }

int32_t DebugImage::instanceCount() { return shared().instances.load(); }

void DebugImage::view(int32_t location, Image* image, bool compare, ImageContext* context) {
  // A null image gets a default size here and raises in viewWithThreshold. The threshold of -1
  // passed on stands for none.
  const IntVector2D size = image != nullptr ? image->size() : IntVector2D{};
  viewWithThreshold(location, image, compare, context, size.x, size.y, -1.0f);
}

void DebugImage::viewScaled(int32_t location, Image* image, bool compare, ImageContext* context, int32_t width,
                            int32_t height) {
  viewWithThreshold(location, image, compare, context, width, height, -1.0f);
}

void DebugImage::viewWithThreshold(int32_t location, Image* image, bool compare, ImageContext* context,
                                   int32_t width, int32_t height, float threshold) {
  if (shared().instances.load() != 1) {
    const IntVector2D size = image != nullptr ? image->size() : IntVector2D{};
    Debug::error(format("Trying to debug view an image of size %d, %d without a DebugImage class activated!", size.x,
                        size.y));
  }
  const int32_t index = location - 1;
  if (index < 0 || index >= kViewCount) {
    Debug::error("Trying to debug view an image using an invalid location! Use an integer from 1 to 9.");
  }
  if (image == nullptr) Debug::error("Trying to debug view a null image.");
  const IntVector2D own = image->size();
  // The product is formed in 64 bits, since that of two large sides, such as 65536 x 65536, does
  // not fit in 32.
  if (static_cast<int64_t>(own.x) * own.y <= 0 || width <= 0 || height <= 0) {
    Debug::error("Trying to debug view an image without any pixels.");
  }
  // A CPU raster is shown through an upload that lives for this post only.
  Ref<Image> uploaded;
  GpuImage* gpu = dynamic_cast<GpuImage*>(image);
  if (gpu == nullptr && dynamic_cast<RasterImage*>(image) != nullptr && context != nullptr) {
    uploaded = context->createImage(image);
    gpu = dynamic_cast<GpuImage*>(uploaded.get());
  }
  // An image that is neither on the GPU nor a raster that could be uploaded is skipped without an
  // error, and the location keeps its earlier view.
  if (gpu == nullptr) return;
  auto* gl = dynamic_cast<OpenGLContext*>(context != nullptr ? context : gpu->context());
  if (gl == nullptr) Debug::error("Trying to debug view an image without an OpenGL image context.");

  const IntVector2D size{width, height};
  // Held to the end, because the draws below set parameters on shared passes and read the previous
  // view, which another post could replace.
  std::lock_guard<std::mutex> locked(shared().mutex);
  makePasses(shared().passes, gl);
  Ref<Image> difference;
  const DebugView* previous = shared().views[static_cast<size_t>(index)].get();
  // The first post at a location has nothing to compare with and is stored as a plain view, even
  // with the compare flag set.
  if (compare && previous != nullptr) {
    if (dynamic_cast<OpenGLMonochrome*>(gpu) == nullptr) {
      Debug::error("Trying to debug compare an image of an unsupported format for comparison.");
    }
    if (dynamic_cast<OpenGLMonochrome*>(previous->snapshot()) == nullptr) {
      Debug::error("Trying to debug compare a monochrome image with a previous image of another format.");
    }
    difference = gl->createMonochrome(size);
    OpenGLQuadMap& pass = *shared().passes.compare;
    pass.setParameter("textureAfter", static_cast<Image*>(gpu));
    // The comparison uses the previous snapshot, not the difference that was on display, so each
    // compare shows the change since the last post.
    pass.setParameter("textureBefore", previous->snapshot());
    drawInto(difference.get(), nullptr, FloatBox2D{{0.0f, 0.0f}, toFloat(size)}, &pass);
    // The pass holds what it is given; the images go with the views that own them.
    pass.clearParameter("textureAfter");
    pass.clearParameter("textureBefore");
  }
  // Taken for a comparison too, since the next post at this location compares against it.
  Ref<Image> snapshot = snapshotOf(gpu, gl, size);
  std::unique_ptr<DebugView> made;
  if (difference) {
    made = std::make_unique<CompareDebugView>(threshold, std::move(snapshot), std::move(difference));
  } else {
    made = std::make_unique<SingleDebugView>(threshold, std::move(snapshot));
  }
  // Frees the previous view, so this has to come after the comparison that reads its snapshot.
  shared().views[static_cast<size_t>(index)] = std::move(made);
}

// The index counts from 0 here, unlike the location of the view methods.
void DebugImage::setView(int32_t index, std::unique_ptr<DebugView> view) {
  if (index < 0 || index >= kViewCount) {
    Debug::error("Trying to debug view an image using an invalid location! Use an integer from 1 to 9.");
  }
  // Declared outside the locked block, so that the replaced view is destroyed after the mutex is
  // released.
  std::unique_ptr<DebugView> old;
  {
    std::lock_guard<std::mutex> locked(shared().mutex);
    old = std::exchange(shared().views[static_cast<size_t>(index)], std::move(view));
  }
}

void DebugImage::clearView(int32_t index) { setView(index, nullptr); }

const DebugView* DebugImage::getView(int32_t index) {
  // An index out of range answers null here instead of raising. The table keeps ownership, so the
  // pointer is good only until that entry is replaced or cleared.
  if (index < 0 || index >= kViewCount) return nullptr;
  std::lock_guard<std::mutex> locked(shared().mutex);
  return shared().views[static_cast<size_t>(index)].get();
}

FloatBox2D DebugImage::viewBox(int32_t index, IntVector2D viewSize, IntVector2D contentSize) {
  const int32_t column = index % 3;
  const int32_t row = index / 3;
  const float w = static_cast<float>(viewSize.x);
  const float h = static_cast<float>(viewSize.y);
  const float left = static_cast<float>(column) * 0.5f * (static_cast<float>(contentSize.x) - w);
  const float top = static_cast<float>(2 - row) * 0.5f * (static_cast<float>(contentSize.y) - h);
  return FloatBox2D{{left, top}, {w, h}};
}

Frame DebugImage::apply(Frame frame) {
  auto* content = dynamic_cast<GpuYuv420Semiplanar*>(frame.getContent());
  // Frames with other content pass through unchanged.
  if (content == nullptr) return frame;
  std::lock_guard<std::mutex> locked(shared().mutex);
  Passes& passes = shared().passes;
  // Views are drawn in ascending order, so where large ones overlap the higher index covers the
  // lower.
  for (int32_t i = 0; i < kViewCount; ++i) {
    const DebugView* posted = shared().views[static_cast<size_t>(i)].get();
    Image* shown = posted != nullptr ? posted->displayImage() : nullptr;
    if (shown == nullptr) continue;
    // A view handed in through setView comes without the passes.
    if (passes.context == nullptr) {
      auto* gl = dynamic_cast<OpenGLContext*>(content->context());
      if (gl == nullptr) return frame;
      makePasses(passes, gl);
    }
    const FloatBox2D box = viewBox(i, shown->size(), content->size());
    // Both planes are written for each kind of view; otherwise the frame's own brightness or
    // colour would show through the box.
    if (auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(shown)) {
      drawInto(content->luma(), yuv->luma(), box);
      drawInto(content->chroma(), yuv->chroma(), halved(box));
    } else if (dynamic_cast<OpenGLUv*>(shown) != nullptr) {
      // Neutral grey under the colours.
      passes.value->setParameter("value", 0.5f);
      drawInto(content->luma(), nullptr, box, passes.value.get());
      drawInto(content->chroma(), shown, halved(box));
    } else if (dynamic_cast<OpenGLMonochrome*>(shown) != nullptr) {
      // Separates the -1 that means no threshold from real ones, with a margin instead of an exact
      // float comparison; a threshold of 0 still counts.
      if (posted->threshold() > -0.5f) {
        passes.threshold->setParameter("threshold", posted->threshold());
        drawInto(content->luma(), shown, box, passes.threshold.get());
      } else {
        drawInto(content->luma(), shown, box);
      }
      // 0.5 in both channels is colourless, so the monochrome view appears in pure grey.
      passes.pairValue->setParameter("value", FloatVector2D{0.5f, 0.5f});
      drawInto(content->chroma(), nullptr, halved(box), passes.pairValue.get());
    }
  }
  return frame;
}

}  // namespace stelmar
