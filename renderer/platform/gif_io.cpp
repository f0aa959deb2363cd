// GIF files through giflib's record-by-record reading, which stops after the
// first frame (reading a whole animation could take far more memory than
// its one picture).

#include "gif_io.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap.h"
#include "picture_io_p.h"

namespace {

// The bytes giflib reads from.
struct TSource {
  // The whole file; position counts the bytes giflib has consumed so far.
  std::span<const std::uint8_t> data;
  std::size_t position = 0;
};

// Copies up to length bytes from the current position and returns how many it gave; a negative
// length counts as 0, and at the end of the data 0 bytes are returned.
int ReadBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* source = static_cast<TSource*>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), source->data.size() - source->position);
  std::memcpy(buffer, source->data.data() + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

// Closes the file on every way out.
struct TGifCloser {
  GifFileType* gif;
  // Runs on the normal return and when FailGif or FailPicture throws, so the handle is released on
  // every path; the close error is ignored.
  ~TGifCloser() {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Uses giflib's text for the error code when it has one.
[[noreturn]] void FailGif(const std::string& name, int error) {
  const char* text = GifErrorString(error);
  FailPicture(name, text ? text : "damaged GIF data");
}

// The first row of each interlace pass and the step between its rows.
constexpr int kPassStart[] = {0, 4, 2, 1};
// Example: an 8-row interlaced frame arrives as rows 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
constexpr int kPassStep[] = {8, 8, 4, 2};

}  // namespace

std::unique_ptr<TGraphic> DecodeGif(std::span<const std::uint8_t> data, const std::string& name) {
  TSource source{data};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadBytes, &error);
  if (!gif) FailGif(name, error);
  TGifCloser closer{gif};

  // A graphics control extension may name a transparent colour index; the last one read before the
  // first image is the one used.
  int transparent = NO_TRANSPARENT_COLOR;
  // Walks the records until the first image descriptor, skipping extensions; the end of the file
  // or any other record kind comes first and fails.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) FailGif(name, gif->Error);
    if (type == TERMINATE_RECORD_TYPE) FailPicture(name, "the GIF file holds no picture");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) FailGif(name, gif->Error);
      // block[0] is the block's length; at least four bytes are needed to read the control block.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      // Reads through the extension's remaining sub-blocks until giflib returns none, so the next
      // record type starts in the right place.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) FailGif(name, gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) FailGif(name, D_GIF_ERR_WRONG_RECORD);
    break;
  }
  if (DGifGetImageDesc(gif) != GIF_OK) FailGif(name, gif->Error);

  const GifImageDesc& frame = gif->Image;
  if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
    FailPicture(name, "invalid frame " + std::to_string(frame.Width) + " x " + std::to_string(frame.Height));
  // A screen too small for its frame grows to hold it, as viewers do.
  const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  // The sums are taken in 64 bits so Left + Width cannot overflow. Example: a 100 x 50 screen with
  // a 40 x 30 frame at (80, 10) becomes 120 x 50 before the size check.
  CheckPictureSize(width, height, name);
  // A local colour table takes precedence over the global one.
  const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colors || colors->ColorCount <= 0 || !colors->Colors) FailPicture(name, "the GIF file has no colour table");

  // Starts fully transparent, so screen outside the frame and skipped transparent pixels stay
  // transparent.
  auto picture = std::make_unique<TAlphaImage>(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  auto readRow = [&](int row) {
    if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) FailGif(name, gif->Error);
    // Row is the frame's own row, placed at the frame's offset; the picture is at least Left +
    // Width wide, so the row fits.
    std::uint8_t* dst = picture->Pixel(frame.Left, frame.Top + row);
    for (int x = 0; x < frame.Width; ++x, dst += 4) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent) continue;  // stays transparent
      // An index past the colour table shows black.
      const GifColorType c = index < colors->ColorCount ? colors->Colors[index] : GifColorType{0, 0, 0};
      dst[0] = c.Blue;
      dst[1] = c.Green;
      dst[2] = c.Red;
      dst[3] = 255;
    }
  };
  if (frame.Interlace) {
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kPassStart[pass]; row < frame.Height; row += kPassStep[pass]) readRow(row);
  } else {
    for (int row = 0; row < frame.Height; ++row) readRow(row);
  }

  // Stays an alpha picture only when some pixel is not fully opaque; otherwise it is converted
  // through OpaqueBitmap.
  if (!picture->Opaque()) return picture;
  return OpaqueBitmap(*picture);
}
