// Renders the glyphs of the character codes 32 to 127 into a sheet of 16 x 6 cells and
// writes it as ASCII art for the monochrome raster's reader, as a C++ raw string
// literal to be included by src/draw/FontAtlas.cpp.
//
// The committed atlases come from the DejaVu fonts of Debian's fonts-dejavu-core
// (DejaVu Sans Mono and DejaVu Sans Mono Bold), whose licence (the Bitstream Vera /
// DejaVu font licence, a permissive free licence) allows redistributing derived
// renderings. Regenerate with:
//   stelmar-fontatlas /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf 16 32 ContextAtlas.inc
//   stelmar-fontatlas /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf 16 32 LoggerAtlas.inc
//   stelmar-fontatlas /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf 10 18 SmallAtlas.inc
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Dark to bright, as the reader expects.
const std::string kAlphabet =
    " .,-_':;!+~=^?*abcdefghijklmnopqrstuvwxyz()[]{}|&%@#0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int fail(const char* message) {
  std::fprintf(stderr, "stelmar-fontatlas: %s\n", message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    return fail("usage: stelmar-fontatlas FONT CELL_WIDTH CELL_HEIGHT OUTPUT");
  }
  const int cellW = std::atoi(argv[2]);
  const int cellH = std::atoi(argv[3]);
  if (cellW < 4 || cellH < 4 || cellW > 256 || cellH > 256) return fail("cell size out of range");
  const int width = cellW * 16;
  const int height = cellH * 6;

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0) return fail("FreeType did not start");
  if (FT_New_Face(library, argv[1], 0, &face) != 0) return fail("cannot read the font");

  // The largest size whose advance and line height fit the cell.
  int pixels = cellH;
  for (; pixels > 4; --pixels) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    const long advance = face->size->metrics.max_advance >> 6;
    const long line = (face->size->metrics.ascender - face->size->metrics.descender) >> 6;
    if (advance <= cellW && line <= cellH) break;
  }
  const long ascender = face->size->metrics.ascender >> 6;
  const long descender = face->size->metrics.descender >> 6;
  const long top = (cellH - (ascender - descender)) / 2;
  const long baseline = top + ascender;

  std::vector<unsigned char> sheet(static_cast<size_t>(width) * height, 0);
  for (int code = 33; code < 127; ++code) {
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const int cellX = (code % 16) * cellW;
    const int cellY = (code / 16 - 2) * cellH;
    const long advance = glyph->advance.x >> 6;
    const long originX = (cellW - advance) / 2 + glyph->bitmap_left;
    const long originY = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
      for (unsigned col = 0; col < glyph->bitmap.width; ++col) {
        const long x = originX + col;
        const long y = originY + row;
        if (x < 0 || y < 0 || x >= cellW || y >= cellH) continue;
        const unsigned char v = glyph->bitmap.buffer[row * glyph->bitmap.pitch + col];
        sheet[static_cast<size_t>(cellY + y) * width + cellX + x] = v;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  std::ofstream out(argv[4]);
  out << "R\"ATLAS(\n<" << kAlphabet << ">\n";
  const int levels = static_cast<int>(kAlphabet.size()) - 1;
  for (int y = 0; y < height; ++y) {
    out << '<';
    for (int x = 0; x < width; ++x) {
      const int v = sheet[static_cast<size_t>(y) * width + x];
      out << kAlphabet[static_cast<size_t>((v * levels + 127) / 255)];
    }
    out << ">\n";
  }
  out << ")ATLAS\"\n";
  return out ? 0 : fail("cannot write the output");
}
