/*
 * Paints the start-up picture into a 24-bit bitmap with the program's own canvas, then converts it
 * to a QImage. The background is filled first, so the large glyph and the two lines of text drawn
 * afterwards sit on top of it.
 */
#include "splash_picture.h"

#include <cstring>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "widgets/bitmap_image.h"

namespace {

// Deep red at the top fading to near black at the bottom, with a faint
// lighter band where the glyph stands.
void FillBackground(TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int dx = x - 140, dy = y - 144;
      // The glow fades with squared distance from (140, 144). At the centre it is 120; 80 pixels
      // to the side it is 120 - 6400/160 = 80; past a squared distance of 19200 it is 0. Every
      // channel stays within 0..255, so the byte casts never wrap.
      const int glow = std::max(0, 120 - (dx * dx + dy * dy) / 160);
      const int red = 110 - 80 * y / h + glow / 2;
      const int green = 14 + glow / 6;
      const int blue = 18 + glow / 8;
      // Each pixel takes three bytes of the scan line, stored blue, green, red.
      row[x * 3 + 0] = static_cast<std::uint8_t>(blue);
      row[x * 3 + 1] = static_cast<std::uint8_t>(green);
      row[x * 3 + 2] = static_cast<std::uint8_t>(red);
    }
  }
}

}  // namespace

QImage RenderSplashPicture() {
  TBitmap bitmap(kSplashPictureWidth, kSplashPictureHeight, pf24bit);
  FillBackground(bitmap);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font.SetName("Noto Serif CJK SC");
  canvas.Font.SetCharset(GB2312_CHARSET);
  canvas.Font.SetHeight(-200);
  canvas.Font.SetColor(0x3CC8F0);  // gold (0x00BBGGRR)
  canvas.TextOut(40, 20, u"国");
  canvas.Font.SetName("DejaVu Serif");
  // The caption lines use Latin type, so the charset is switched back from the one used for the
  // glyph.
  canvas.Font.SetCharset(ANSI_CHARSET);
  canvas.Font.SetHeight(-44);
  canvas.Font.SetColor(0xF0F8FF);
  canvas.TextOut(252, 108, u"Velmora");
  // The font name and charset carry over from the line above; only the size and colour change.
  canvas.Font.SetHeight(-14);
  canvas.Font.SetColor(0x9AB4D8);
  canvas.TextOut(256, 170, u"Chinese characters as artwork");
  return BitmapToImage(bitmap);
}
