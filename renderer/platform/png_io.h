#pragma once
// PNG reading and writing through libpng.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TBitmap;
class TGraphic;

// Decodes a PNG of any colour type and bit depth (palette, grey, 16-bit,
// interlaced; colours brought to 8-bit sRGB). A picture without transparent
// pixels becomes a 24-bit bitmap, one with them an alpha picture. Malformed
// or too large files raise EFileError naming `name` (picture_io.h).
std::unique_ptr<TGraphic> DecodePng(std::span<const std::uint8_t> data, const std::string& name);
// The bytes of a PNG of bitmap: red, green, blue from a 24-bit (or, through
// its palette, an 8-bit) bitmap; red, green, blue and alpha (not
// premultiplied) from a 32-bit one, whose fourth byte is the alpha. A
// resolution above 0 is written as the pHYs chunk (pixels per metre,
// DotsPerInch / 0.0254 rounded), so that other programs print the picture
// at its size. A 0 x 0 bitmap gives no bytes at all. Raises an Exception
// when encoding fails.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap, double DotsPerInch = 0);
// Writes EncodePng(bitmap, DotsPerInch) to path with WriteFileAtomic (file_write.h).
void SavePngFile(const TBitmap& bitmap, const std::string& path, double DotsPerInch = 0);
// The resolution a PNG's pHYs chunk gives in dots per inch, or 0 when the
// data has none (or it is not in metres).
double PngDotsPerInch(std::span<const std::uint8_t> data);
