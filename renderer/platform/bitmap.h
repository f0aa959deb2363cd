#pragma once
// In-memory bitmaps: 8-bit palettised (palette index = grey level for the
// grey bitmap) and 24-bit (blue, green, red), rows padded to 4 bytes. Row 0
// is the top row. Each bitmap has a canvas that draws on it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphic.h"

enum TPixelFormat : std::uint8_t { pf8bit, pf24bit, pf32bit };

using TPalette = std::array<TRGB, 256>;
// Entry i holds grey level i.
const TPalette& GrayPalette();

class TBitmap : public TGraphic {
 public:
  explicit TBitmap(TPixelFormat format = pf24bit);
  TBitmap(std::int32_t width, std::int32_t height, TPixelFormat format = pf24bit);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  const char* ClassName() const override { return "TBitmap"; }
  void Assign(const TPersistent* Source) override;  // copy of another bitmap (pixels, format, palette)

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  // Resizing keeps the overlapping top-left pixels; new pixels are 0.
  // Negative sizes count as 0.
  void SetWidth(std::int32_t width) { SetSize(width, height_); }
  void SetHeight(std::int32_t height) { SetSize(width_, height); }
  void SetSize(std::int32_t width, std::int32_t height);

  TPixelFormat PixelFormat() const { return format_; }
  // Changing the format converts the pixels (8-bit through the palette;
  // 24/32 to 8-bit by taking the grey of each pixel).
  void SetPixelFormat(TPixelFormat format);
  int BytesPerPixel() const { return format_ == pf8bit ? 1 : format_ == pf24bit ? 3 : 4; }
  std::int32_t BytesPerLine() const { return stride_; }

  // Row access, row 0 at the top. No range check: callers stay in 0..Height-1.
  std::uint8_t* ScanLine(std::int32_t row) { return data_.data() + static_cast<size_t>(row) * stride_; }
  const std::uint8_t* ScanLine(std::int32_t row) const { return data_.data() + static_cast<size_t>(row) * stride_; }

  const TPalette& Palette() const { return palette_; }
  void SetPalette(const TPalette& palette) { palette_ = palette; }

  // Colour of pixel (x, y) as red, green, blue (through the palette for 8-bit).
  TRGB PixelRGB(std::int32_t x, std::int32_t y) const;
  // Palette entry that shows c (for the grey palette: its grey level).
  std::uint8_t PaletteIndexOf(TRGB c) const;
  // c as the bytes of one pixel of this bitmap (index; blue, green, red; alpha 255).
  std::array<std::uint8_t, 4> NativePixel(TRGB c) const;

  TCanvas& Canvas();

  void Draw(TCanvas& canvas, std::int32_t x, std::int32_t y) const override;
  void StretchDraw(TCanvas& canvas, const TRect& rect) const override;
  std::unique_ptr<TGraphic> Clone() const override;

  // Writes this bitmap as a 24-bit uncompressed BMP (see bmp_io.h).
  void SaveToFile(const std::string& path) const;

 private:
  std::int32_t width_ = 0, height_ = 0, stride_ = 0;
  TPixelFormat format_;
  std::vector<std::uint8_t> data_;
  TPalette palette_;
  std::unique_ptr<TCanvas> canvas_;
};

// Copies the w x h block at (sx, sy) of src to (dx, dy) of dst, clipped to
// both bitmaps, converting between pixel formats. Nothing outside is touched.
void CopyBitmapRect(const TBitmap& src, std::int32_t sx, std::int32_t sy, TBitmap& dst, std::int32_t dx,
                    std::int32_t dy, std::int32_t w, std::int32_t h);
// Stretches the whole of src into rect of dst (nearest neighbour), clipped to dst.
void StretchBitmap(const TBitmap& src, TBitmap& dst, const TRect& rect);
