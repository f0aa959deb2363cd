#pragma once
// The glyph mask: an 8-bit coverage image of a text (0 outside, 255 fully
// inside), rendered by supersampling at the quality's Scale and averaging
// each Scale x Scale block. Rows are padded to 4 bytes and stored bottom-up.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "fx_quality.h"
#include "platform/persistent.h"
#include "platform/pixel_ops.h"
#include "platform/types.h"

class TBitmap;
class TFxFont;

// Raised by TFxMask::ScanLine for a row outside 0..Height-1.
class EInvalidLine : public Exception {
 public:
  EInvalidLine() : Exception("Invalid line!") {}
  const char* ClassName() const override { return "EInvalidLine"; }
};

// Supersampling factor of a quality (4, 3, 2, 1; anything else counts as 1).
std::int32_t QualityScale(TFxQuality quality);

// Row stride of an 8-bit image of `width` pixels: (width + 3) div 4 x 4.
constexpr std::int32_t AlignedBytesPerLine(std::int32_t width) { return (width + 3) / 4 * 4; }

// Blur strength factor f = [Amount * 255 / 100] (50 -> 128, 10 -> 26);
// Amount above 100 counts as 100, since a larger f would overshoot the blur.
std::uint32_t BlurFactor(std::uint32_t Amount);

// Averages each Scale x Scale block of a grey image (top row first, `grayStride`
// bytes per row, at least width*Scale x height*Scale pixels) into one byte of
// `mask` (laid out like TFxMask's Data: bottom-up rows of `maskStride` bytes).
// aqHigh / aqLow: block sum >> 4 / >> 2; aqNormal: 3 x 3 block with the
// top-right and bottom-left samples halved, sum >> 3 (full block = 254);
// aqNone: copy. Only the top-left width*Scale x height*Scale area is read;
// padding bytes of the mask are not written.
void ReduceGray(TFxQuality quality, const std::uint8_t* gray, std::int32_t grayStride, std::int32_t width,
                std::int32_t height, std::uint8_t* mask, std::int32_t maskStride);

// Supersampled length rounded up to whole target pixels: (v + scale - 1) div scale.
std::int32_t CeilDivScale(std::int32_t v, std::int32_t scale);

// Italic widening: cx + [cx / length * 0.3] (30 % of the average character
// width), computed exactly in integers as [3 cx / (10 length)] and rounded
// half to even; length 0 leaves cx.
std::int32_t ItalicWidth(std::int32_t cx, std::size_t length);

// Bounding box of an Extent rectangle rotated by Angle radians
// (counter-clockwise on screen) about its centre, and where its top-left
// corner lies in that box when the box is centred on the rotated text.
void RotatedExtent(TSize Extent, double Angle, TSize& Bounding, TPoint& Origin);

class TFxMask : public TPersistent {
 public:
  // An empty mask (0 x 0) at aqNormal. OwnerFont may be null.
  explicit TFxMask(TFxFont* OwnerFont);
  ~TFxMask() override;
  TFxMask(const TFxMask&) = delete;
  TFxMask& operator=(const TFxMask&) = delete;

  const char* ClassName() const override { return "TFxMask"; }
  // Independent copy of another TFxMask (size, quality, buffer with padding);
  // any other source raises the assignment error and leaves this unchanged.
  void Assign(const TPersistent* Source) override;

  TFxQuality Quality() const { return Quality_; }
  // Stores the quality and its Scale; the current content stays as it is.
  void SetQuality(TFxQuality Value);

  std::int32_t Width() const { return Width_; }
  std::int32_t Height() const { return Height_; }
  std::int32_t BytesPerLine() const { return BytesPerLine_; }
  std::int32_t Scale() const { return Scale_; }
  // BytesPerLine x Height bytes, bottom-up rows; empty while the mask is.
  const std::vector<std::uint8_t>& Data() const { return Data_; }

  // Renders Text at its own extent with the reference point at (0, 0).
  void DrawMask(std::u16string_view Text);
  // Makes the mask Extent in size and fills it with the coverage of Text
  // drawn at Origin. An extent without height or with a negative width gives
  // an empty mask; one of width 0 keeps its rows (0 x cy). Without owner
  // canvas nothing changes.
  void DrawMaskEx(std::u16string_view Text, TSize Extent, TPoint Origin) { DrawMaskEx(Text, Extent, Origin, {0, 0}); }
  // As DrawMaskEx with the text moved by Shift supersampled pixels (the text
  // engine puts a text drawn at a render scale where the screen's lies).
  void DrawMaskEx(std::u16string_view Text, TSize Extent, TPoint Origin, TPoint Shift);
  // Where DrawMask puts the left end of Text's baseline, in supersampled
  // pixels from the mask's top-left corner, X right and Y down; (0, 0)
  // without owner canvas.
  void BaselineOrigin(std::u16string_view Text, double& X, double& Y);
  // Size of Text in target pixels with the owner canvas font at this Scale
  // (rotated bounding box for a font with escapement); (0, 0) without canvas.
  TSize TextExtent(std::u16string_view Text);
  // As TextExtent; for a rotated font also sets Origin, the reference point
  // inside the bounding box (otherwise Origin is left untouched).
  void TextExtentEx(std::u16string_view Text, TPoint& Origin, TSize& Extent);

  // Pointer to row Row (0 = top); EInvalidLine unless 0 <= Row < Height.
  std::uint8_t* ScanLine(std::int32_t Row);
  const std::uint8_t* ScanLine(std::int32_t Row) const;
  // Same addressing applied to a buffer laid out like Data, unchecked.
  std::uint8_t* BufferScanLine(std::int32_t Row, std::uint8_t* Buffer) const;

  // Filters: change the content in place, keep the size.
  // Every interior pixel becomes its edge strength; border pixels stay.
  void Outline() { Outline(1); }
  // As Outline with the differences taken Reach pixels apart (a band Reach
  // times as wide); the Reach outermost rows and columns keep their values
  // and a mask with fewer than 2 Reach + 1 rows or columns is not changed.
  void Outline(std::int32_t Reach);
  // One 5 x 5 box blur mixed with the old value by Amount percent (> 100 acts as 100).
  void Blur(std::uint8_t Amount) { Blur(Amount, 5); }
  // As Blur with a Size x Size box (Size odd; an even Size counts as Size + 1,
  // at most 4095): the average rounded to nearest, taps clamped to the mask
  // as for the 5 x 5 box.
  void Blur(std::uint8_t Amount, std::int32_t Size);
  // As Blur with boxes of the given sizes one after the other, each average
  // rounded, and the result mixed with the old value by Amount once (a
  // small box after a wide one softens the wide box's edges). One size is
  // Blur(Amount, Size); none changes nothing.
  void Blur(std::uint8_t Amount, std::span<const std::int32_t> Sizes);
  // Each pixel takes a random pixel up to Amount away; EInvalidLine on 0 rows.
  void Spray(std::int32_t Amount) { Spray(Amount, Width_, Height_); }
  // Spray on a grid of BlocksX x BlocksY blocks (column x lies in block
  // x * BlocksX div Width, rows alike; each count is cut to 1..the mask's
  // side): each block draws its displacement as one pixel of Spray does, in
  // the same order, and every pixel of the block takes the pixel displaced
  // by that many blocks' widths (rounded) - the spray of a BlocksX x BlocksY
  // mask, enlarged. A grid of the mask's own size is Spray itself.
  void Spray(std::int32_t Amount, std::int32_t BlocksX, std::int32_t BlocksY);
  // Reverses each row left to right.
  void HorzMirror();
  // Reverses the order of the rows (padding moves with them).
  void VertMirror();

 private:
  TFxQuality Quality_ = aqNormal;
  std::vector<std::uint8_t> Data_;
  std::int32_t Height_ = 0;
  std::int32_t Width_ = 0;
  std::int32_t GrayBytesPerLine_ = 0;
  std::int32_t BytesPerLine_ = 0;
  std::int32_t Scale_ = 3;
  TFxFont* OwnerFont_;
};
