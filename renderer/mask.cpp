// Glyph mask: measuring, supersampled rasterisation and the block reduction.

#include "mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "fx_font.h"
#include "platform/text.h"
#include "platform/text_p.h"
#include "render_progress.h"

namespace {

// Row r (0 = top) of a bottom-up buffer of `height` rows.
inline std::uint8_t* BottomUpRow(std::uint8_t* buffer, std::int32_t height, std::int32_t stride, std::int32_t r) {
  return buffer + static_cast<std::ptrdiff_t>(height - 1 - r) * stride;
}

// The owner canvas font's description with height and width multiplied by
// scale (signs kept, a zero width stays zero); every other field as it is.
TLogFont ScaledLogFont(const TLogFont& lf, std::int32_t scale) {
  TLogFont scaled = lf;
  scaled.Height = SaturateInt32(static_cast<std::int64_t>(lf.Height) * scale);
  scaled.Width = SaturateInt32(static_cast<std::int64_t>(lf.Width) * scale);
  return scaled;
}

// Largest coverage buffer a mask may hold (1 GiB, as for a bitmap).
constexpr std::int64_t kMaxMaskBytes = std::int64_t{1} << 30;

// The supersampled grey image is drawn and reduced in bands of whole mask
// rows of about this size, so a large mask needs no more than one band of
// it at a time. A grey image up to this size is one band: its text is drawn
// once, exactly as one text output gives it. (Drawn in bands, the platform
// rasteriser may decide a few thin-stroke dropout pixels differently, about
// one in a million.)
constexpr std::int64_t kGrayBandBytes = std::int64_t{64} << 20;

// Escapement (tenths of a degree) in radians.
inline double EscapementAngle(const TLogFont& lf) { return lf.Escapement * std::numbers::pi / 1800.0; }

void ReduceHigh(const std::uint8_t* gray, std::int32_t gs, std::int32_t width, std::int32_t height, std::uint8_t* mask,
                std::int32_t ms) {
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* g0 = gray + static_cast<std::ptrdiff_t>(4 * y) * gs;
    const std::uint8_t* g1 = g0 + gs;
    const std::uint8_t* g2 = g1 + gs;
    const std::uint8_t* g3 = g2 + gs;
    std::uint8_t* dst = BottomUpRow(mask, height, ms, y);
    std::int32_t x = 0;
#if defined(__SSE2__)
    // Eight blocks at a time: 32 bytes of each of the four rows. Adjacent
    // bytes are added in 16-bit lanes (at most 4 x 510), lane pairs in 32-bit
    // ones (at most 4080), then shifted and packed back to bytes.
    const __m128i lowBytes = _mm_set1_epi16(0x00FF), ones = _mm_set1_epi16(1);
    const auto pairSums = [&](std::ptrdiff_t offset) {
      __m128i sum = _mm_setzero_si128();
      for (const std::uint8_t* row : {g0, g1, g2, g3}) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset));
        sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_and_si128(v, lowBytes), _mm_srli_epi16(v, 8)));
      }
      return _mm_srli_epi32(_mm_madd_epi16(sum, ones), 4);
    };
    for (; x + 8 <= width; x += 8) {
      const __m128i blocks = _mm_packs_epi32(pairSums(4 * x), pairSums(4 * x + 16));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(blocks, blocks));
    }
#endif
    for (; x < width; ++x) {
      const std::uint8_t* b0 = g0 + 4 * x;
      const std::uint8_t* b1 = g1 + 4 * x;
      const std::uint8_t* b2 = g2 + 4 * x;
      const std::uint8_t* b3 = g3 + 4 * x;
      const std::uint32_t sum = b0[0] + b0[1] + b0[2] + b0[3] + b1[0] + b1[1] + b1[2] + b1[3] + b2[0] + b2[1] +
                                b2[2] + b2[3] + b3[0] + b3[1] + b3[2] + b3[3];
      dst[x] = static_cast<std::uint8_t>(sum >> 4);
    }
  }
}

void ReduceNormal(const std::uint8_t* gray, std::int32_t gs, std::int32_t width, std::int32_t height,
                  std::uint8_t* mask, std::int32_t ms) {
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* g0 = gray + static_cast<std::ptrdiff_t>(3 * y) * gs;
    const std::uint8_t* g1 = g0 + gs;
    const std::uint8_t* g2 = g1 + gs;
    std::uint8_t* dst = BottomUpRow(mask, height, ms, y);
    for (std::int32_t x = 0; x < width; ++x, g0 += 3, g1 += 3, g2 += 3) {
      // Top-right and bottom-left samples at half weight: the weights sum to 8.
      const std::uint32_t sum =
          g0[0] + g0[1] + (g0[2] >> 1) + g1[0] + g1[1] + g1[2] + (g2[0] >> 1) + g2[1] + g2[2];
      dst[x] = static_cast<std::uint8_t>(sum >> 3);
    }
  }
}

void ReduceLow(const std::uint8_t* gray, std::int32_t gs, std::int32_t width, std::int32_t height, std::uint8_t* mask,
               std::int32_t ms) {
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* g0 = gray + static_cast<std::ptrdiff_t>(2 * y) * gs;
    const std::uint8_t* g1 = g0 + gs;
    std::uint8_t* dst = BottomUpRow(mask, height, ms, y);
    for (std::int32_t x = 0; x < width; ++x, g0 += 2, g1 += 2) {
      const std::uint32_t sum = g0[0] + g0[1] + g1[0] + g1[1];
      dst[x] = static_cast<std::uint8_t>(sum >> 2);
    }
  }
}

void ReduceNone(const std::uint8_t* gray, std::int32_t gs, std::int32_t width, std::int32_t height, std::uint8_t* mask,
                std::int32_t ms) {
  for (std::int32_t y = 0; y < height; ++y)
    std::copy_n(gray + static_cast<std::ptrdiff_t>(y) * gs, width, BottomUpRow(mask, height, ms, y));
}

// The supersampled grey image of DrawMaskEx. One buffer per thread serves
// every mask: it is kept between drawings, all zero, so that a drawing
// neither allocates nor clears the whole image; only the rows the text
// touched are cleared again, right after they are reduced. A buffer larger
// than kKeptGrayBytes is given back after use, so an idle process holds at
// most that much besides the masks' own coverage buffers.
constexpr std::size_t kKeptGrayBytes = std::size_t{8} << 20;

struct GrayScratch {
  std::vector<std::uint8_t> bytes;
  bool clean = true;  // every byte is 0

  // At least size bytes, all 0.
  std::uint8_t* Acquire(std::size_t size) {
    if (!clean) {
      std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
      clean = true;
    }
    if (bytes.size() < size) {
      bytes = std::vector<std::uint8_t>();  // the old buffer goes before the new one comes
      bytes.resize(size);
    }
    clean = false;  // until the caller has cleared what it drew
    return bytes.data();
  }
  // The caller has set every byte it wrote back to 0.
  void Release() {
    clean = true;
    if (bytes.size() > kKeptGrayBytes) bytes = std::vector<std::uint8_t>();
  }
};

GrayScratch& Scratch() {
  thread_local GrayScratch scratch;
  return scratch;
}

}  // namespace

std::int32_t QualityScale(TFxQuality quality) {
  switch (quality) {
    case aqHigh:
      return 4;
    case aqNormal:
      return 3;
    case aqLow:
      return 2;
    default:
      return 1;
  }
}

void ReduceGray(TFxQuality quality, const std::uint8_t* gray, std::int32_t grayStride, std::int32_t width,
                std::int32_t height, std::uint8_t* mask, std::int32_t maskStride) {
  // Nothing to produce: no reads at all.
  if (width <= 0 || height <= 0) return;
  switch (quality) {
    case aqHigh:
      return ReduceHigh(gray, grayStride, width, height, mask, maskStride);
    case aqNormal:
      return ReduceNormal(gray, grayStride, width, height, mask, maskStride);
    case aqLow:
      return ReduceLow(gray, grayStride, width, height, mask, maskStride);
    default:
      return ReduceNone(gray, grayStride, width, height, mask, maskStride);
  }
}

std::int32_t CeilDivScale(std::int32_t v, std::int32_t scale) {
  if (v <= 0 || scale <= 0) return 0;
  return static_cast<std::int32_t>((static_cast<std::int64_t>(v) + scale - 1) / scale);
}

std::int32_t ItalicWidth(std::int32_t cx, std::size_t length) {
  if (length == 0) return cx;
  // cx / length x 0.3 = 3 cx / (10 length), exactly. From a length of 2^31
  // on, |3 cx| < 10 length / 2 and the widening is 0 in any case.
  const std::int64_t chars = static_cast<std::int64_t>(std::min<std::size_t>(length, std::numeric_limits<std::int32_t>::max()));
  return SaturateInt32(cx + RoundDivHalfEven(3 * static_cast<std::int64_t>(cx), 10 * chars));
}

void RotatedExtent(TSize Extent, double Angle, TSize& Bounding, TPoint& Origin) {
  const double phi = -Angle;
  const double s = std::sin(phi), c = std::cos(phi);
  const double hw = Extent.cx / 2.0, hh = Extent.cy / 2.0;
  // The four corners about the centre, each coordinate rounded on its own.
  const std::int64_t xs[4] = {RoundHalfEven(-hw * c + hh * s), RoundHalfEven(hw * c + hh * s),
                              RoundHalfEven(-hw * c - hh * s), RoundHalfEven(hw * c - hh * s)};
  const std::int64_t ys[4] = {RoundHalfEven(-hw * s - hh * c), RoundHalfEven(hw * s - hh * c),
                              RoundHalfEven(-hw * s + hh * c), RoundHalfEven(hw * s + hh * c)};
  const auto [xmin, xmax] = std::minmax_element(xs, xs + 4);
  const auto [ymin, ymax] = std::minmax_element(ys, ys + 4);
  Bounding = TSize{SaturateInt32(*xmax - *xmin), SaturateInt32(*ymax - *ymin)};
  Origin = TPoint{SaturateInt32(Bounding.cx / 2 + xs[0]), SaturateInt32(Bounding.cy / 2 + ys[0])};
}

TFxMask::TFxMask(TFxFont* OwnerFont) : OwnerFont_(OwnerFont) { SetQuality(aqNormal); }

TFxMask::~TFxMask() = default;

void TFxMask::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFxMask*>(Source);
  if (!src) return TPersistent::Assign(Source);
  if (src == this) return;
  // Copy the buffer first so that a failed allocation leaves this mask as it was.
  std::vector<std::uint8_t> data(src->Data_.begin(),
                                 src->Data_.begin() + static_cast<std::ptrdiff_t>(src->Height_) * src->BytesPerLine_);
  Width_ = src->Width_;
  Height_ = src->Height_;
  SetQuality(src->Quality_);
  GrayBytesPerLine_ = src->GrayBytesPerLine_;
  BytesPerLine_ = src->BytesPerLine_;
  Data_ = std::move(data);
}

void TFxMask::SetQuality(TFxQuality Value) {
  Quality_ = Value;
  Scale_ = QualityScale(Value);
}

std::uint8_t* TFxMask::ScanLine(std::int32_t Row) {
  if (Row < 0 || Row >= Height_) throw EInvalidLine();
  return BufferScanLine(Row, Data_.data());
}

const std::uint8_t* TFxMask::ScanLine(std::int32_t Row) const { return const_cast<TFxMask*>(this)->ScanLine(Row); }

std::uint8_t* TFxMask::BufferScanLine(std::int32_t Row, std::uint8_t* Buffer) const {
  return BottomUpRow(Buffer, Height_, BytesPerLine_, Row);
}

TSize TFxMask::TextExtent(std::u16string_view Text) {
  TPoint origin;
  TSize extent;
  TextExtentEx(Text, origin, extent);
  return extent;
}

void TFxMask::TextExtentEx(std::u16string_view Text, TPoint& Origin, TSize& Extent) {
  Extent = TSize{0, 0};
  TCanvas* canvas = OwnerFont_ ? OwnerFont_->Canvas : nullptr;
  if (!canvas) return;
  const TLogFont lf = ScaledLogFont(canvas->Font.LogFont(), Scale_);
  const double angle = EscapementAngle(lf);
  const TSize measured = TextExtentW(lf, Text);
  Extent.cx = CeilDivScale(measured.cx, Scale_);
  Extent.cy = CeilDivScale(measured.cy, Scale_);
  if ((canvas->Font.Style() & fsItalic) && !Text.empty()) Extent.cx = ItalicWidth(Extent.cx, Text.size());
  if (angle != 0) {
    TSize bounding;
    TPoint origin;
    RotatedExtent(Extent, angle, bounding, origin);
    Extent = bounding;
    Origin = origin;
  }
}

void TFxMask::DrawMask(std::u16string_view Text) { DrawMaskEx(Text, TextExtent(Text), TPoint{0, 0}); }

void TFxMask::BaselineOrigin(std::u16string_view Text, double& X, double& Y) {
  X = Y = 0;
  TCanvas* canvas = OwnerFont_ ? OwnerFont_->Canvas : nullptr;
  if (!canvas) return;
  const TLogFont lf = ScaledLogFont(canvas->Font.LogFont(), Scale_);
  const double angle = EscapementAngle(lf);
  // The reference point (the top-left of the line box) and, turned with the
  // text, the ascent down from it to the baseline (as the text output does).
  TPoint origin{0, 0};
  if (angle != 0) {
    TSize unused;
    TextExtentEx(Text, origin, unused);
  }
  const double ascent = GetTextMetrics(lf).Ascent;
  X = static_cast<double>(origin.X) * Scale_ + ascent * std::sin(angle);
  Y = static_cast<double>(origin.Y) * Scale_ + ascent * std::cos(angle);
}

void TFxMask::DrawMaskEx(std::u16string_view Text, TSize Extent, TPoint Origin, TPoint Shift) {
  TCanvas* canvas = OwnerFont_ ? OwnerFont_->Canvas : nullptr;
  if (!canvas) return;
  // An empty extent gives an empty mask; there is nothing to rasterise. A
  // text that measures no width (a zero-width character, glyphs no font
  // has) keeps the rows of its height without ink, so that the filters that
  // walk rows (Spray) find rows and draw nothing.
  if (Extent.cx <= 0 || Extent.cy <= 0) {
    Width_ = BytesPerLine_ = 0;
    Height_ = Extent.cx == 0 ? std::max(Extent.cy, 0) : 0;
    Data_.clear();
    return;
  }
  const std::int64_t grayWidth = static_cast<std::int64_t>(Extent.cx) * Scale_;
  const std::int64_t grayHeight = static_cast<std::int64_t>(Extent.cy) * Scale_;
  if (grayWidth > std::numeric_limits<std::int32_t>::max() || grayHeight > std::numeric_limits<std::int32_t>::max() ||
      static_cast<std::int64_t>(AlignedBytesPerLine(Extent.cx)) * Extent.cy > kMaxMaskBytes)
    throw Exception("Out of memory: a mask of " + std::to_string(Extent.cx) + " x " + std::to_string(Extent.cy) +
                    " pixels is too large");
  Width_ = Extent.cx;
  Height_ = Extent.cy;
  const std::int32_t grayStride = AlignedBytesPerLine(static_cast<std::int32_t>(grayWidth));

  const TLogFont lf = ScaledLogFont(canvas->Font.LogFont(), Scale_);
  const double angle = EscapementAngle(lf);
  std::int64_t x = static_cast<std::int64_t>(Origin.X) * Scale_ + Shift.X;
  std::int64_t y = static_cast<std::int64_t>(Origin.Y) * Scale_ + Shift.Y;
  if (angle != 0) {
    TPoint rotated{0, 0};
    TSize unused;
    TextExtentEx(Text, rotated, unused);
    x += static_cast<std::int64_t>(rotated.X) * Scale_;
    y += static_cast<std::int64_t>(rotated.Y) * Scale_;
  }

  GrayBytesPerLine_ = grayStride;
  BytesPerLine_ = AlignedBytesPerLine(Width_);
  Data_.resize(static_cast<std::size_t>(BytesPerLine_) * static_cast<std::size_t>(Height_));

  // The text in white on black at Scale times the size, on an image exactly
  // grayWidth x grayHeight pixels large (its placement is taken from the
  // bottom edge, so the size must not vary), drawn band by band.
  const std::int64_t bandRowBytes = static_cast<std::int64_t>(grayStride) * Scale_;
  const std::int32_t bandMaskRows =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(kGrayBandBytes / bandRowBytes, 1, Height_));
  GrayScratch& scratch = Scratch();
  for (std::int32_t first = 0; first < Height_; first += bandMaskRows) {
    const std::int32_t last = std::min(Height_, first + bandMaskRows);  // one past the band's last mask row
    TGraySurface gray;
    gray.Top = static_cast<std::int64_t>(first) * Scale_;
    gray.Rows = static_cast<std::int64_t>(last - first) * Scale_;
    gray.Data = scratch.Acquire(static_cast<std::size_t>(grayStride) * static_cast<std::size_t>(gray.Rows));
    gray.Stride = grayStride;
    gray.Width = grayWidth;
    gray.Height = grayHeight;
    TextOutGray(gray, SaturateInt32(x), SaturateInt32(y), lf, Text);

    // Reduce each run of Scale grey rows into one mask row, then clear what
    // the text wrote in it. A run without ink reduces to 0 in every quality.
    for (std::int32_t row = first; row < last; ++row) {
      std::uint8_t* dst = BufferScanLine(row, Data_.data());
      const std::int64_t top = static_cast<std::int64_t>(row) * Scale_, bottom = top + Scale_ - 1;
      if (bottom < gray.FirstRow || top > gray.LastRow) {
        std::memset(dst, 0, static_cast<std::size_t>(Width_));
        continue;
      }
      std::uint8_t* run = gray.Data + (top - gray.Top) * grayStride;
      ReduceGray(Quality_, run, grayStride, Width_, 1, dst, BytesPerLine_);
      for (std::int64_t r = std::max(top, gray.FirstRow); r <= std::min(bottom, gray.LastRow); ++r)
        std::memset(gray.Data + (r - gray.Top) * grayStride, 0, static_cast<std::size_t>(grayWidth));
    }
    scratch.Release();
    RenderCheckpoint(last, Height_);
  }
}

