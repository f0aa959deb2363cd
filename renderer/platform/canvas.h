#pragma once
// A drawing surface over a bitmap, with a current font and brush. Without a
// target bitmap every operation does nothing. All drawing is clipped to the
// target.

#include <cstdint>
#include <string_view>

#include "font.h"
#include "types.h"

class TBitmap;
class TGraphic;

enum TBrushStyle : std::uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  bool operator==(const TBrush&) const = default;
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap* target = nullptr) : target_(target) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap* Target() const { return target_; }
  void SetTarget(TBitmap* target) { target_ = target; }

  TFont Font;
  TBrush Brush;

  // Fills rect with the brush colour (solid brush); a clear brush fills
  // nothing; hatched brushes draw their lines in the brush colour.
  void FillRect(const TRect& rect);
  // Block copy of the w x h rectangle at (sx, sy) of src to (x, y) of this
  // canvas, clipped to what exists in both.
  void BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const TCanvas& src, std::int32_t sx,
              std::int32_t sy);
  // Draws graphic unscaled at (x, y) / scaled into rect.
  void Draw(std::int32_t x, std::int32_t y, const TGraphic& graphic);
  void StretchDraw(const TRect& rect, const TGraphic& graphic);
  // A 1-pixel frame along the edge of rect in the brush colour.
  void FrameRect(const TRect& rect);
  // UTF-16 text in the current font and font colour, reference point (the
  // top-left of the line box) at (x, y); see text.h.
  void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text);
  // Extent of text in the current font: sum of advances x line height.
  TSize TextExtent(std::u16string_view text) const;

 private:
  TBitmap* target_;
};
