// Picture files of every kind: decoding against a BMP of the same picture,
// transparency, the size limits, damaged files and seeded mutations of each
// format (run under the sanitizers).
//
// The files in pictures/ were made with ImageMagick from the three BMPs
// there; a JPEG's reference BMP is ImageMagick's own decoding of it.
// pattern-exif.jpg is pattern.jpg with an Exif segment (orientation 6,
// turn a quarter clockwise) inserted after its start marker.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "platform/canvas.h"
#include "platform/graphic.h"
#include "platform/picture_io.h"
#include "platform/png_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the fixture name onto the pictures folder under VELMORA_SOURCE_DIR, so the files are found
// wherever the test binary runs.
std::string Fixture(const std::string& name) { return std::string(VELMORA_SOURCE_DIR) + "/tests/renderer/pictures/" + name; }

// Raw bytes of a fixture, for tests that edit a file before handing it to DecodePicture.
Bytes ReadFixture(const std::string& name) { return ReadPictureFile(Fixture(name)); }

// Colour and alpha of a pixel of any graphic (bitmaps are opaque).
struct Rgba {
  TRGB c;
  int a;
};

// A TBitmap gives its colour with alpha forced to 255; any other graphic is cast to TAlphaImage,
// whose pixel bytes are read as blue, green, red, alpha, so a graphic of a third kind makes the
// reference dynamic_cast throw std::bad_cast.
Rgba PixelOf(const TGraphic& g, int x, int y) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&g)) return {bitmap->PixelRGB(x, y), 255};
  const std::uint8_t* p = dynamic_cast<const TAlphaImage&>(g).Pixel(x, y);
  return {TRGB{p[2], p[1], p[0]}, p[3]};
}

// Largest channel difference between two pictures of the same size.
int MaxDifference(const TGraphic& a, const TBitmap& b) {
  // Walks b's width and height, so `a` must be at least that large; the alpha of `a` is not
  // compared.
  int worst = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TRGB p = PixelOf(a, x, y).c, q = b.PixelRGB(x, y);
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  return worst;
}

struct SameAsBmpCase {
  const char* name;
  const char* file;
  const char* reference;
  // Largest channel difference allowed: 0 demands identical pixels, while the lossy JPEG compared
  // against its source allows 48.
  int tolerance;
};

class SameAsBmpTest : public testing::TestWithParam<SameAsBmpCase> {};

TEST_P(SameAsBmpTest, DecodesToTheSamePixelsAsABmpOfThePicture) {
  const SameAsBmpCase& c = GetParam();
  const auto picture = LoadPictureFile(Fixture(c.file));
  const auto reference = LoadBmpFile(Fixture(c.reference));
  // Checked before sizes and pixels: none of these files carries transparency, so the decoder must
  // choose a plain TBitmap.
  ASSERT_NE(dynamic_cast<const TBitmap*>(picture.get()), nullptr) << "an opaque picture gives a bitmap";
  ASSERT_EQ(picture->Width(), reference->Width());
  ASSERT_EQ(picture->Height(), reference->Height());
  EXPECT_LE(MaxDifference(*picture, *reference), c.tolerance);
}

// The lambda names each instance after its case, so a failure reads as
// Formats/SameAsBmpTest.DecodesToTheSamePixelsAsABmpOfThePicture/JpegCmyk and so on.
INSTANTIATE_TEST_SUITE_P(
    Formats, SameAsBmpTest,
    testing::Values(SameAsBmpCase{"Png", "pattern.png", "pattern.bmp", 0},
                    SameAsBmpCase{"PngInterlaced", "pattern-interlaced.png", "pattern.bmp", 0},
                    SameAsBmpCase{"Png16Bit", "pattern-16bit.png", "pattern.bmp", 0},
                    SameAsBmpCase{"PngPalette", "palette.png", "palette.bmp", 0},
                    SameAsBmpCase{"PngGrey", "grey.png", "grey.bmp", 0},
                    SameAsBmpCase{"Gif", "palette.gif", "palette.bmp", 0},
                    SameAsBmpCase{"GifInterlaced", "palette-interlaced.gif", "palette.bmp", 0},
                    SameAsBmpCase{"GifFirstFrameOfTwo", "animated.gif", "palette.bmp", 0},
                    SameAsBmpCase{"Jpeg", "pattern.jpg", "pattern.jpg.bmp", 0},
                    SameAsBmpCase{"JpegProgressive", "pattern-progressive.jpg", "pattern-progressive.jpg.bmp", 0},
                    SameAsBmpCase{"JpegGrey", "grey.jpg", "grey.jpg.bmp", 0},
                    SameAsBmpCase{"JpegCmyk", "pattern-cmyk.jpg", "pattern-cmyk.jpg.bmp", 1},
                    // Lossy, but close to the picture it was made from.
                    SameAsBmpCase{"JpegNearTheSource", "pattern.jpg", "pattern.bmp", 48}),
    [](const auto& info) { return info.param.name; });

// The TIFF part of an Exif segment whose first directory holds one entry:
// tag 0x0112 (orientation), type SHORT, one value.
Bytes ExifTiff(int orientation, bool bigEndian) {
  // Writes a 16-bit value in the chosen order: MM puts the high byte first, II the low byte; 42
  // gives 00 2A or 2A 00.
  const auto n16 = [bigEndian](Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(bigEndian ? v >> 8 : v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(bigEndian ? v & 0xFF : v >> 8));
  };
  // A 32-bit value is two 16-bit halves, the high half first for MM and the low half first for II,
  // so every field follows one byte order.
  const auto n32 = [&n16, bigEndian](Bytes& b, unsigned v) {
    n16(b, bigEndian ? v >> 16 : v & 0xFFFF);
    n16(b, bigEndian ? v & 0xFFFF : v >> 16);
  };
  // The result by byte offset: 0 order mark, 2 the number 42, 4 directory offset 8, 8 entry count,
  // 10 tag, 12 type, 14 count, 18 value, 20 padding, 22 next-directory offset; 26 bytes in all,
  // which the edited cases of the next test rely on.
  Bytes t = bigEndian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
  n16(t, 42);
  n32(t, 8);  // the first directory
  n16(t, 1);  // one entry
  n16(t, 0x0112);
  n16(t, 3);
  n32(t, 1);
  // A SHORT value sits in the first two bytes of the entry's four-byte value field; the zero
  // written next fills the rest.
  n16(t, static_cast<unsigned>(orientation));
  n16(t, 0);
  n32(t, 0);  // no next directory
  return t;
}

// pattern.jpg with an APP1 "Exif" segment holding `tiff` after its start marker.
Bytes JpegWithExif(const Bytes& tiff) {
  Bytes jpeg = ReadFixture("pattern.jpg");
  // APP1 marker, two length bytes filled in below, then "Exif" and two zero bytes ahead of the
  // TIFF data.
  Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  // The segment length counts its own two bytes and the payload but not the marker, hence size
  // minus 2, stored big-endian; with the 26-byte TIFF it is 2 + 6 + 26 = 34.
  segment[2] = static_cast<std::uint8_t>((segment.size() - 2) >> 8);
  segment[3] = static_cast<std::uint8_t>((segment.size() - 2) & 0xFF);
  // Offset 2 is just past the two-byte start-of-image marker, so the new segment precedes every
  // other segment of the file.
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// A camera's Exif orientation turns the picture upright: the stored
// picture's top-left, top-right and bottom-left corners land on the corners
// the table gives, and every pixel follows them, in either byte order.
TEST(JpegOrientationTest, ExifOrientationTurnsThePictureUpright) {
  // Each row says where the stored picture's top-left, top-right and bottom-left corners must
  // appear in the upright picture; three corners fix the turn or flip.
  struct Case {
    int orientation;
    Corner topLeft, topRight, bottomLeft;
  } cases[] = {
      {1, TopLeft, TopRight, BottomLeft},     {2, TopRight, TopLeft, BottomRight},
      {3, BottomRight, BottomLeft, TopRight}, {4, BottomLeft, BottomRight, TopLeft},
      {5, TopLeft, BottomLeft, TopRight},     {6, TopRight, BottomRight, TopLeft},
      {7, BottomRight, TopRight, BottomLeft}, {8, BottomLeft, TopLeft, BottomRight},
  };
  const auto stored = DecodePicture(ReadFixture("pattern.jpg"), "pattern.jpg");
  const int w = stored->Width(), h = stored->Height();
  ASSERT_NE(w, h) << "a square picture would not show width and height swapping";
  for (const bool bigEndian : {true, false}) {
    for (const Case& c : cases) {
      const auto upright = DecodePicture(JpegWithExif(ExifTiff(c.orientation, bigEndian)), "exif.jpg");
      // Orientations 5 to 8 turn by a quarter, with or without a flip, so width and height swap.
      const bool across = c.orientation >= 5;
      ASSERT_EQ(upright->Width(), across ? h : w) << c.orientation;
      ASSERT_EQ(upright->Height(), across ? w : h) << c.orientation;
      // Pixel coordinates of a named corner in the upright picture.
      const auto at = [&upright](Corner corner) {
        return std::pair{corner == TopRight || corner == BottomRight ? upright->Width() - 1 : 0,
                         corner == BottomLeft || corner == BottomRight ? upright->Height() - 1 : 0};
      };
      const auto [ox, oy] = at(c.topLeft);
      const auto [rx, ry] = at(c.topRight);
      const auto [dx, dy] = at(c.bottomLeft);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Stored pixel (x, y) maps linearly between the three corners; each corner difference is
          // 0 or the full side with a sign, so dividing by w - 1 or h - 1 gives steps of -1, 0 or
          // 1. For orientation 6 the corners give ox = h - 1, oy = 0, ry = w - 1, dx = 0, hence ux
          // = h - 1 - y and uy = x.
          const int ux = ox + (rx - ox) / (w - 1) * x + (dx - ox) / (h - 1) * y;
          const int uy = oy + (ry - oy) / (w - 1) * x + (dy - oy) / (h - 1) * y;
          const TRGB p = PixelOf(*upright, ux, uy).c, q = PixelOf(*stored, x, y).c;
          // Mismatches are counted, not asserted per pixel, so each orientation reports once with
          // its total.
          wrong += p.r != q.r || p.g != q.g || p.b != q.b;
        }
      EXPECT_EQ(wrong, 0) << "orientation " << c.orientation << (bigEndian ? " (MM)" : " (II)");
    }
  }
}

// A damaged or unusable Exif segment leaves the picture as stored.
TEST(JpegOrientationTest, UnusableExifLeavesThePictureAsStored) {
  const auto stored = DecodePicture(ReadFixture("pattern.jpg"), "pattern.jpg");
  const auto edited = [](int orientation, const std::function<void(Bytes&)>& edit) {
    Bytes tiff = ExifTiff(orientation, true);
    edit(tiff);
    return tiff;
  };
  // Offsets into the 26-byte big-endian TIFF: byte 7 is the directory offset's low byte (240
  // points past the end); bytes 8 and 9 make the count 65535 and byte 11 turns the tag into
  // 0x01FF; byte 13 makes the type 4, a LONG; byte 17 makes the count 2. Cutting to 8 bytes leaves
  // only the header, cutting to 16 stops inside the entry.
  const struct {
    const char* name;
    Bytes tiff;
  } cases[] = {
      {"orientation 0", ExifTiff(0, true)},
      {"orientation 9", ExifTiff(9, true)},
      {"cut after the header", edited(6, [](Bytes& t) { t.resize(8); })},
      {"cut inside the entry", edited(6, [](Bytes& t) { t.resize(16); })},
      {"directory past the end", edited(6, [](Bytes& t) { t[7] = 0xF0; })},
      {"65535 entries, none the orientation", edited(6, [](Bytes& t) { t[8] = t[9] = t[11] = 0xFF; })},
      {"a LONG, not a SHORT", edited(6, [](Bytes& t) { t[13] = 4; })},
      {"two values", edited(6, [](Bytes& t) { t[17] = 2; })},
      {"neither MM nor II", edited(6, [](Bytes& t) { t[0] = t[1] = 'X'; })},
  };
  for (const auto& c : cases) {
    const auto picture = DecodePicture(JpegWithExif(c.tiff), "exif.jpg");
    ASSERT_EQ(picture->Width(), stored->Width()) << c.name;
    ASSERT_EQ(picture->Height(), stored->Height()) << c.name;
    // The stored decode is opaque, so the cast to TBitmap holds; a difference of 0 shows no turn
    // or flip was applied.
    EXPECT_EQ(MaxDifference(*picture, dynamic_cast<const TBitmap&>(*stored)), 0) << c.name;
  }
}

// A colour made transparent in a palette PNG or a GIF: exactly its pixels
// become transparent, the others keep their colour.
TEST(TransparencyTest, TransparentColourOfPaletteFiles) {
  // Pure red pixels of palette.bmp are the ones the transparent variants mark transparent; every
  // other pixel must stay opaque with its exact colour.
  const auto reference = LoadBmpFile(Fixture("palette.bmp"));
  for (const char* file : {"palette-transparent.png", "palette-transparent.gif"}) {
    const auto picture = LoadPictureFile(Fixture(file));
    ASSERT_NE(dynamic_cast<const TAlphaImage*>(picture.get()), nullptr) << file;
    int transparent = 0;
    for (int y = 0; y < reference->Height(); ++y)
      for (int x = 0; x < reference->Width(); ++x) {
        const Rgba p = PixelOf(*picture, x, y);
        const bool red = reference->PixelRGB(x, y) == TRGB{255, 0, 0};
        ASSERT_EQ(p.a, red ? 0 : 255) << file << " at " << x << "," << y;
        if (!red) {
          ASSERT_EQ(p.c, reference->PixelRGB(x, y)) << file << " at " << x << "," << y;
        }
        transparent += red;
      }
    // More than 10 transparent pixels, so the alpha check has in fact covered the transparent
    // colour.
    EXPECT_GT(transparent, 10) << file;
  }
}

// A PNG with an alpha channel keeps colour and alpha apart, and drawn over a
// back colour it mixes each pixel toward it by its alpha.
TEST(TransparencyTest, PngWithAlphaCompositesOverTheBackColour) {
  const auto picture = LoadPictureFile(Fixture("pattern-alpha.png"));
  const auto colours = LoadBmpFile(Fixture("pattern.bmp"));
  // This BMP holds each pixel's alpha in its red channel; pattern.bmp holds the colour.
  const auto alphas = LoadBmpFile(Fixture("pattern-alpha-mask.bmp"));
  ASSERT_NE(dynamic_cast<const TAlphaImage*>(picture.get()), nullptr);
  TBitmap target(picture->Width(), picture->Height(), pf24bit);
  // Pure blue back (red 0, green 0, blue 255), so the expected result is c * a / 255, plus 255 *
  // (255 - a) / 255 in blue only; a = 128 over c = (200, 0, 0) gives about (100, 0, 127).
  target.Canvas().Brush = TBrush{RGBToColor(0, 0, 255), bsSolid};
  target.Canvas().FillRect(Rect(0, 0, target.Width(), target.Height()));
  target.Canvas().Draw(0, 0, *picture);
  int partial = 0;
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) {
      const int a = alphas->PixelRGB(x, y).r;
      const TRGB c = colours->PixelRGB(x, y);
      ASSERT_EQ(PixelOf(*picture, x, y).a, a) << x << "," << y;
      // A fully transparent pixel's colour is not checked, only its alpha.
      if (a > 0) {
        ASSERT_EQ(PixelOf(*picture, x, y).c, c) << x << "," << y;
      }
      const TRGB shown = target.PixelRGB(x, y);
      EXPECT_NEAR(shown.r, c.r * a / 255.0, 1) << x << "," << y;
      EXPECT_NEAR(shown.g, c.g * a / 255.0, 1) << x << "," << y;
      EXPECT_NEAR(shown.b, c.b * a / 255.0 + 255 * (255 - a) / 255.0, 1) << x << "," << y;
      partial += a > 0 && a < 255;
    }
  // More than 100 half-transparent pixels, so the mixing is exercised and not only alpha 0 or 255.
  EXPECT_GT(partial, 100);
}

TEST(PngEncodeTest, RoundTripKeepsColoursAndAlpha) {
  // One bitmap per format the encoder takes: 24-bit, 32-bit with alpha and 8-bit; the 32-bit bytes
  // are blue, green, red, alpha, matching the check below.
  TBitmap rgb(5, 3, pf24bit), rgba(5, 3, pf32bit), grey(5, 3, pf8bit);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      std::uint8_t* p = rgb.ScanLine(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 50), p[1] = static_cast<std::uint8_t>(y * 80), p[2] = 7;
      std::uint8_t* q = rgba.ScanLine(y) + x * 4;
      q[0] = 1, q[1] = 2, q[2] = static_cast<std::uint8_t>(x * 60), q[3] = static_cast<std::uint8_t>(y * 120);
      grey.ScanLine(y)[x] = static_cast<std::uint8_t>(x + y * 40);
    }
  const auto opaque = DecodePng(EncodePng(rgb), "rgb.png");
  EXPECT_EQ(MaxDifference(*opaque, rgb), 0);
  // The 8-bit bitmap's own PixelRGB is the reference, so the grey PNG must reproduce whatever
  // colours that bitmap reports.
  const auto fromGrey = DecodePng(EncodePng(grey), "grey.png");
  EXPECT_EQ(MaxDifference(*fromGrey, grey), 0);
  const auto alpha = DecodePng(EncodePng(rgba), "rgba.png");
  ASSERT_NE(dynamic_cast<const TAlphaImage*>(alpha.get()), nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t* q = rgba.ScanLine(y) + x * 4;
      const Rgba p = PixelOf(*alpha, x, y);
      EXPECT_EQ(p.a, q[3]);
      if (q[3] > 0) {
        EXPECT_EQ(p.c, (TRGB{q[2], q[1], q[0]}));
      }
    }
  // A zero-sized bitmap encodes to no bytes at all instead of throwing.
  EXPECT_TRUE(EncodePng(TBitmap(0, 0)).empty());
}

// --- Refused files ------------------------------------------------------------------

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  // Bitwise CRC-32 as PNG chunks carry it: 0u - (crc & 1) is all ones only when the low bit is
  // set, so the polynomial is XORed in just then.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBig32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Recomputes the CRC of every whole chunk of a PNG, so that a mutation
// reaches the decoder instead of failing the checksum.
void FixPngCrcs(Bytes& b) {
  // Chunks start after the 8-byte signature; each is 4 length bytes, 4 type bytes, the data and a
  // 4-byte CRC over type and data.
  std::size_t at = 8;
  while (at + 12 <= b.size()) {
    const std::uint32_t length = static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
    // A length running past the end, as in a cut or mutated file, stops the walk with earlier
    // chunks already fixed; the subtraction cannot wrap because the loop keeps at + 12 within the
    // size.
    if (length > b.size() - at - 12) return;
    PutBig32(b, at + 8 + length, Crc32(&b[at + 4], length + 4));
    at += 12 + length;
  }
}

// The picture of `file` claiming a size of w x h.
Bytes WithSize(const std::string& file, std::uint32_t w, std::uint32_t h) {
  Bytes b = ReadFixture(file);
  // IHDR width and height follow the signature, chunk length and type, at offsets 16 and 20,
  // big-endian; the CRCs are then recomputed so the decoder reads the new size instead of refusing
  // a checksum.
  if (file.ends_with(".png")) {
    PutBig32(b, 16, w);
    PutBig32(b, 20, h);
    FixPngCrcs(b);
  } else if (file.ends_with(".jpg")) {
    // Only the first FF C0 pair is changed; after the marker come two length bytes and a precision
    // byte, then height and width, big-endian.
    for (std::size_t i = 2; i + 9 < b.size(); ++i)
      if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // the frame header: height, then width
        b[i + 5] = static_cast<std::uint8_t>(h >> 8), b[i + 6] = static_cast<std::uint8_t>(h);
        b[i + 7] = static_cast<std::uint8_t>(w >> 8), b[i + 8] = static_cast<std::uint8_t>(w);
        break;
      }
  } else {  // GIF: the logical screen
    // The logical screen's width and height follow the 6-byte signature, little-endian.
    b[6] = static_cast<std::uint8_t>(w), b[7] = static_cast<std::uint8_t>(w >> 8);
    b[8] = static_cast<std::uint8_t>(h), b[9] = static_cast<std::uint8_t>(h >> 8);
  }
  return b;
}

// The message must begin with the fixed prefix naming the file (rfind at 0 tests the start) and
// contain `reason`, where an empty reason accepts any message; any exception but EFileError
// escapes and fails the test.
void ExpectRefused(const Bytes& b, const std::string& name, const std::string& reason) {
  try {
    DecodePicture(b, name);
    ADD_FAILURE() << name << ": no error";
  } catch (const EFileError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("Cannot read picture \"" + name + "\": ", 0), 0u) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << name << ": " << message;
  }
}

TEST(PictureLimitTest, TooWideOrTooManyBytesIsRefusedBeforeDecoding) {
  struct Row {
    const char* file;
    std::uint32_t w, h;
    const char* reason;
  };
  // 16385 breaks the per-side limit; the other sizes stay within it but pass 256 MB at 4 bytes a
  // pixel, e.g. 9000 x 9000 x 4 = 324,000,000 bytes.
  const Row rows[] = {
      {"pattern.png", 16385, 1, "at most 16384 x 16384"}, {"pattern.png", 16384, 16384, "256 MB"},
      {"pattern.jpg", 1, 16385, "at most 16384 x 16384"}, {"pattern.jpg", 9000, 9000, "256 MB"},
      {"palette.gif", 16385, 2, "at most 16384 x 16384"}, {"palette.gif", 16000, 16000, "256 MB"},
  };
  for (const Row& row : rows) ExpectRefused(WithSize(row.file, row.w, row.h), std::string("big-") + row.file, row.reason);
  // The longest accepted side is the limit itself.
  EXPECT_EQ(DecodePicture(WithSize("palette.gif", 16384, 8), "wide.gif")->Width(), 16384);
}

TEST(PictureLimitTest, TruncatedDamagedAndUnknownFilesAreRefused) {
  for (const char* file : {"pattern.png", "pattern.jpg", "pattern-progressive.jpg", "palette.gif", "pattern.bmp"}) {
    const Bytes whole = ReadFixture(file);
    // Both two-thirds of each file and its first 12 bytes must be refused, whatever message the
    // decoder gives.
    ExpectRefused(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3)),
                  std::string("cut-") + file, "");
    ExpectRefused(Bytes(whole.begin(), whole.begin() + 12), std::string("head-") + file, "");
  }
  Bytes png = ReadFixture("pattern.png");
  // One bit flipped mid-file, with no CRCs recomputed, so the refusal names the checksum.
  png[png.size() / 2] ^= 0x40;  // a checksum no longer matches
  ExpectRefused(png, "flipped.png", "CRC");
  ExpectRefused({}, "empty.png", "empty");
  const std::string text = "GIF7 is not a picture";
  // Starting with the letters GIF is not enough for the bytes to be taken as a GIF.
  ExpectRefused(Bytes(text.begin(), text.end()), "note.txt", "known format");
}

TEST(PictureLimitTest, OnlyRegularFilesAreRead) {
  // The process id in the folder name keeps concurrent runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("velmora_pictures_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "pipe.png").string();
  // The FIFO carries a .png name, so only its file type can cause the refusal.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, const char*> rows[] = {
      {dir.string(), "folder"}, {fifo, "not a regular file"}, {(dir / "missing.png").string(), "No such file"}};
  for (const auto& [path, reason] : rows) {
    try {
      LoadPictureFile(path);
      ADD_FAILURE() << path;
    } catch (const EFileError& e) {
      // Each message must quote the path and name the reason; "No such file" matches the system's
      // text for a missing file.
      EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

// --- Mutated files -----------------------------------------------------------------

struct FuzzCase {
  const char* name;
  std::vector<const char*> seeds;
  // The generator's starting value, so every run makes the same mutations.
  std::uint32_t seed;
};

class PictureFuzzTest : public testing::TestWithParam<FuzzCase> {};

// Seeded mutations of small files of each format read by a library (BMP has
// its own in the BMP reader's tests: bit flips, cuts, random
// bytes, extreme 16- and 32-bit values, PNG checksums made to match again)
// must decode or be refused cleanly; a decoded picture stays within limits.
TEST_P(PictureFuzzTest, MutatedFilesDecodeOrAreRefused) {
  const FuzzCase& c = GetParam();
  std::vector<Bytes> seeds;
  for (const char* file : c.seeds) seeds.push_back(ReadFixture(file));
  const bool png = std::string(c.name) == "Png";
  std::mt19937 rng(c.seed);
  int decoded = 0, refused = 0;
  // 3000 variants, each a random seed file with 1 to 4 mutations; a cut can empty the buffer,
  // which ends mutation of that variant.
  for (int i = 0; i < 3000; ++i) {
    Bytes b = seeds[rng() % seeds.size()];
    const int mutations = 1 + rng() % 4;
    for (int m = 0; m < mutations && !b.empty(); ++m) {
      const std::size_t at = rng() % b.size();
      switch (rng() % 5) {
        case 0: b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        case 1: b.resize(at); break;
        case 2: {
          // Boundary values for sizes, lengths and counts, written little-endian over 2 or 4 bytes
          // and clipped at the buffer's end.
          static const std::uint32_t extremes[] = {0, 1, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0xFFFF, 0x4000, 40, 255};
          const std::uint32_t v = extremes[rng() % std::size(extremes)];
          const std::size_t width = rng() % 2 ? 2 : 4;
          for (std::size_t k = 0; k < width && at + k < b.size(); ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
          break;
        }
        case 3: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
        default: b[at] = static_cast<std::uint8_t>(rng()); break;
      }
    }
    // Half the PNG variants get their CRCs fixed so mutations reach the decoder past the checksum;
    // the rest exercise the checksum refusal.
    if (png && rng() % 2) FixPngCrcs(b);
    try {
      const auto picture = DecodePicture(b, "fuzz");
      ASSERT_GT(picture->Width(), 0);
      ASSERT_LE(picture->Width(), MaxPictureSide);
      // The product is taken in 64 bits, so a large width times height cannot overflow before the
      // comparison.
      ASSERT_LE(std::int64_t{picture->Width()} * picture->Height() * 4, MaxPictureBytes);
      ++decoded;
    } catch (const EFileError&) {
      ++refused;
    }
  }
  // Both counts above 100 show the mutations neither break every file nor leave every file
  // decodable.
  EXPECT_GT(decoded, 100);
  EXPECT_GT(refused, 100);
}

// Each format has its own seed, so its sequence of mutations is fixed across runs.
INSTANTIATE_TEST_SUITE_P(
    Formats, PictureFuzzTest,
    testing::Values(FuzzCase{"Png", {"pattern.png", "palette-transparent.png", "grey.png", "pattern-interlaced.png"}, 11},
                    FuzzCase{"Jpeg", {"pattern.jpg", "pattern-progressive.jpg", "grey.jpg", "pattern-exif.jpg"}, 12},
                    FuzzCase{"Gif", {"palette.gif", "palette-transparent.gif", "palette-interlaced.gif"}, 13}),
    [](const auto& info) { return info.param.name; });

}  // namespace
