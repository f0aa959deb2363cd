#pragma once
// The renderer's bitmaps as Qt images: the one place where a TBitmap's rows
// (top to bottom, blue-green-red, padded) become a QImage.

#include <QImage>
#include <memory>

class TBitmap;

// A deep copy of the bitmap as a QImage (Format_RGB888); later changes to the
// bitmap do not reach the image. 8- and 32-bit bitmaps are converted through
// their colours. An empty bitmap gives a null image; one too large for
// memory raises std::runtime_error.
QImage BitmapToImage(const TBitmap& bitmap);

// The pixels of a 24-bit bitmap seen as a QImage (Format_BGR888) without a
// copy, for painting: valid only while the bitmap lives and keeps its size.
// An empty bitmap or another pixel format gives a null image.
QImage BitmapView(const TBitmap& bitmap);

// A QImage that takes the bitmap over without a copy: 24-bit as
// Format_BGR888, 32-bit (blue, green, red, alpha, not premultiplied) as
// Format_ARGB32; the bitmap is freed with the image's last copy. Other
// formats are converted (BitmapToImage). An empty bitmap gives a null image.
QImage BitmapImage(std::unique_ptr<TBitmap> bitmap);
