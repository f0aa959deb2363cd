// In-memory bitmaps, their palettes and the pixel copies between them.

#include "bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bmp_io.h"
#include "canvas.h"

namespace {

// Largest pixel buffer a bitmap may hold (1 GiB).
constexpr std::int64_t kMaxBitmapBytes = std::int64_t{1} << 30;

// Entry i is the grey (i, i, i), so an 8-bit pixel under this palette holds its own grey level and
// IndexMapper can skip the nearest-colour search.
TPalette MakeGrayPalette() {
  TPalette palette{};
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<size_t>(i)] = TRGB{v, v, v};
  }
  return palette;
}

// pf8bit takes 1 byte and pf24bit 3; every other format counts as 4.
int FormatBytes(TPixelFormat format) { return format == pf8bit ? 1 : format == pf24bit ? 3 : 4; }

// Row length in bytes: the pixels rounded up to a multiple of 4.
std::int64_t StrideOf(std::int64_t width, int bytesPerPixel) { return (width * bytesPerPixel + 3) & ~std::int64_t{3}; }

// Grey level of a colour: the common value of a grey, otherwise its luminance
// (ITU-R BT.601 weights, rounded).
std::uint8_t GreyLevel(TRGB c) {
  // Only a shortcut: the weights sum to 1000, so a grey v would give (1000 v + 500) / 1000 = v
  // anyway. Pure red (255, 0, 0) gives (76245 + 500) / 1000 = 76.
  if (c.r == c.g && c.g == c.b) return c.r;
  return static_cast<std::uint8_t>((c.r * 299 + c.g * 587 + c.b * 114 + 500) / 1000);
}

// Index of the palette entry nearest to c (squared distance, first wins).
std::uint8_t NearestEntry(const TPalette& palette, TRGB c) {
  // The start distance is above the largest possible one (3 x 255^2 = 195075), so entry 0 is
  // always taken first and every later entry must be strictly nearer, which keeps the first of
  // equal candidates.
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const TRGB& p = palette[static_cast<size_t>(i)];
    const int dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
      // A distance of 0 cannot be beaten, so the scan stops there.
      if (distance == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Maps colours to palette indices of one 8-bit bitmap; the grey palette
// takes the quick way.
class IndexMapper {
 public:
  // The mapper keeps a reference to the palette, so it must not outlive it. gray_ is true for any
  // palette equal to the grey one, not only the shared object.
  explicit IndexMapper(const TPalette& palette) : palette_(palette), gray_(palette == GrayPalette()) {}
  std::uint8_t operator()(TRGB c) const { return gray_ ? GreyLevel(c) : NearestEntry(palette_, c); }

 private:
  const TPalette& palette_;
  bool gray_;
};

// An 8-bit pixel is a palette index. Other formats store B, G, R in that order; a fourth byte is
// not read here.
TRGB ReadPixel(const std::uint8_t* p, TPixelFormat format, const TPalette& palette) {
  if (format == pf8bit) return palette[*p];
  return TRGB{p[2], p[1], p[0]};
}

// Copies count pixels from s (format sf) to d (format df).
void ConvertSpan(const std::uint8_t* s, TPixelFormat sf, const TPalette& sp, std::uint8_t* d, TPixelFormat df,
                 const IndexMapper& index, std::int32_t count) {
  // Source and target pointers advance by their own pixel sizes, so one call can widen or narrow
  // pixels.
  const int sb = FormatBytes(sf), db = FormatBytes(df);
  for (std::int32_t i = 0; i < count; ++i, s += sb, d += db) {
    const TRGB c = ReadPixel(s, sf, sp);
    if (df == pf8bit) {
      d[0] = index(c);
    } else {
      d[0] = c.b;
      d[1] = c.g;
      d[2] = c.r;
      // A 32-bit target keeps the source's fourth byte only when the source is 32-bit too;
      // otherwise it gets 255. A 24-bit target has no fourth byte to write.
      if (df == pf32bit) d[3] = sf == pf32bit ? s[3] : 255;
    }
  }
}

}  // namespace

// The palette is built once, on the first call, and every caller shares the same object.
const TPalette& GrayPalette() {
  static const TPalette palette = MakeGrayPalette();
  return palette;
}

TBitmap::TBitmap(TPixelFormat format) : format_(format), palette_(GrayPalette()) {}

TBitmap::TBitmap(std::int32_t width, std::int32_t height, TPixelFormat format) : TBitmap(format) {
  SetSize(width, height);
}

TBitmap::~TBitmap() = default;

// Negative sizes count as 0. An unchanged size returns at once and keeps the content.
void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  const int bpp = BytesPerPixel();
  const std::int64_t stride = StrideOf(width, bpp);
  // Example stride: 101 pixels at pf24bit is 303 bytes, rounded to 304. The check throws before
  // anything changes, so the old pixels stay.
  if (stride * height > kMaxBitmapBytes)
    throw Exception("Out of memory: a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels is too large");
  // The new buffer starts zeroed. The overlap of the old and new sizes is copied from the old
  // rows, which ScanLine still reaches because data_ is replaced only afterwards.
  std::vector<std::uint8_t> data(static_cast<size_t>(stride * height), 0);
  const std::int32_t rows = std::min(height, height_);
  const size_t bytes = static_cast<size_t>(std::min(width, width_)) * bpp;
  for (std::int32_t y = 0; y < rows && bytes > 0; ++y)
    std::memcpy(data.data() + static_cast<size_t>(y) * stride, ScanLine(y), bytes);
  data_ = std::move(data);
  width_ = width;
  height_ = height;
  stride_ = static_cast<std::int32_t>(stride);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  const std::int64_t stride = StrideOf(width_, FormatBytes(format));
  // The size check throws before the buffer, format or palette changes.
  if (stride * height_ > kMaxBitmapBytes) throw Exception("Out of memory: bitmap too large for its new format");
  std::vector<std::uint8_t> data(static_cast<size_t>(stride * height_), 0);
  // Into 8 bits the pixels become grey levels of the grey palette.
  const TPalette& target = format == pf8bit ? GrayPalette() : palette_;
  const IndexMapper index(target);
  for (std::int32_t y = 0; y < height_; ++y)
    ConvertSpan(ScanLine(y), format_, palette_, data.data() + static_cast<size_t>(y) * stride, format, index, width_);
  // The palette is replaced only after the conversion, because ConvertSpan reads palette_ as the
  // source palette.
  if (format == pf8bit) palette_ = GrayPalette();
  data_ = std::move(data);
  format_ = format;
  stride_ = static_cast<std::int32_t>(stride);
}

TRGB TBitmap::PixelRGB(std::int32_t x, std::int32_t y) const {
  // A position outside the bitmap gives a value-initialised TRGB rather than an error.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return TRGB{};
  return ReadPixel(ScanLine(y) + static_cast<size_t>(x) * BytesPerPixel(), format_, palette_);
}

// A mapper is built on each call: the grey palette yields the grey level, any other palette the
// nearest entry.
std::uint8_t TBitmap::PaletteIndexOf(TRGB c) const { return IndexMapper(palette_)(c); }

std::array<std::uint8_t, 4> TBitmap::NativePixel(TRGB c) const {
  // An 8-bit pixel is its palette index in the first byte. Wider formats give the stored byte
  // order B, G, R and then 255.
  if (format_ == pf8bit) return {PaletteIndexOf(c), 0, 0, 0};
  return {c.b, c.g, c.r, 255};
}

TCanvas& TBitmap::Canvas() {
  // The canvas is made on first use, owned by the bitmap, and the same one is returned afterwards.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
  return *canvas_;
}

// Assign copies size, format, palette and pixels but not the canvas. Assigning a bitmap to itself
// does nothing.
void TBitmap::Assign(const TPersistent* Source) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(Source)) {
    if (bitmap == this) return;
    width_ = bitmap->width_;
    height_ = bitmap->height_;
    stride_ = bitmap->stride_;
    format_ = bitmap->format_;
    palette_ = bitmap->palette_;
    data_ = bitmap->data_;
    return;
  }
  // Sources that are not bitmaps are passed to the base class.
  TPersistent::Assign(Source);
}

void TBitmap::Draw(TCanvas& canvas, std::int32_t x, std::int32_t y) const {
  // A canvas without a target bitmap draws nothing. The whole bitmap is placed at (x, y), clipped
  // by CopyBitmapRect.
  if (TBitmap* target = canvas.Target()) CopyBitmapRect(*this, 0, 0, *target, x, y, width_, height_);
}

void TBitmap::StretchDraw(TCanvas& canvas, const TRect& rect) const {
  if (TBitmap* target = canvas.Target()) StretchBitmap(*this, *target, rect);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copy = std::make_unique<TBitmap>(format_);
  copy->Assign(this);
  return copy;
}

// The file is always written as a 24-bit BMP, whatever the pixel format.
void TBitmap::SaveToFile(const std::string& path) const { SaveBmp24File(*this, path); }

void CopyBitmapRect(const TBitmap& src, std::int32_t sx, std::int32_t sy, TBitmap& dst, std::int32_t dx,
                    std::int32_t dy, std::int32_t w, std::int32_t h) {
  // Copying within one bitmap reads from a snapshot, so overlapping rows are read before they are
  // overwritten.
  if (&src == &dst) {
    // Overlapping copy within one bitmap: go through a snapshot.
    TBitmap snapshot(src.PixelFormat());
    snapshot.Assign(&src);
    CopyBitmapRect(snapshot, sx, sy, dst, dx, dy, w, h);
    return;
  }
  // Clip in 64 bits so that extreme offsets cannot overflow.
  std::int64_t x0 = 0, y0 = 0, x1 = w, y1 = h;  // block coordinates
  // Block offsets are clipped so both the source and the target stay inside their bitmaps.
  // Example: sx = -3, dx = 2, w = 10, source width 5, target width 8 give x0 = 3 and x1 = min(10,
  // 8, 6) = 6, so source columns 0..2 land on target columns 5..7.
  x0 = std::max({x0, -std::int64_t{sx}, -std::int64_t{dx}});
  y0 = std::max({y0, -std::int64_t{sy}, -std::int64_t{dy}});
  x1 = std::min({x1, std::int64_t{src.Width()} - sx, std::int64_t{dst.Width()} - dx});
  y1 = std::min({y1, std::int64_t{src.Height()} - sy, std::int64_t{dst.Height()} - dy});
  if (x1 <= x0 || y1 <= y0) return;
  const auto count = static_cast<std::int32_t>(x1 - x0);
  const int sb = src.BytesPerPixel(), db = dst.BytesPerPixel();
  // A raw copy is allowed only when indices or bytes mean the same colours. For 8-bit pixels that
  // requires equal palettes.
  const bool sameLayout =
      src.PixelFormat() == dst.PixelFormat() && (src.PixelFormat() != pf8bit || src.Palette() == dst.Palette());
  const IndexMapper index(dst.Palette());
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::uint8_t* s = src.ScanLine(static_cast<std::int32_t>(sy + y)) + (sx + x0) * sb;
    std::uint8_t* d = dst.ScanLine(static_cast<std::int32_t>(dy + y)) + (dx + x0) * db;
    if (sameLayout)
      std::memcpy(d, s, static_cast<size_t>(count) * sb);
    else
      ConvertSpan(s, src.PixelFormat(), src.Palette(), d, dst.PixelFormat(), index, count);
  }
}

void StretchBitmap(const TBitmap& src, TBitmap& dst, const TRect& rect) {
  // An empty source or a rectangle of zero width or height draws nothing. A self-stretch reads
  // from a snapshot, as in CopyBitmapRect.
  if (src.Empty() || rect.Left == rect.Right || rect.Top == rect.Bottom) return;
  if (&src == &dst) {
    TBitmap snapshot(src.PixelFormat());
    snapshot.Assign(&src);
    StretchBitmap(snapshot, dst, rect);
    return;
  }
  // A rectangle given right-to-left or bottom-to-top mirrors the picture.
  const bool flipX = rect.Right < rect.Left, flipY = rect.Bottom < rect.Top;
  const std::int64_t left = std::min(rect.Left, rect.Right), top = std::min(rect.Top, rect.Bottom);
  const std::int64_t dw = std::abs(std::int64_t{rect.Right} - rect.Left);
  const std::int64_t dh = std::abs(std::int64_t{rect.Bottom} - rect.Top);
  // Clipping applies to the target only; sourceOf keeps the scale of the unclipped rectangle.
  const std::int64_t x0 = std::max<std::int64_t>(left, 0), x1 = std::min<std::int64_t>(left + dw, dst.Width());
  const std::int64_t y0 = std::max<std::int64_t>(top, 0), y1 = std::min<std::int64_t>(top + dh, dst.Height());
  if (x1 <= x0 || y1 <= y0) return;
  // Nearest neighbour: target pixel centre mapped into the source.
  auto sourceOf = [](std::int64_t offset, std::int64_t span, std::int64_t size, bool flip) {
    // Floor of (offset + 0.5) x size / span always lies in 0..size-1. Example: span 4 and size 2
    // map offsets 0, 1, 2, 3 to 0, 0, 1, 1.
    std::int64_t s = (offset * 2 + 1) * size / (span * 2);
    return static_cast<std::int32_t>(flip ? size - 1 - s : s);
  };
  std::vector<std::int32_t> columns(static_cast<size_t>(x1 - x0));
  // Source columns are computed once and reused for every target row.
  for (std::int64_t x = x0; x < x1; ++x) columns[static_cast<size_t>(x - x0)] = sourceOf(x - left, dw, src.Width(), flipX);
  const int sb = src.BytesPerPixel(), db = dst.BytesPerPixel();
  const IndexMapper index(dst.Palette());
  for (std::int64_t y = y0; y < y1; ++y) {
    const std::uint8_t* s = src.ScanLine(sourceOf(y - top, dh, src.Height(), flipY));
    std::uint8_t* d = dst.ScanLine(static_cast<std::int32_t>(y)) + x0 * db;
    for (std::int32_t column : columns) {
      // Pixels go one at a time through ConvertSpan, even when the formats match.
      ConvertSpan(s + static_cast<size_t>(column) * sb, src.PixelFormat(), src.Palette(), d, dst.PixelFormat(), index,
                  1);
      d += db;
    }
  }
}
