// JPEG files through libjpeg. libjpeg reports errors by calling a function
// that must not return; it jumps back into Run below, which therefore holds
// no object with a destructor of its own (everything lives in TJpegReader).

#include "jpeg_io.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "bitmap.h"
#include "picture_io_p.h"

namespace {

// Scans a progressive file may have before it is refused.
constexpr int kMaxScans = 500;
// Working memory libjpeg may take (a progressive picture of the largest
// accepted size needs about 400 MB of coefficients).
constexpr long kMaxWorkingMemory = 768L * 1024 * 1024;

struct TErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Leave(j_common_ptr info) {
  auto* error = reinterpret_cast<TErrorManager*>(info->err);
  std::longjmp(error->jump, 1);
}

// A fatal error: keep its text and leave libjpeg.
[[noreturn]] void OnError(j_common_ptr info) {
  auto* error = reinterpret_cast<TErrorManager*>(info->err);
  info->err->format_message(info, error->message);
  Leave(info);
}

// Warnings that mean missing or damaged picture data are fatal too: libjpeg
// would fill the rest with grey. Harmless ones (extra bytes between markers,
// unknown header versions) and trace messages are ignored; nothing is printed.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC: return;
    default: OnError(info);
  }
}

struct TJpegReader {
  jpeg_decompress_struct info{};
  int orientation = 1;  // Exif orientation, 1 (as stored) to 8
  TErrorManager error{};
  jpeg_progress_mgr progress{};
  bool created = false;
  std::unique_ptr<TBitmap> bitmap;
  std::vector<std::uint8_t> cmykRow;
  ~TJpegReader() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

void OnProgress(j_common_ptr info) {
  auto* d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->input_scan_number > kMaxScans) {
    auto* error = reinterpret_cast<TErrorManager*>(info->err);
    std::snprintf(error->message, sizeof error->message, "more than %d progressive scans", kMaxScans);
    Leave(info);
  }
}

// One CMYK row to blue, green, red. Adobe's files (nearly all CMYK JPEGs)
// store the inks inverted: 255 is no ink.
void CmykToBgr(const std::uint8_t* src, std::uint8_t* dst, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, src += 4, dst += 3) {
    int c = src[0], m = src[1], y = src[2], k = src[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    dst[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
    dst[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    dst[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
  }
}

// Reads a 16- or 32-bit number of a TIFF structure in its byte order.
std::uint32_t TiffNumber(const std::uint8_t* p, int bytes, bool bigEndian) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint32_t{p[bigEndian ? i : bytes - 1 - i]} << (8 * (bytes - 1 - i));
  return value;
}

// The orientation tag of an Exif segment (APP1 "Exif\0\0", then a TIFF
// header and its first directory), 1 to 8; 1 when the segment is not Exif,
// is damaged or holds no usable orientation.
int ExifOrientation(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (size < sizeof kExif + 8 || std::memcmp(data, kExif, sizeof kExif) != 0) return 1;
  const std::uint8_t* tiff = data + sizeof kExif;
  const std::size_t length = size - sizeof kExif;
  bool big;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    big = true;
  } else if (tiff[0] == 'I' && tiff[1] == 'I') {
    big = false;
  } else {
    return 1;
  }
  if (TiffNumber(tiff + 2, 2, big) != 42) return 1;
  const std::uint32_t directory = TiffNumber(tiff + 4, 4, big);
  if (directory < 8 || directory > length - 2) return 1;
  const std::uint32_t entries = TiffNumber(tiff + directory, 2, big);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t at = directory + 2 + std::size_t{i} * 12;
    if (at + 12 > length) return 1;
    const std::uint8_t* entry = tiff + at;
    // Tag 0x0112, one SHORT held in the entry itself.
    if (TiffNumber(entry, 2, big) != 0x0112) continue;
    if (TiffNumber(entry + 2, 2, big) != 3 || TiffNumber(entry + 4, 4, big) != 1) return 1;
    const std::uint32_t value = TiffNumber(entry + 8, 2, big);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

// The picture turned upright for an Exif orientation: 2 mirrors it left to
// right, 3 turns it half round, 4 mirrors it top to bottom, 5 mirrors it
// about its main diagonal, 6 turns it a quarter clockwise, 7 mirrors it
// about the other diagonal and 8 turns it a quarter anticlockwise.
std::unique_ptr<TBitmap> TurnUpright(std::unique_ptr<TBitmap> stored, int orientation) {
  if (orientation <= 1 || orientation > 8) return stored;
  const std::int32_t w = stored->Width(), h = stored->Height();
  const bool across = orientation >= 5;  // width and height swap
  auto upright = std::make_unique<TBitmap>(across ? h : w, across ? w : h, pf24bit);
  for (std::int32_t y = 0; y < upright->Height(); ++y) {
    std::uint8_t* dst = upright->ScanLine(y);
    for (std::int32_t x = 0; x < upright->Width(); ++x, dst += 3) {
      std::int32_t sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
      }
      std::memcpy(dst, stored->ScanLine(sy) + static_cast<std::size_t>(sx) * 3, 3);
    }
  }
  return upright;
}

// Decodes into r.bitmap; false (with r.error.message) when libjpeg failed.
// The size check raises as a C++ exception between libjpeg calls.
bool Run(TJpegReader& r, std::span<const std::uint8_t> data, const std::string& name) {
  r.info.err = jpeg_std_error(&r.error.pub);
  r.error.pub.error_exit = OnError;
  r.error.pub.emit_message = OnMessage;
  if (setjmp(r.error.jump)) return false;
  r.created = true;  // a zeroed structure is safe to destroy
  jpeg_create_decompress(&r.info);
  r.info.mem->max_memory_to_use = kMaxWorkingMemory;
  r.progress.progress_monitor = OnProgress;
  r.info.progress = &r.progress;
  jpeg_mem_src(&r.info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_save_markers(&r.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&r.info, TRUE);
  for (jpeg_saved_marker_ptr m = r.info.marker_list; m != nullptr && r.orientation == 1; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) r.orientation = ExifOrientation(m->data, m->data_length);
  }
  CheckPictureSize(r.info.image_width, r.info.image_height, name);
  const bool cmyk = r.info.jpeg_color_space == JCS_CMYK || r.info.jpeg_color_space == JCS_YCCK;
  r.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&r.info);
  r.bitmap = std::make_unique<TBitmap>(static_cast<std::int32_t>(r.info.output_width),
                                       static_cast<std::int32_t>(r.info.output_height), pf24bit);
  if (cmyk) r.cmykRow.resize(static_cast<std::size_t>(r.info.output_width) * 4);
  while (r.info.output_scanline < r.info.output_height) {
    std::uint8_t* dst = r.bitmap->ScanLine(static_cast<std::int32_t>(r.info.output_scanline));
    JSAMPROW row = cmyk ? r.cmykRow.data() : dst;
    if (jpeg_read_scanlines(&r.info, &row, 1) != 1) {
      std::snprintf(r.error.message, sizeof r.error.message, "damaged JPEG data");
      return false;
    }
    if (cmyk) CmykToBgr(r.cmykRow.data(), dst, r.info.output_width, r.info.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&r.info);
  return true;
}

}  // namespace

std::unique_ptr<TBitmap> DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name) {
  TJpegReader reader;
  if (!Run(reader, data, name)) FailPicture(name, reader.error.message[0] ? reader.error.message : "damaged JPEG data");
  return TurnUpright(std::move(reader.bitmap), reader.orientation);
}
