#pragma once

#include <string_view>

namespace stelmar {

// The built-in font atlases as ASCII-art texts of 16 x 6 glyph cells for the codes 32
// to 127, light on dark, in the 88-character alphabet of the monochrome raster's reader.
// Rendered from the DejaVu Sans Mono fonts by tools/fontatlas.

// 256 x 192, cells of 16 x 32: every image context's raster font.
std::string_view contextAtlasText();
// 256 x 192, cells of 16 x 32, bold: the sensor-logging context's font.
std::string_view loggerAtlasText();
// 160 x 108, cells of 10 x 18.
std::string_view smallAtlasText();

}  // namespace stelmar
