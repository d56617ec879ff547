#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "analysis/LumaLevel.h"
#include "draw/RasterMonochrome.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "settings/MetaSlots.h"

namespace stelmar::analysistest {

// A smooth texture of several plane waves (periods of 9 to 40 pixels), sampled with its
// origin moved by (dx, dy): the same scene shifted exactly by any sub-pixel amount.
inline Ref<RasterMonochrome> texture(int32_t width, int32_t height, float dx = 0.0f, float dy = 0.0f,
                                     int32_t stride = 0, uint32_t seed = 7, double amplitude = 20.0) {
  Ref<RasterMonochrome> image = RasterMonochrome::newWithStride(width, height, stride > 0 ? stride : width);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  std::uniform_real_distribution<double> period(9.0, 40.0);
  struct Wave {
    double kx, ky, phase;
  };
  Wave waves[6];
  for (Wave& w : waves) {
    const double a = angle(random);
    const double k = 6.283185307179586 / period(random);
    w = Wave{k * std::cos(a), k * std::sin(a), angle(random)};
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      double v = 0.0;
      for (const Wave& w : waves) v += std::sin(w.kx * (x - dx) + w.ky * (y - dy) + w.phase);
      image->row(y)[x] = static_cast<uint8_t>(std::lround(std::clamp(128.0 + amplitude * v, 0.0, 255.0)));
    }
  }
  return image;
}

inline LumaLevel levelOf(const RasterMonochrome& raster) {
  return LumaLevel{raster.data(), raster.width(), raster.height(), raster.stride()};
}

// A frame over an image with its own header and a writable table (so the nodes' stores
// change it in place), held for the test's duration.
struct TestFrame {
  explicit TestFrame(Ref<Image> content, float focalLength = 1500.0f)
      : image(std::move(content)),
        header(Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(1000), TimeSpan::fromTicks(0),
                                                            focalLength, TimeSpan::fromTicks(0), 1.0f, 0.0f, 0.0f))),
        table(Ref<Meta>::share(Meta::create(32))) {
    table->setWritable();
    frame = Frame::create(header.get(), image.get(), static_cast<float>(image->width()),
                          static_cast<float>(image->height()), FrameTransform::centred(image->width(), image->height()),
                          table.get());
  }
  Ref<Image> image;
  Ref<FrameHeader> header;
  Ref<Meta> table;
  Frame frame;
};

}  // namespace stelmar::analysistest
