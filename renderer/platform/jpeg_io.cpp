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
  jpeg_read_header(&r.info, TRUE);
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
  return std::move(reader.bitmap);
}
