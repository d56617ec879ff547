#pragma once

namespace stelmar {

// The GLSL ES 3.00 fragment programs of the graphic-buffer context that read a plane out
// of the RGBA view of a host YUV buffer (with the packing vertex program): output pixel
// (x, y) of the viewport takes byte x (one channel) or bytes 2x and 2x + 1 (two channels)
// of view row "firstRow" + y, fetched by integer position so no byte is interpolated.
struct GraphicBufferShaders {
  static const char* const unpackOneFragment;
  static const char* const unpackTwoFragment;
};

}  // namespace stelmar
