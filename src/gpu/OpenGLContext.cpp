#include "gpu/OpenGLContext.h"

#include <string>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/GraphicBuffer.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {

namespace {

// The quad flipped vertically, so that texture row 0 lands on framebuffer row 0, the
// row glReadPixels returns first.
constexpr const char* kPackVertexSource = R"(#version 300 es
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 textureCoordinate;
out vec2 fragmentTextureCoordinate;
void main() {
  fragmentTextureCoordinate = textureCoordinate;
  gl_Position = vec4(vertexPosition.x, -vertexPosition.y, vertexPosition.z, 1.0);
}
)";

// The texels are fetched by integer position rather than sampled, so every byte lands
// exactly whatever the image's width; positions past the edge repeat the edge texel.
// Each program adds the texel function and the packing of one output pixel.
constexpr const char* kPackFragmentHeader = R"(#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D texture0;
uniform ivec2 viewportOrigin;
in vec2 fragmentTextureCoordinate;
out vec4 outColor;
)";

constexpr const char* kPackFourFragmentBody = R"(
float texel(ivec2 last, int x, int y) {
  return texelFetch(texture0, ivec2(min(x, last.x), min(y, last.y)), 0).r;
}
void main() {
  ivec2 last = textureSize(texture0, 0) - 1;
  ivec2 p = ivec2(gl_FragCoord.xy) - viewportOrigin;
  int x = p.x * 4;
  outColor = vec4(texel(last, x, p.y), texel(last, x + 1, p.y), texel(last, x + 2, p.y), texel(last, x + 3, p.y));
}
)";

constexpr const char* kPackTwoFragmentBody = R"(
vec2 texel(ivec2 last, int x, int y) {
  return texelFetch(texture0, ivec2(min(x, last.x), min(y, last.y)), 0).rg;
}
void main() {
  ivec2 last = textureSize(texture0, 0) - 1;
  ivec2 p = ivec2(gl_FragCoord.xy) - viewportOrigin;
  int x = p.x * 2;
  outColor = vec4(texel(last, x, p.y), texel(last, x + 1, p.y));
}
)";

void checkSize(const char* kind, IntVector2D size) {
  if (size.x < 0 || size.y < 0) {
    Debug::error(format("%s of negative size %d x %d", kind, size.x, size.y));
  }
}

template <typename Raster>
Raster& packedTarget(RasterImage* raster, const char* kind) {
  auto* target = dynamic_cast<Raster*>(raster);
  if (target == nullptr) {
    Debug::error(format("%s reads back into a %s only", kind, Raster::kName));
  }
  return *target;
}

// Read-back of the one- and two-channel kinds: GL reads only RGBA, so the rows are
// packed four bytes to an RGBA pixel of a quarter-stride image first.
void readPacked(OpenGLImage& image, RasterPacked& raster) {
  const int32_t stride = raster.stride();
  if (stride % 4 != 0) {
    Debug::error("toRasterDefault requires a target stride in multiples of 4 bytes!");
  }
  if (stride == 0 || raster.height() == 0 || image.width() == 0 || image.height() == 0) return;
  OpenGLContext* context = image.openGLContext();
  const IntVector2D packedSize{stride / 4, raster.height()};
  Ref<Image> packed = context->createRgba(packedSize);
  auto& rgba = static_cast<OpenGLImage&>(*packed);
  context->packToRgba(&image, &rgba, IntBox2D::createFromValues(0, 0, packedSize.x, packedSize.y));
  rgba.framebuffer().readPixels(raster.data(), packedSize.x, packedSize.y, stride);
}

int32_t roundUpToFour(int32_t bytes) { return static_cast<int32_t>((int64_t{bytes} + 3) / 4 * 4); }

}  // namespace

// ---------------------------------------------------------------------------------------
// OpenGLImage

OpenGLImage::OpenGLImage(OpenGLContext* context, TextureFormat textureFormat, int32_t format, int32_t width,
                         int32_t height)
    : GpuImage(context, width, height), format_(format) {
  checkSize(className().c_str(), IntVector2D{width, height});
  texture_ = context->glContext().createTexture(static_cast<int32_t>(textureFormat), width, height, format * width,
                                                nullptr, 1);
}

OpenGLImage::OpenGLImage(OpenGLContext* context, TextureFormat textureFormat, int32_t format,
                         const RasterPacked& raster)
    : GpuImage(context, raster.width(), raster.height()), format_(format) {
  texture_ = context->glContext().createTexture(static_cast<int32_t>(textureFormat), raster.width(), raster.height(),
                                                raster.stride(), raster.data(), 1);
}

OpenGLImage::~OpenGLImage() {
  framebuffer_.reset();
  texture_.reset();
}

OpenGLContext* OpenGLImage::openGLContext() const { return static_cast<OpenGLContext*>(context()); }

void OpenGLImage::onLastRelease() {
  if (recyclable_) {
    openGLContext()->recycle(this);
    return;
  }
  delete this;
}

FramebufferObjectBase& OpenGLImage::framebuffer() {
  if (!framebuffer_) {
    framebuffer_ = openGLContext()->glContext().createFramebufferObject(*texture_, width(), height());
  }
  return *framebuffer_;
}

void OpenGLImage::fill(ColorRgba color) {
  FramebufferObjectBase& target = framebuffer();
  target.bind();
  target.setClearColor(color);
  target.clear();
  target.unbind();
}

void OpenGLImage::upload(RasterImage* raster) {
  auto* packed = dynamic_cast<RasterPacked*>(raster);
  if (packed == nullptr || packed->channels() != format_) return;
  // The texture reads its whole size from the rows, so a smaller raster would be overrun.
  if (packed->width() < width() || packed->height() < height()) {
    Debug::error(stelmar::format("upload of a %d x %d raster into a %d x %d %s", packed->width(), packed->height(), width(),
                        height(), className().c_str()));
  }
  if (width() == 0 || height() == 0) return;
  texture_->upload(packed->data(), packed->stride());
}

void OpenGLImage::setInterpolation(bool value) {
  texture_->setFilter(static_cast<int32_t>(value ? TextureInterpolation::Linear : TextureInterpolation::Nearest));
}

// ---------------------------------------------------------------------------------------
// The four pixel kinds

OpenGLMonochrome::OpenGLMonochrome(OpenGLContext* context, IntVector2D size)
    : OpenGLImage(context, TextureFormat::R8, kBytesPerPixel, size.x, size.y) {}
OpenGLMonochrome::OpenGLMonochrome(OpenGLContext* context, const RasterMonochrome& raster)
    : OpenGLImage(context, TextureFormat::R8, kBytesPerPixel, raster) {}

Ref<Image> OpenGLMonochrome::create(IntVector2D size) { return context()->createMonochrome(size); }

Ref<RasterImage> OpenGLMonochrome::toRasterDefault() {
  Ref<RasterMonochrome> raster = RasterMonochrome::newWithStride(width(), height(), roundUpToFour(width()));
  toRasterDefault(raster.get());
  return raster;
}

void OpenGLMonochrome::toRasterDefault(RasterImage* raster) {
  readPacked(*this, packedTarget<RasterMonochrome>(raster, "OpenGLMonochrome"));
}

OpenGLUv::OpenGLUv(OpenGLContext* context, IntVector2D size)
    : OpenGLImage(context, TextureFormat::Rg8, kBytesPerPixel, size.x, size.y) {}
OpenGLUv::OpenGLUv(OpenGLContext* context, const RasterUv& raster)
    : OpenGLImage(context, TextureFormat::Rg8, kBytesPerPixel, raster) {}

Ref<Image> OpenGLUv::create(IntVector2D size) { return context()->createUv(size); }

Ref<RasterImage> OpenGLUv::toRasterDefault() {
  Ref<RasterUv> raster = RasterUv::newWithStride(width(), height(), roundUpToFour(2 * width()));
  toRasterDefault(raster.get());
  return raster;
}

void OpenGLUv::toRasterDefault(RasterImage* raster) { readPacked(*this, packedTarget<RasterUv>(raster, "OpenGLUv")); }

OpenGLRgb::OpenGLRgb(OpenGLContext* context, IntVector2D size)
    : OpenGLImage(context, TextureFormat::Rgb8, kBytesPerPixel, size.x, size.y) {}
OpenGLRgb::OpenGLRgb(OpenGLContext* context, const RasterRgb& raster)
    : OpenGLImage(context, TextureFormat::Rgb8, kBytesPerPixel, raster) {}

Ref<Image> OpenGLRgb::create(IntVector2D size) { return context()->createRgb(size); }

Ref<RasterImage> OpenGLRgb::toRasterDefault() { Debug::error("toRasterDefault not implemented for RGB"); }

void OpenGLRgb::toRasterDefault(RasterImage*) { Debug::error("toRasterDefault~target not implemented for RGB"); }

OpenGLRgba::OpenGLRgba(OpenGLContext* context, IntVector2D size)
    : OpenGLImage(context, TextureFormat::Rgba8, kBytesPerPixel, size.x, size.y) {}
OpenGLRgba::OpenGLRgba(OpenGLContext* context, const RasterRgba& raster)
    : OpenGLImage(context, TextureFormat::Rgba8, kBytesPerPixel, raster) {}

Ref<Image> OpenGLRgba::create(IntVector2D size) { return context()->createRgba(size); }

Ref<RasterImage> OpenGLRgba::toRasterDefault() {
  Ref<RasterRgba> raster = RasterRgba::create(width(), height());
  toRasterDefault(raster.get());
  return raster;
}

void OpenGLRgba::toRasterDefault(RasterImage* raster) {
  RasterRgba& target = packedTarget<RasterRgba>(raster, "OpenGLRgba");
  if (width() == 0 || height() == 0) return;
  framebuffer().readPixels(target);
}

// ---------------------------------------------------------------------------------------
// OpenGLContext

std::unique_ptr<OpenGLContext> OpenGLContext::create(const OpenGLContext* share) {
  return createFromContext(Context::createPbuffer(share != nullptr ? share->glContext_.get() : nullptr));
}

ImageContext* OpenGLContext::createForWorker(ImageContext* share) {
  if (share != nullptr && dynamic_cast<OpenGLContext*>(share) == nullptr) {
    Debug::error("An OpenGLContext shares GL objects only with another OpenGLContext");
  }
  return create(static_cast<OpenGLContext*>(share)).release();
}

std::unique_ptr<OpenGLContext> OpenGLContext::createFromContext(std::unique_ptr<Context> glContext) {
  if (!glContext) {
    Debug::error("Failed to create OpenGLContext backend!");
  }
  return std::unique_ptr<OpenGLContext>(new OpenGLContext(std::move(glContext)));
}

OpenGLContext::OpenGLContext(std::unique_ptr<Context> glContext)
    : glContext_(std::move(glContext)),
      recycleQueue_(kRecycleCapacity, [this](OpenGLImage*& image) { disposeOf(image); }),
      owner_(std::this_thread::get_id()) {
  packFourProgram_ = glContext_->createShaderProgram(kPackVertexSource, std::string(kPackFragmentHeader) + kPackFourFragmentBody);
  packTwoProgram_ = glContext_->createShaderProgram(kPackVertexSource, std::string(kPackFragmentHeader) + kPackTwoFragmentBody);
  renderer_ = glContext_->createRenderer();
}

OpenGLContext::~OpenGLContext() {
  if (fontAtlasImage_) {
    static_cast<OpenGLImage&>(*fontAtlasImage_).setRecyclable(false);
    fontAtlasImage_.reset();
  }
  packFourProgram_.reset();
  packTwoProgram_.reset();
  renderer_.reset();
  recycleQueue_.clear();
  deletePending();
}

void OpenGLContext::disposeOf(OpenGLImage* image) {
  image->setRecyclable(false);
  if (std::this_thread::get_id() == owner_) {
    image->decrement();
    return;
  }
  std::lock_guard<std::mutex> lock(pendingMutex_);
  pending_.push_back(image);
  hasPending_.store(true);
}

void OpenGLContext::deletePending() {
  if (!hasPending_.load()) return;
  std::vector<OpenGLImage*> images;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    images.swap(pending_);
    hasPending_.store(false);
  }
  for (OpenGLImage* image : images) image->decrement();
}

Ref<Image> OpenGLContext::createMonochrome(IntVector2D size) {
  deletePending();
  if (Ref<OpenGLMonochrome> image = takeRecycled<OpenGLMonochrome>(size)) return image;
  return Ref<Image>::share(new OpenGLMonochrome(this, size));
}

Ref<Image> OpenGLContext::createRgb(IntVector2D size) {
  deletePending();
  if (Ref<OpenGLRgb> image = takeRecycled<OpenGLRgb>(size)) return image;
  return Ref<Image>::share(new OpenGLRgb(this, size));
}

Ref<Image> OpenGLContext::createRgba(IntVector2D size) {
  deletePending();
  if (Ref<OpenGLRgba> image = takeRecycled<OpenGLRgba>(size)) return image;
  return Ref<Image>::share(new OpenGLRgba(this, size));
}

Ref<Image> OpenGLContext::createUv(IntVector2D size) {
  deletePending();
  if (Ref<OpenGLUv> image = takeRecycled<OpenGLUv>(size)) return image;
  return Ref<Image>::share(new OpenGLUv(this, size));
}

namespace {

template <typename Kind, typename Raster>
Ref<Image> imageFromRaster(OpenGLContext* context, Raster& raster) {
  if (Ref<Kind> image = context->takeRecycled<Kind>(raster.size())) {
    image->upload(&raster);
    return image;
  }
  return Ref<Image>::share(new Kind(context, raster));
}

}  // namespace

Ref<Image> OpenGLContext::createImage(Image* image) {
  deletePending();
  if (auto* raster = dynamic_cast<RasterMonochrome*>(image)) {
    return imageFromRaster<OpenGLMonochrome>(this, *raster);
  }
  if (auto* raster = dynamic_cast<RasterRgb*>(image)) {
    return imageFromRaster<OpenGLRgb>(this, *raster);
  }
  if (auto* raster = dynamic_cast<RasterRgba*>(image)) {
    return imageFromRaster<OpenGLRgba>(this, *raster);
  }
  if (auto* raster = dynamic_cast<RasterUv*>(image)) {
    return imageFromRaster<OpenGLUv>(this, *raster);
  }
  if (dynamic_cast<RasterYuv420Semiplanar*>(image) != nullptr) {
    return createYuv420SemiplanarFrom(image);
  }
  Debug::error("Unknown input format in OpenGLContext createImage");
}

std::unique_ptr<Promise> OpenGLContext::fence() {
  deletePending();
  return issueFence(*glContext_);
}

void OpenGLContext::swapBuffers() { glContext_->swapBuffers(); }

std::unique_ptr<Promise> OpenGLContext::toRasterInto(GpuImage* image, RasterImage* raster) {
  deletePending();
  auto* bufferImage = dynamic_cast<GraphicBufferYuv420Semiplanar*>(raster);
  if (bufferImage == nullptr) {
    return GpuContext::toRasterInto(image, raster);
  }
  // The host's pixels are written only while the buffer is locked for writing.
  GraphicBuffer* buffer = bufferImage->graphicBuffer();
  buffer->lock(kGraphicBufferUsageWrite);
  try {
    GpuContext::toRasterInto(image, raster);
  } catch (...) {
    buffer->unlock();
    throw;
  }
  buffer->unlock();
  return CompletedPromise::create();
}

std::unique_ptr<Future<Ref<RasterImage>>> OpenGLContext::toRasterAsync(GpuImage* image) {
  return std::make_unique<CompletedImageFuture>(toRaster(image));
}

void OpenGLContext::recycle(OpenGLImage* image) {
  image->resetReferences();
  recycleQueue_.add(image);
}

void OpenGLContext::packToRgba(OpenGLImage* image, OpenGLImage* target, IntBox2D viewport) {
  ShaderProgramBase* program = nullptr;
  if (dynamic_cast<OpenGLMonochrome*>(image) != nullptr) {
    program = packFourProgram_.get();
  } else if (dynamic_cast<OpenGLUv*>(image) != nullptr) {
    program = packTwoProgram_.get();
  } else {
    Debug::error("invalid type of GpuImage in packToRgba");
  }
  FramebufferObjectBase& framebuffer = target->framebuffer();
  framebuffer.bind();
  glContext_->setViewport(viewport);
  glContext_->disableBlend();
  program->useProgram();
  image->texture().bind(0);
  program->setUniform("texture0", 0);
  program->setUniform("viewportOrigin", viewport.leftTop.x, viewport.leftTop.y);
  renderer_->drawQuad();
  image->texture().unbind();
  framebuffer.unbind();
}

Image* OpenGLContext::fontAtlasImage() {
  if (!fontAtlasImage_) {
    fontAtlasImage_ = createImage(rasterFontAtlas());
  }
  return fontAtlasImage_.get();
}

}  // namespace stelmar
