// BMP reading and writing.

#include "bmp_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bitmap.h"
#include "file_write.h"
#include "picture_io_p.h"

namespace {

// Compression codes from the information header: 0 is uncompressed, 3 is explicit colour masks.
constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;
// Header sizes in bytes. A 12-byte information header is the old core form; 40 and up are the
// longer forms.
constexpr std::uint32_t kCoreHeaderSize = 12, kInfoHeaderSize = 40, kFileHeaderSize = 14;

[[noreturn]] void Fail(const std::string& name, const std::string& reason) { FailPicture(name, reason); }

// Little-endian reader over the file bytes; every read is range-checked.
class Reader {
 public:
  // name_ keeps a reference to the caller's string, so that string must outlive the reader.
  Reader(std::span<const std::uint8_t> data, const std::string& name) : data_(data), name_(name) {}
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    // Written as count <= size - offset, not offset + count <= size, so a huge count cannot wrap
    // around. The subtraction cannot wrap either, because offset <= size is tested first.
    return offset <= data_.size() && count <= data_.size() - offset;
  }
  std::uint32_t U16(std::uint64_t offset, const char* what) const {
    Need(offset, 2, what);
    // Low byte first. For example, bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint32_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  std::uint32_t U32(std::uint64_t offset, const char* what) const {
    Need(offset, 4, what);
    return static_cast<std::uint32_t>(data_[offset]) | (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(data_[offset + 2]) << 16) | (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
  }
  // The bits are reinterpreted as signed, so a stored height of 0xFFFFFFFF reads as -1, a top-down
  // image one row high.
  std::int32_t S32(std::uint64_t offset, const char* what) const { return static_cast<std::int32_t>(U32(offset, what)); }
  void Need(std::uint64_t offset, std::uint64_t count, const char* what) const {
    if (!Has(offset, count)) Fail(name_, what);
  }
  const std::uint8_t* At(std::uint64_t offset) const { return data_.data() + offset; }

 private:
  std::span<const std::uint8_t> data_;
  const std::string& name_;
};

struct Header {
  // Kept as 64-bit so that negating or taking abs of any 32-bit field value cannot overflow.
  std::int64_t width = 0, height = 0;  // height > 0: bottom-up
  std::uint32_t bpp = 0, compression = kBiRgb, colors = 0;
  std::uint64_t paletteOffset = 0;
  // Palette entries are blue, green, red, reserved (4 bytes), or just blue, green, red (3 bytes)
  // in core-header files.
  std::uint32_t paletteEntryBytes = 4;
};

Header ReadHeader(const Reader& in, const std::string& name) {
  // Covers the 14-byte file header and the 4-byte information header size that follows it.
  in.Need(0, kFileHeaderSize + 4, "truncated header");
  if (in.At(0)[0] != 'B' || in.At(0)[1] != 'M') Fail(name, "not a BMP file");
  const std::uint32_t infoSize = in.U32(14, "truncated header");
  Header h;
  if (infoSize == kCoreHeaderSize) {
    // The core header stores width and height as unsigned 16-bit values, so these images are
    // always bottom-up.
    h.width = in.U16(18, "truncated header");
    h.height = in.U16(20, "truncated header");
    if (in.U16(22, "truncated header") != 1) Fail(name, "invalid number of planes");
    h.bpp = in.U16(24, "truncated header");
    h.paletteEntryBytes = 3;
  } else if (infoSize >= kInfoHeaderSize && infoSize <= 124) {
    // The whole declared information header must be present before any field of it is trusted.
    in.Need(kFileHeaderSize, infoSize, "truncated header");
    h.width = in.S32(18, "truncated header");
    h.height = in.S32(22, "truncated header");
    if (in.U16(26, "truncated header") != 1) Fail(name, "invalid number of planes");
    h.bpp = in.U16(28, "truncated header");
    h.compression = in.U32(30, "truncated header");
    h.colors = in.U32(46, "truncated header");
  } else {
    Fail(name, "unsupported header size " + std::to_string(infoSize));
  }
  // The palette, when there is one, starts right after the information header.
  h.paletteOffset = kFileHeaderSize + infoSize;
  if (h.width <= 0) Fail(name, "invalid width " + std::to_string(h.width));
  // INT32_MIN is refused because its absolute value does not fit the 32-bit row count used below.
  if (h.height == 0 || h.height == INT32_MIN) Fail(name, "invalid height " + std::to_string(h.height));
  CheckPictureSize(h.width, std::abs(h.height), name);
  if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 24 && h.bpp != 32)
    Fail(name, "unsupported bit depth " + std::to_string(h.bpp));
  if (h.compression == kBiBitfields && h.bpp == 32) {
    // Only the standard layout (blue, green, red from the low byte up) is accepted.
    const std::uint64_t masks = infoSize >= 52 ? 54 : h.paletteOffset;
    if (in.U32(masks, "truncated header") != 0x00FF0000u || in.U32(masks + 4, "truncated header") != 0x0000FF00u ||
        in.U32(masks + 8, "truncated header") != 0x000000FFu)
      Fail(name, "unsupported colour masks");
  } else if (h.compression != kBiRgb) {
    Fail(name, "unsupported compression " + std::to_string(h.compression));
  }
  if (h.bpp <= 8) {
    // A missing colour count means a full table. For example, 4 bits per pixel gives 16 entries.
    const std::uint32_t maximum = 1u << h.bpp;
    if (h.colors == 0) h.colors = maximum;
    if (h.colors > maximum) Fail(name, "invalid palette size " + std::to_string(h.colors));
    in.Need(h.paletteOffset, std::uint64_t{h.colors} * h.paletteEntryBytes, "truncated palette");
  }
  return h;
}

// Palette index of pixel x in a row of 1, 4 or 8 bits per pixel.
std::uint32_t IndexAt(const std::uint8_t* row, std::int64_t x, std::uint32_t bpp) {
  switch (bpp) {
    // The most significant bit comes first. For example, x = 10 reads byte 1, shifted right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    // Even x is the high nibble and odd x the low nibble of byte x/2.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
    default: return row[x];
  }
}

// Row length of a BMP: bits rounded up to whole 32-bit words.
std::uint64_t BmpStride(std::int64_t width, std::uint32_t bpp) {
  // For example, width 5 at 4 bits is 20 bits, which gives (20+31)/32 = 1 word, or 4 bytes. Width
  // 10 at 24 bits is 240 bits, which gives 8 words, or 32 bytes.
  return ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
}

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

}  // namespace

std::unique_ptr<TBitmap> DecodeBmp(std::span<const std::uint8_t> data, const std::string& name) {
  const Reader in(data, name);
  const Header h = ReadHeader(in, name);
  const std::uint32_t pixelOffset = in.U32(10, "truncated header");
  const std::int64_t rows = std::abs(h.height);
  const std::uint64_t stride = BmpStride(h.width, h.bpp);
  // The offset must at least clear the 14-byte file header and the smallest (12-byte) information
  // header.
  if (pixelOffset < kFileHeaderSize + kCoreHeaderSize) Fail(name, "invalid pixel data offset");
  // Every row must be present before any pixel is decoded, so the loop below reads without further
  // checks.
  in.Need(pixelOffset, stride * static_cast<std::uint64_t>(rows), "truncated pixel data");

  std::vector<TRGB> palette(h.bpp <= 8 ? h.colors : 0);
  for (size_t i = 0; i < palette.size(); ++i) {
    const std::uint8_t* p = in.At(h.paletteOffset + i * h.paletteEntryBytes);
    // The file stores each colour as blue, green, red. The reserved byte of 4-byte entries is
    // skipped.
    palette[i] = TRGB{p[2], p[1], p[0]};
  }

  // The result is always 24-bit, whatever the file's depth.
  auto bitmap = std::make_unique<TBitmap>(static_cast<std::int32_t>(h.width), static_cast<std::int32_t>(rows), pf24bit);
  for (std::int64_t y = 0; y < rows; ++y) {
    // For a bottom-up file with 3 rows, bitmap row 0 comes from file row 2.
    const std::int64_t fileRow = h.height > 0 ? rows - 1 - y : y;
    const std::uint8_t* src = in.At(pixelOffset + static_cast<std::uint64_t>(fileRow) * stride);
    std::uint8_t* dst = bitmap->ScanLine(static_cast<std::int32_t>(y));
    // The first three bytes of a 24- or 32-bit file pixel are blue, green, red, as in TBitmap. The
    // fourth byte of 32-bit pixels is dropped by the step of 4.
    if (h.bpp >= 24) {
      const std::uint32_t step = h.bpp / 8;
      for (std::int64_t x = 0; x < h.width; ++x, src += step, dst += 3) std::memcpy(dst, src, 3);
      continue;
    }
    for (std::int64_t x = 0; x < h.width; ++x, dst += 3) {
      const std::uint32_t index = IndexAt(src, x, h.bpp);
      // A palette shorter than the bit depth allows can still be referenced past its end. For
      // example, 2 colours with index 5 fails here.
      if (index >= palette.size()) Fail(name, "palette index out of range");
      const TRGB c = palette[index];
      dst[0] = c.b;
      dst[1] = c.g;
      dst[2] = c.r;
    }
  }
  return bitmap;
}

std::unique_ptr<TBitmap> LoadBmpFile(const std::string& path) { return DecodeBmp(ReadPictureFile(path), path); }

std::vector<std::uint8_t> EncodeBmp24(const TBitmap& bitmap) {
  const std::int32_t width = bitmap.Width(), height = bitmap.Height();
  if (width <= 0 || height <= 0) return {};
  // Rows are rounded up to 4 bytes. For example, width 5 gives 15 bytes, (15+3) & ~3 = 16.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  // The buffer is zero-filled, so row padding and the header fields not set below (colour counts,
  // reserved words) are 0.
  std::vector<std::uint8_t> out(offset + static_cast<size_t>(imageSize), 0);
  std::uint8_t* p = out.data();
  p[0] = 'B';
  p[1] = 'M';
  // The total file size: the headers plus the pixel data.
  PutU32(p + 2, offset + imageSize);
  PutU32(p + 10, offset);
  PutU32(p + 14, kInfoHeaderSize);
  PutU32(p + 18, static_cast<std::uint32_t>(width));
  // A positive height declares bottom-up rows.
  PutU32(p + 22, static_cast<std::uint32_t>(height));
  PutU16(p + 26, 1);
  PutU16(p + 28, 24);
  PutU32(p + 30, kBiRgb);
  PutU32(p + 34, imageSize);
  PutU32(p + 38, 3780);  // 96 dpi
  PutU32(p + 42, 3780);
  for (std::int32_t y = 0; y < height; ++y) {
    // Bitmap row y goes to file row height-1-y, so the top row is written last.
    std::uint8_t* dst = out.data() + offset + static_cast<size_t>(height - 1 - y) * stride;
    const std::uint8_t* src = bitmap.ScanLine(y);
    // A 24-bit row already has the file's byte layout. Other formats go pixel by pixel through
    // PixelRGB.
    if (bitmap.PixelFormat() == pf24bit) {
      std::memcpy(dst, src, static_cast<size_t>(width) * 3);
      continue;
    }
    for (std::int32_t x = 0; x < width; ++x, dst += 3) {
      const TRGB c = bitmap.PixelRGB(x, y);
      dst[0] = c.b;
      dst[1] = c.g;
      dst[2] = c.r;
    }
  }
  return out;
}

// An empty bitmap encodes to no bytes, so the file written is empty.
void SaveBmp24File(const TBitmap& bitmap, const std::string& path) { WriteFileAtomic(path, EncodeBmp24(bitmap)); }
