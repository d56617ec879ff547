/*
 * Checks GL textures and framebuffers by sending known bytes to the GPU and comparing what comes
 * back. Helpers build patterned source rows and the RGBA bytes they should read back as, and the
 * tests vary format, width and stride around them. Other tests cover refused arguments, filter
 * settings, volume textures, readbacks into padded memory and which framebuffer a clear reaches.
 * Several tests also check that GL state shared by the whole context, such as pixel store values
 * and bindings, is back at its defaults after a call.
 */
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "gpu/opengl/FramebufferObject.h"
#include "gpu/opengl/Texture.h"

namespace stelmar {
namespace {

using gputest::GlTest;
using gputest::readTexture;

class TextureTest : public GlTest {};

// Source rows with a distinct value in every byte, sized exactly to the last row's
// pixels (no padding after it), so that any read past the buffer shows under ASan.
std::vector<uint8_t> makeRows(int32_t width, int32_t height, int32_t stride, int32_t bytesPerPixel) {
  // The last row counts only its pixels. For width 637, height 4, stride 640 and 1 byte per pixel
  // this is 3 * 640 + 637 = 2557 bytes, not 2560.
  const size_t size = static_cast<size_t>(height - 1) * stride + static_cast<size_t>(width) * bytesPerPixel;
  std::vector<uint8_t> rows(size, 0xEE);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width * bytesPerPixel; ++x) {
      // Neighbouring bytes differ by 7 and neighbouring rows by 31, modulo 256, so a row that is
      // shifted or read at the wrong stride does not match. Row 1, byte 2 holds 31 + 14 + 3 = 48.
      // Padding keeps the 0xEE filler.
      rows[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>((y * 31 + x * 7 + 3) & 0xFF);
    }
  }
  return rows;
}

// The RGBA bytes that a texture of the format reads back as: missing channels are 0,
// a missing alpha is 255.
std::vector<uint8_t> expectedReadBack(const std::vector<uint8_t>& rows, int32_t width, int32_t height,
                                      int32_t stride, int32_t bytesPerPixel) {
  // The result is tightly packed at 4 bytes per pixel whatever the source stride, so it can be
  // compared directly with the readback.
  std::vector<uint8_t> expected(static_cast<size_t>(width) * height * 4);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* out = &expected[(static_cast<size_t>(y) * width + x) * 4];
      const uint8_t* in = &rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * bytesPerPixel];
      out[0] = 0;
      out[1] = 0;
      out[2] = 0;
      out[3] = 255;
      // Overwrites the defaults with the channels the source has. With 2 bytes per pixel, red and
      // green are copied while blue stays 0 and alpha 255; with 4 the default alpha is replaced as
      // well.
      for (int32_t c = 0; c < bytesPerPixel; ++c) out[c] = in[c];
    }
  }
  return expected;
}

// The stride is in bytes. In {3, 2, 321, 3, 643} a row takes 642 bytes and one byte of padding
// follows, so the stride cannot be written as a whole number of 2-byte pixels.
struct RoundTrip {
  int32_t format;
  int32_t bytesPerPixel;
  int32_t width;
  int32_t height;
  int32_t stride;
};

// Odd widths, tight rows that are not a multiple of 4, padded rows, and strides that
// are not a whole number of pixels.
const RoundTrip kRoundTrips[] = {
    {0, 1, 638, 5, 638},   {0, 1, 637, 4, 640},  {0, 1, 100, 3, 128}, {3, 2, 319, 4, 638},
    {3, 2, 321, 3, 643},   {2, 3, 641, 3, 1923}, {2, 3, 17, 5, 64},   {1, 4, 33, 4, 33 * 4 + 8},
    {1, 4, 31, 3, 31 * 4 + 2},
};

TEST_F(TextureTest, UploadAndReadBackAreByteExact) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " width " << c.width << " stride " << c.stride);
    const std::vector<uint8_t> rows = makeRows(c.width, c.height, c.stride, c.bytesPerPixel);
    const std::vector<uint8_t> expected = expectedReadBack(rows, c.width, c.height, c.stride, c.bytesPerPixel);
    // Allocation from the pixels, then a full upload over blank storage.
    auto allocated = context_->createTexture(c.format, c.width, c.height, c.stride, rows.data(), 1);
    EXPECT_EQ(readTexture(*context_, *allocated), expected);
    auto uploaded = context_->createTexture(c.format, c.width, c.height, c.stride, nullptr, 1);
    // Storage was created without pixels, so a match here can come only from this upload.
    uploaded->upload(rows.data(), c.stride);
    EXPECT_EQ(readTexture(*context_, *uploaded), expected);
    // Transfers leave the pixel store as GL's defaults.
    GLint value = -1;
    // These values belong to the GL context, not to the texture. One left changed would alter how
    // later uploads step through their rows.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &value);
    EXPECT_EQ(value, 0);
  }
}

TEST_F(TextureTest, RejectsStrideShorterThanARow) {
  std::vector<uint8_t> rows(100 * 4);
  // A row needs 100 * 3 = 300 bytes, so 299 is the largest stride that must be refused.
  EXPECT_EQ(raisedMessage([&] { context_->createTexture(2, 100, 4, 299, rows.data(), 1); }),
            "Texture stride 299 is smaller than a row of 100 x 3 bytes");
  auto texture = context_->createTexture(0, 100, 4, 100, nullptr, 1);
  // The same rule holds for an upload into existing storage, where a row is 100 bytes and the
  // stride is one short.
  EXPECT_EQ(raisedMessage([&] { texture->upload(rows.data(), 99); }),
            "Texture stride 99 is smaller than a row of 100 x 1 bytes");
}

TEST_F(TextureTest, FormatsAndTargets) {
  struct Case {
    int32_t format;
    GLenum target;
    GLenum pixelFormat;
    GLenum internalFormat;
    int32_t bytesPerPixel;
  };
  // The format numbers do not follow the channel count: 2 has three bytes per pixel and 3 has two.
  // Formats 0 and 4 differ only in their target.
  const Case cases[] = {{0, GL_TEXTURE_2D, GL_RED, GL_R8, 1},
                        {1, GL_TEXTURE_2D, GL_RGBA, GL_RGBA8, 4},
                        {2, GL_TEXTURE_2D, GL_RGB, GL_RGB8, 3},
                        {3, GL_TEXTURE_2D, GL_RG, GL_RG8, 2},
                        {4, 0x8D65, GL_RED, GL_R8, 1}};
  for (const Case& c : cases) {
    // The final 0 asks for no storage, so the checked values depend on the format alone, yet the
    // texture already has a GL name.
    Texture texture(c.format, 4, 4, 0, nullptr, 0);
    EXPECT_EQ(texture.target(), c.target);
    EXPECT_EQ(texture.pixelFormat(), c.pixelFormat);
    EXPECT_EQ(texture.internalFormat(), c.internalFormat);
    EXPECT_EQ(texture.bytesPerPixel(), c.bytesPerPixel);
    EXPECT_NE(texture.name(), 0u);
  }
  // The values just outside the accepted range of 0 to 4, one on each side.
  for (int32_t bad : {5, -1}) {
    EXPECT_EQ(raisedMessage([&] { context_->createTexture(bad, 4, 4, 4, nullptr, 1); }), "Unknown texture format");
  }
}

TEST_F(TextureTest, FilterSetters) {
  auto texture = context_->createTexture(0, 8, 8, 8, nullptr, 1);
  // The binding query answers for the active unit only, so the check of the active unit is what
  // makes the second value mean unit 0.
  auto expectUnitZeroUnbound = [] {
    GLint active = 0;
    GLint bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(bound, 0);
  };
  // GL reads parameters from the bound texture, so it is bound for the query and then unbound,
  // which keeps the next expectUnitZeroUnbound meaningful.
  auto parameter = [&](GLenum name) {
    texture->bind(0);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    texture->unbind();
    return value;
  };
  // The index is the number passed to setMinFilter, so the order of this table matters: 2 must
  // give GL_LINEAR_MIPMAP_NEAREST, for example.
  const GLint minFilters[] = {GL_NEAREST,
                              GL_LINEAR,
                              GL_LINEAR_MIPMAP_NEAREST,
                              GL_LINEAR_MIPMAP_LINEAR,
                              GL_NEAREST_MIPMAP_NEAREST,
                              GL_NEAREST_MIPMAP_LINEAR};
  // Starts from another unit, so that the first setter has to switch to unit 0 itself for the
  // check to pass.
  glActiveTexture(GL_TEXTURE3);
  for (int32_t i = 0; i < 6; ++i) {
    texture->setMinFilter(i);
    expectUnitZeroUnbound();
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), minFilters[i]);
  }
  texture->setMagFilter(1);
  expectUnitZeroUnbound();
  EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  // Before this call the mag filter is GL_LINEAR and the min filter is still
  // GL_NEAREST_MIPMAP_LINEAR from the last loop pass. Finding GL_NEAREST in both shows that one
  // call sets both.
  texture->setFilter(0);
  expectUnitZeroUnbound();
  EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);

  EXPECT_EQ(raisedMessage([&] { texture->setMinFilter(6); }), "Interpolation type not supported for MinFilter");
  EXPECT_EQ(raisedMessage([&] { texture->setMinFilter(-1); }), "Interpolation type not supported for MinFilter");
  EXPECT_EQ(raisedMessage([&] { texture->setMagFilter(2); }), "Interpolation type not supported for MagFilter");
  // 2 is a valid min filter but not a valid mag filter, so setFilter accepts only values that suit
  // both, and the error names MagFilter.
  EXPECT_EQ(raisedMessage([&] { texture->setFilter(2); }), "Interpolation type not supported for MagFilter");
}

TEST_F(TextureTest, TextureWithoutStorageMakesAnIncompleteFramebuffer) {
  auto texture = context_->createTexture(1, 8, 6, 32, nullptr, 0);
  EXPECT_NE(texture->name(), 0u);
  const std::string message = raisedMessage([&] { context_->createFramebufferObject(*texture, 8, 6); });
  // rfind from position 0 tests for a prefix. The prefix ends at INCOMPLETE, so the test does not
  // depend on which incomplete status the driver reports.
  EXPECT_EQ(message.rfind("glCheckFramebufferStatus failed with status: GL_FRAMEBUFFER_INCOMPLETE", 0), 0u)
      << message;
  EXPECT_NE(message.find(" for texture of size 8 x 6"), std::string::npos) << message;
}

TEST_F(TextureTest, VolumeTextureKeepsOddRowsApart) {
  // 5 x 3 x 2 bytes, tightly packed: odd rows that the default alignment would shear.
  const int32_t w = 5, h = 3, d = 2;
  std::vector<uint8_t> voxels(w * h * d);
  // The 30 voxels run from 10 to 97 without wrapping, so each value occurs once and a misplaced
  // row or layer is noticed.
  for (size_t i = 0; i < voxels.size(); ++i) voxels[i] = static_cast<uint8_t>(10 + i * 3);
  // The first pass hands the voxels to the constructor; the second creates blank storage and fills
  // it through upload, so both paths are tested.
  for (int pass = 0; pass < 2; ++pass) {
    VolumeTexture volume(w, h, d, pass == 0 ? voxels.data() : nullptr);
    if (pass == 1) volume.upload(voxels.data());
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    for (int32_t layer = 0; layer < d; ++layer) {
      // GLES has no call that reads a texture's pixels directly, so each layer is attached to a
      // framebuffer in turn and read from there.
      glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, volume.name(), 0, layer);
      ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
      std::vector<uint8_t> rgba(w * h * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      for (int32_t i = 0; i < w * h; ++i) {
        // Only red carries the voxel, hence every fourth byte. Layer 1, texel 4 is voxel 1 * 15 +
        // 4 = 19, which holds 67.
        EXPECT_EQ(rgba[i * 4], voxels[layer * w * h + i]) << "layer " << layer << " texel " << i;
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
  }
}

TEST_F(TextureTest, ReadPixelsChecksTheRaster) {
  const int32_t w = 100, h = 50;
  std::vector<uint8_t> rows = makeRows(w, h, w * 4, 4);
  auto texture = context_->createTexture(1, w, h, w * 4, rows.data(), 1);
  auto framebuffer = context_->createFramebufferObject(*texture, w, h);
  // A raster with rows 512 bytes apart (row length 128 pixels) keeps its padding.
  std::vector<uint8_t> padded(static_cast<size_t>(512) * h, 0xAB);
  // The raster may be larger than the framebuffer: it is 128 pixels wide, but only the 400 bytes
  // of the 100 framebuffer pixels are written in each row.
  framebuffer->readPixels(padded.data(), 128, h, 512);
  for (int32_t y = 0; y < h; ++y) {
    EXPECT_EQ(std::memcmp(&padded[y * 512], &rows[y * w * 4], w * 4), 0) << "row " << y;
    // Byte 400 is the first one after the pixels, where a write that ran too far would show first.
    EXPECT_EQ(padded[y * 512 + w * 4], 0xAB) << "row " << y;
  }
  // Rows that are not a whole number of pixels apart.
  std::vector<uint8_t> odd(static_cast<size_t>(w * 4 + 3) * h, 0xCD);
  // GL's pack row length counts whole pixels, and 403 bytes is not a multiple of 4, so this stride
  // cannot be expressed by that setting alone.
  framebuffer->readPixels(odd.data(), w, h, w * 4 + 3);
  for (int32_t y = 0; y < h; ++y) {
    EXPECT_EQ(std::memcmp(&odd[y * (w * 4 + 3)], &rows[y * w * 4], w * 4), 0) << "row " << y;
  }
  // Too small in any direction: refused before GL writes anything.
  std::vector<uint8_t> small(static_cast<size_t>(w * 4) * h);
  EXPECT_EQ(raisedMessage([&] { framebuffer->readPixels(small.data(), w, h - 1, w * 4); }),
            "readPixels of a 100 x 50 framebuffer into a 100 x 49 raster with stride 400");
  EXPECT_EQ(raisedMessage([&] { framebuffer->readPixels(small.data(), w - 1, h, w * 4); }),
            "readPixels of a 100 x 50 framebuffer into a 99 x 50 raster with stride 400");
  // 399 is one byte less than a row of 100 * 4, so the stride is refused although width and height
  // fit.
  EXPECT_EQ(raisedMessage([&] { framebuffer->readPixels(small.data(), w, h, w * 4 - 1); }),
            "readPixels of a 100 x 50 framebuffer into a 100 x 50 raster with stride 399");
  // Checked after both successful and refused reads, since a leftover row length would change the
  // layout of later reads from this context.
  GLint rowLength = -1;
  glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
  EXPECT_EQ(rowLength, 0);
}

TEST_F(TextureTest, ClearUsesTheBoundFramebuffer) {
  auto a = context_->createTexture(1, 2, 2, 8, nullptr, 1);
  auto b = context_->createTexture(1, 2, 2, 8, nullptr, 1);
  auto fa = context_->createFramebufferObject(*a, 2, 2);
  auto fb = context_->createFramebufferObject(*b, 2, 2);
  fa->bind();
  fa->setClearColor(ColorRgba(0, 0, 255, 255));
  fa->clear();
  fb->bind();
  // The clear below uses this colour although it is called on fa, because both the target and the
  // colour come from the current GL state. Texture a therefore keeps its blue.
  fb->setClearColor(ColorRgba(255, 128, 0, 255));
  fa->clear();  // clears b, which is bound
  fb->unbind();
  std::vector<uint8_t> pixels(16);
  // No framebuffer is bound by the test at this point; readPixels has to select its own, or the
  // two reads could not differ.
  fa->readPixels(pixels.data(), 2, 2, 8);
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
  fb->readPixels(pixels.data(), 2, 2, 8);
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 128, 0, 255}));
  fb->invalidate();
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// Rasters of each uploaded kind with odd widths and padded strides, read back into an
// RGBA raster with padding of its own; every pixel byte must survive exactly.
template <typename Raster>
void rasterRoundTrip(Context& context, int32_t format, int32_t width, int32_t height, int32_t stride) {
  SCOPED_TRACE(testing::Message() << Raster::kName << " " << width << " x " << height << " stride " << stride);
  const int32_t n = Raster::kChannels;
  Ref<Raster> source = Raster::newWithStride(width, height, stride);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width * n; ++x) source->row(y)[x] = static_cast<uint8_t>((x * 13 + y * 5 + 1) & 0xFF);
  }
  // The stride can be 0 because no pixels are passed; the upload that follows takes its layout
  // from the raster.
  auto texture = context.createTexture(format, width, height, 0, nullptr, 1);
  texture->upload(*source);
  auto framebuffer = context.createFramebufferObject(*texture, width, height);
  // The target has 12 bytes of padding per row, unlike the source, so the strides of the upload
  // and the readback cannot be mixed up unnoticed.
  Ref<RasterRgba> target = RasterRgba::newWithStride(width, height, width * 4 + 12);
  framebuffer->readPixels(*target);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* in = source->row(y) + x * n;
      const uint8_t* out = target->row(y) + x * 4;
      for (int32_t c = 0; c < 4; ++c) {
        // For a two-channel raster this expects the source bytes in channels 0 and 1, then 0, then
        // 255.
        const uint8_t expected = c < n ? in[c] : (c == 3 ? 255 : 0);
        ASSERT_EQ(out[c], expected) << "pixel " << x << ", " << y << " channel " << c;
      }
    }
  }
}

// The raster type and the format number must agree on bytes per pixel, and the template does not
// check it: RasterMonochrome goes with 0, RasterUv with 3 and RasterRgba with 1.
TEST_F(TextureTest, RasterRoundTrips) {
  rasterRoundTrip<RasterMonochrome>(*context_, 0, 638, 7, 638);
  rasterRoundTrip<RasterMonochrome>(*context_, 0, 637, 5, 640);
  rasterRoundTrip<RasterUv>(*context_, 3, 319, 6, 638);
  rasterRoundTrip<RasterUv>(*context_, 3, 321, 5, 643);
  rasterRoundTrip<RasterRgba>(*context_, 1, 33, 9, 33 * 4 + 8);
  rasterRoundTrip<RasterRgba>(*context_, 1, 31, 3, 31 * 4 + 2);
}

TEST_F(TextureTest, RasterMustMatchTheTexture) {
  auto texture = context_->createTexture(0, 16, 8, 16, nullptr, 1);
  EXPECT_EQ(raisedMessage([&] { texture->upload(*RasterMonochrome::newWithStride(16, 7, 16)); }),
            "Upload of a 16 x 7 raster of 1 bytes per pixel into a 16 x 8 texture of 1");
  // The size matches here and the stride of 32 fits 16 two-byte pixels, so only the bytes per
  // pixel can cause the refusal.
  EXPECT_EQ(raisedMessage([&] { texture->upload(*RasterUv::newWithStride(16, 8, 32)); }),
            "Upload of a 16 x 8 raster of 2 bytes per pixel into a 16 x 8 texture of 1");
  auto framebuffer = context_->createFramebufferObject(*context_->createTexture(1, 16, 8, 64, nullptr, 1), 16, 8);
  // A stride of 64 would hold 16 RGBA pixels, so the raster is refused for its width of 15 and not
  // for its stride.
  Ref<RasterRgba> small = RasterRgba::newWithStride(15, 8, 64);
  EXPECT_EQ(raisedMessage([&] { framebuffer->readPixels(*small); }),
            "readPixels of a 16 x 8 framebuffer into a 15 x 8 raster with stride 64");
}

}  // namespace
}  // namespace stelmar
