/*
 * Turns the renderer's TBitmap pixels into QImages in three ways. BitmapView wraps a 24-bit
 * bitmap's rows without copying. BitmapImage takes ownership of a 24- or 32-bit bitmap and leaves
 * its deletion to the QImage's cleanup callback. BitmapToImage makes an independent RGB888 copy.
 * BitmapImage falls back to BitmapToImage for other formats, and BitmapToImage uses BitmapView for
 * 24-bit input, so Qt's conversion makes the copy and swaps the bytes.
 */
#include "bitmap_image.h"

#include <stdexcept>
#include <string>

#include "platform/bitmap.h"

QImage BitmapView(const TBitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0 || bitmap.PixelFormat() != pf24bit) return QImage();
  // Rows top to bottom, blue-green-red bytes, padded rows.
  return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_BGR888);
}

QImage BitmapImage(std::unique_ptr<TBitmap> bitmap) {
  if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0) return QImage();
  QImage::Format format = QImage::Format_Invalid;
  if (bitmap->PixelFormat() == pf24bit) format = QImage::Format_BGR888;
  // Little-endian 0xAARRGGBB words are the bytes blue, green, red, alpha.
  if (bitmap->PixelFormat() == pf32bit && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) format = QImage::Format_ARGB32;
  // Formats with no matching Qt layout (8-bit, or 32-bit on a big-endian machine) are copied; the
  // unique_ptr still frees the bitmap on return.
  if (format == QImage::Format_Invalid) return BitmapToImage(*bitmap);
  // release() hands ownership to the cleanup function, which deletes the bitmap when the QImage's
  // last shared copy goes, so the pixel pointer stays valid that long.
  TBitmap* owned = bitmap.release();
  return QImage(
      owned->ScanLine(0), owned->Width(), owned->Height(), owned->BytesPerLine(), format,
      [](void* info) { delete static_cast<TBitmap*>(info); }, owned);
}

QImage BitmapToImage(const TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w <= 0 || h <= 0) return QImage();
  QImage image;
  if (bitmap.PixelFormat() == pf24bit) {
    // Another format: Qt copies while it swaps blue and red.
    image = BitmapView(bitmap).convertToFormat(QImage::Format_RGB888);
  } else {
    image = QImage(w, h, QImage::Format_RGB888);
    // A failed allocation leaves the image null, which ends the loop at once and is raised as a
    // runtime_error below.
    for (int y = 0; !image.isNull() && y < h; ++y) {
      uchar* out = image.scanLine(y);
      for (int x = 0; x < w; ++x, out += 3) {
        const TRGB c = bitmap.PixelRGB(x, y);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
    }
  }
  // Null here also when the 24-bit conversion could not allocate; empty bitmaps already returned
  // above.
  if (image.isNull())
    throw std::runtime_error("Not enough memory for a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                             " pixels.");
  return image;
}
