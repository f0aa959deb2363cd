#pragma once
// Text output onto a bare 8-bit grey buffer, for the glyph mask's
// supersampled rendering: no bitmap object, and the rows that received ink
// are reported so that the caller can reduce and clear just those.

#include <cstdint>
#include <string_view>

#include "font.h"

// An 8-bit surface of Width x Height pixels, row 0 at the top, Stride bytes
// per row, of which Data holds the band of rows Top .. Top + Rows - 1 (Rows
// < 0: every row from Top). Text lands where it lands on the whole surface;
// only the band's rows are written.
struct TGraySurface {
  std::uint8_t* Data = nullptr;
  std::int64_t Stride = 0;
  std::int64_t Width = 0;
  std::int64_t Height = 0;
  std::int64_t Top = 0;
  std::int64_t Rows = -1;
  // Rows (of the whole surface) written by TextOutGray so far; FirstRow > LastRow while none is.
  std::int64_t FirstRow = INT64_MAX;
  std::int64_t LastRow = -1;
};

// TextOutW in white onto an 8-bit grey-palette surface of the same size:
// the pixels it produces are exactly those TextOutW gives on such a bitmap,
// so the surface holds only 0 and 255 where it was 0 before.
void TextOutGray(TGraySurface& surface, std::int32_t x, std::int32_t y, const TLogFont& lf,
                 std::u16string_view text);
