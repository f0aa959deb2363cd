// PNG files through libpng: reading with its full interface (so that every
// bit depth keeps its values, without gamma conversion, as other readers
// show them), writing with its simplified one. libpng reports errors by
// jumping back into Run below, which therefore holds no object with a
// destructor of its own (everything lives in TPngReader).

#include "png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap.h"
#include "file_write.h"
#include "picture_io_p.h"

namespace {

struct TPngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
  char message[256] = {};
  std::unique_ptr<TGraphic> result;
  std::vector<png_bytep> rows;
  ~TPngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

[[noreturn]] void OnError(png_structp png, png_const_charp text) {
  auto* r = static_cast<TPngReader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", text ? text : "damaged PNG data");
  png_longjmp(png, 1);
}

// Warnings are about ancillary data libpng skips; the picture stays good.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep buffer, size_t length) {
  auto* r = static_cast<TPngReader*>(png_get_io_ptr(png));
  if (length > r->data.size() - r->position) png_error(png, "truncated PNG data");
  std::memcpy(buffer, r->data.data() + r->position, length);
  r->position += length;
}

// Decodes into r.result; false (with r.message) when libpng failed. The
// size check raises as a C++ exception between libpng calls.
bool Run(TPngReader& r, const std::string& name) {
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return false;
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r, ReadBytes);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info), height = png_get_image_height(r.png, r.info);
  CheckPictureSize(width, height, name);
  const int type = png_get_color_type(r.png, r.info);
  const bool alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  // Everything to 8-bit blue, green, red (and alpha).
  png_set_scale_16(r.png);
  png_set_packing(r.png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_expand_gray_1_2_4_to_8(r.png);
    png_set_gray_to_rgb(r.png);
  }
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
  png_set_bgr(r.png);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  const std::size_t pixelBytes = alpha ? 4 : 3;
  if (png_get_rowbytes(r.png, r.info) != width * pixelBytes) png_error(r.png, "unexpected row layout");

  r.rows.resize(height);
  if (alpha) {
    auto picture = std::make_unique<TAlphaImage>(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    for (png_uint_32 y = 0; y < height; ++y) r.rows[y] = picture->Pixel(0, static_cast<std::int32_t>(y));
    r.result = std::move(picture);
  } else {
    auto bitmap = std::make_unique<TBitmap>(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), pf24bit);
    for (png_uint_32 y = 0; y < height; ++y) r.rows[y] = bitmap->ScanLine(static_cast<std::int32_t>(y));
    r.result = std::move(bitmap);
  }
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);  // a file cut off before its end is refused too
  return true;
}

// Frees what libpng's simplified interface holds on every way out.
struct TImageGuard {
  png_image& image;
  ~TImageGuard() { png_image_free(&image); }
};

std::uint32_t ReadBig32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void PutBig32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24), p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8), p[3] = static_cast<std::uint8_t>(v);
}

// The CRC-32 of PNG chunks (polynomial 0xEDB88320, as zlib's).
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Puts a pHYs chunk of DotsPerInch right after the IHDR chunk (signature 8
// bytes, IHDR 25) of an encoded PNG.
void InsertPhys(std::vector<std::uint8_t>& png, double DotsPerInch) {
  constexpr std::size_t kAfterHeader = 8 + 25;
  if (png.size() < kAfterHeader) return;
  const double perMetre = std::min(DotsPerInch / 0.0254, 4294967295.0);
  const auto value = static_cast<std::uint32_t>(RoundHalfEven(perMetre));
  std::uint8_t chunk[21];
  PutBig32(chunk, 9);
  std::memcpy(chunk + 4, "pHYs", 4);
  PutBig32(chunk + 8, value);
  PutBig32(chunk + 12, value);
  chunk[16] = 1;  // the unit is the metre
  PutBig32(chunk + 17, Crc32(chunk + 4, 13));
  png.insert(png.begin() + kAfterHeader, chunk, chunk + sizeof chunk);
}

std::string Reason(const png_image& image) {
  return image.message[0] != '\0' ? std::string(image.message) : std::string("unknown error");
}

}  // namespace

std::unique_ptr<TGraphic> DecodePng(std::span<const std::uint8_t> data, const std::string& name) {
  TPngReader reader;
  reader.data = data;
  if (!Run(reader, name)) FailPicture(name, reader.message[0] ? reader.message : "not enough memory");
  // An alpha channel that is opaque everywhere draws like a plain bitmap.
  if (const auto* picture = dynamic_cast<const TAlphaImage*>(reader.result.get()); picture && picture->Opaque())
    return OpaqueBitmap(*picture);
  return std::move(reader.result);
}

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, double DotsPerInch) {
  const std::int32_t width = bitmap.Width(), height = bitmap.Height();
  if (width <= 0 || height <= 0) return {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  TImageGuard guard{image};

  const std::uint8_t* pixels = bitmap.ScanLine(0);
  std::int32_t stride = bitmap.BytesPerLine();
  std::vector<std::uint8_t> converted;
  switch (bitmap.PixelFormat()) {
    case pf32bit: image.format = PNG_FORMAT_BGRA; break;
    case pf24bit: image.format = PNG_FORMAT_BGR; break;
    default: {
      // 8-bit: the colours of its palette.
      image.format = PNG_FORMAT_BGR;
      stride = width * 3;
      converted.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
      for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* dst = converted.data() + static_cast<std::size_t>(y) * stride;
        for (std::int32_t x = 0; x < width; ++x, dst += 3) {
          const TRGB c = bitmap.PixelRGB(x, y);
          dst[0] = c.b;
          dst[1] = c.g;
          dst[2] = c.r;
        }
      }
      pixels = converted.data();
    }
  }
  // One pass into a buffer of a likely size; libpng reports the size it
  // needs when that was too small.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) / 2 + 1024);
  for (int attempt = 0; attempt < 2; ++attempt) {
    png_alloc_size_t size = out.size();
    image.warning_or_error = 0;
    if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, nullptr)) {
      out.resize(size);
      if (DotsPerInch > 0) InsertPhys(out, DotsPerInch);
      return out;
    }
    if (size <= out.size()) break;
    out.resize(size);
  }
  throw Exception("Cannot encode the PNG picture: " + Reason(image));
}

void SavePngFile(const TBitmap& bitmap, const std::string& path, double DotsPerInch) {
  WriteFileAtomic(path, EncodePng(bitmap, DotsPerInch));
}

double PngDotsPerInch(std::span<const std::uint8_t> data) {
  // Chunks from the signature on: length, type, data, CRC.
  std::size_t at = 8;
  while (at + 12 <= data.size()) {
    const std::uint32_t length = ReadBig32(&data[at]);
    if (length > data.size() - at - 12) break;
    const std::uint8_t* type = &data[at + 4];
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (std::memcmp(type, "pHYs", 4) == 0 && length == 9) {
      const std::uint8_t* body = &data[at + 8];
      if (body[8] != 1) return 0;  // not in metres
      return ReadBig32(body) * 0.0254;
    }
    at += 12 + length;
  }
  return 0;
}
