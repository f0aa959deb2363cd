#pragma once
// The start-up picture (500 x 288), drawn with the program's own renderer.

#include <QImage>

class TBitmap;

constexpr int kSplashPictureWidth = 500;
constexpr int kSplashPictureHeight = 288;

QImage RenderSplashPicture();

// A 24-bit renderer bitmap (blue, green, red; row 0 at the top) as a QImage.
// Other pixel formats give a null image.
QImage ImageFromBitmap(const TBitmap& bitmap);
