// BMP decoding, encoding and the atomic file write.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes v little-endian, the byte order of every multi-byte BMP field.
void Put32(Bytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Only the low 16 bits of v are written.
void Put16(Bytes& b, size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A BMP with a 40-byte information header; rows are given in file order,
// each already padded.
Bytes MakeBmp(std::int32_t width, std::int32_t height, int bpp, const std::vector<TRGB>& palette, const Bytes& rows,
              std::uint32_t compression = 0) {
  // The 14-byte file header plus the 40-byte information header, then 4 bytes per palette entry.
  // Fields not set below stay zero, including the image size and resolution fields.
  const size_t offset = 14 + 40 + palette.size() * 4;
  Bytes b(offset, 0);
  b[0] = 'B';
  b[1] = 'M';
  // File size field; the value is truncated to 32 bits.
  Put32(b, 2, static_cast<std::uint32_t>(offset + rows.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(width));
  // A negative height is stored as-is and marks a top-down file.
  Put32(b, 22, static_cast<std::uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint32_t>(bpp));
  Put32(b, 30, compression);
  Put32(b, 46, static_cast<std::uint32_t>(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) {
    // Palette entries are blue, green, red, then a reserved byte left at zero.
    b[54 + i * 4] = palette[i].b;
    b[54 + i * 4 + 1] = palette[i].g;
    b[54 + i * 4 + 2] = palette[i].r;
  }
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

const TRGB kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{};

std::vector<TRGB> Pixels(const TBitmap& bmp) {
  std::vector<TRGB> out;
  for (std::int32_t y = 0; y < bmp.Height(); ++y)
    for (std::int32_t x = 0; x < bmp.Width(); ++x) out.push_back(bmp.PixelRGB(x, y));
  return out;
}

// A 24-bit bitmap whose every pixel differs from its neighbours.
const TBitmap& Pattern(std::int32_t w, std::int32_t h) {
  static std::vector<std::unique_ptr<TBitmap>> made;  // kept for the test program's life
  TBitmap& bmp = *made.emplace_back(std::make_unique<TBitmap>(w, h, pf24bit));
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t* p = bmp.ScanLine(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 7 + y);
      p[1] = static_cast<std::uint8_t>(y * 13 + 1);
      p[2] = static_cast<std::uint8_t>(x * y + 5);
    }
  return bmp;
}

TEST(BmpEncodeTest, RoundTripKeepsEveryPixelForOddSizes) {
  for (std::int32_t w : {1, 2, 3, 4, 5, 7, 13})
    for (std::int32_t h : {1, 2, 3, 6}) {
      const TBitmap& bmp = Pattern(w, h);
      const Bytes bytes = EncodeBmp24(bmp);
      // Rows are padded to a multiple of 4 bytes. For example, w = 5 gives 15 bytes, rounded up to
      // 16.
      const std::uint32_t stride = (w * 3 + 3) & ~3;
      // A 24-bit file has no palette, so its size is the 54 header bytes plus the padded rows.
      ASSERT_EQ(bytes.size(), 54 + stride * h) << w << "x" << h;
      const auto back = DecodeBmp(bytes, "round.bmp");
      EXPECT_EQ(back->Width(), w);
      EXPECT_EQ(back->Height(), h);
      EXPECT_EQ(Pixels(*back), Pixels(bmp)) << w << "x" << h;
    }
}

TEST(BmpEncodeTest, HeaderFieldsAndZeroPadding) {
  const Bytes b = EncodeBmp24(Pattern(5, 2));  // stride 16: one padding byte per row
  // The top byte is widened to unsigned before shifting by 24, so a byte of 128 or more cannot
  // overflow a signed int.
  auto u32 = [&](size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24; };
  auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(u32(2), b.size());
  EXPECT_EQ(u32(6), 0u);
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(18), 5u);
  EXPECT_EQ(u32(22), 2u);  // positive: bottom-up
  EXPECT_EQ(u16(26), 1);
  EXPECT_EQ(u16(28), 24);
  EXPECT_EQ(u32(30), 0u);
  // Image size field: stride 16 times 2 rows gives 32.
  EXPECT_EQ(u32(34), 32u);
  // Offsets 38 and 42 are the horizontal and vertical resolution fields; the encoder writes the
  // same value into both.
  EXPECT_EQ(u32(38), 3780u);
  EXPECT_EQ(u32(42), 3780u);
  EXPECT_EQ(u32(46), 0u);
  EXPECT_EQ(u32(50), 0u);
  // Byte 15 of each 16-byte row is its padding byte; offsets 54 + 15 and 54 + 31 are the padding
  // of the first and second row.
  EXPECT_EQ(b[54 + 15], 0);
  EXPECT_EQ(b[54 + 31], 0);
  // The file's first row is the bitmap's bottom row.
  const TBitmap& bmp = Pattern(5, 2);
  // Pattern(5, 2) rebuilds the same pixels. Only the 15 data bytes are compared, because the
  // bitmap's own row may be padded differently.
  EXPECT_EQ(std::memcmp(&b[54], bmp.ScanLine(1), 15), 0);
}

TEST(BmpEncodeTest, EmptyBitmapGivesNoBytesAndGreyGoesThroughPalette) {
  // A 0 x 0 bitmap encodes to no bytes at all, not to a header with no pixels.
  EXPECT_TRUE(EncodeBmp24(TBitmap(0, 0)).empty());
  TBitmap grey(2, 1, pf8bit);
  grey.ScanLine(0)[0] = 10;
  grey.ScanLine(0)[1] = 200;
  const auto back = DecodeBmp(EncodeBmp24(grey), "grey.bmp");
  // The 8-bit source is written as 24-bit, and each value v is expected back as grey (v, v, v).
  EXPECT_EQ(back->PixelRGB(0, 0), (TRGB{10, 10, 10}));
  EXPECT_EQ(back->PixelRGB(1, 0), (TRGB{200, 200, 200}));
}

struct DecodeCase {
  const char* name;
  Bytes file;
  std::vector<TRGB> expected;  // row by row from the top
  std::int32_t width;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesToTheRightPixels) {
  const auto bmp = DecodeBmp(GetParam().file, "case.bmp");
  // Whatever depth the file has, it decodes to a 24-bit bitmap.
  EXPECT_EQ(bmp->PixelFormat(), pf24bit);
  EXPECT_EQ(bmp->Width(), GetParam().width);
  EXPECT_EQ(Pixels(*bmp), GetParam().expected);
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  // 1 bit, 3 x 2, bottom-up: file row 0 is the bottom row.
  cases.push_back({"OneBitBottomUp",
                   MakeBmp(3, 2, 1, {kBlack, kWhite}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}),
                   {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}, 3});
  // The high nibble comes first: 0x12 gives index 1 (green), then index 2 (blue); the next byte's
  // high nibble, 0, gives red. The negative height makes this the top row.
  cases.push_back({"FourBitTopDown", MakeBmp(3, -1, 4, {kRed, kGreen, kBlue}, {0x12, 0x00, 0, 0}), {kGreen, kBlue, kRed}, 3});
  // Bottom-up, so file row {0, 2} (red, blue) is the top row and {2, 1} (blue, green) is the
  // bottom row. Each row is padded from 2 to 4 bytes.
  cases.push_back({"EightBitTwoRows", MakeBmp(2, 2, 8, {kRed, kGreen, kBlue}, {2, 1, 0, 0, 0, 2, 0, 0}),
                   {kRed, kBlue, kBlue, kGreen}, 2});
  // Each 3-byte pixel is followed by one padding byte; the first file row, bytes 0, 0, 255 in
  // blue-green-red order, is red.
  cases.push_back({"TwentyFourTopDown", MakeBmp(1, -2, 24, {}, {0, 0, 255, 0, 0, 255, 0, 0}), {kRed, kGreen}, 1});
  // Pixels are blue, green, red, alpha. The alpha byte 128 of the second pixel does not change its
  // colour.
  cases.push_back({"ThirtyTwoWithAlpha", MakeBmp(2, 1, 32, {}, {255, 0, 0, 0, 0, 0, 255, 128}), {kBlue, kRed}, 2});
  // Compression 3 is bit fields. Three little-endian 32-bit masks are inserted after the 40-byte
  // header: red 0x00FF0000, green 0x0000FF00, blue 0x000000FF.
  Bytes fields = MakeBmp(1, 1, 32, {}, {0, 255, 0, 0}, 3);
  const Bytes masks = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  fields.insert(fields.begin() + 54, masks.begin(), masks.end());
  // The pixels now start 12 bytes later, at 54 + 12 = 66.
  Put32(fields, 10, 66);
  cases.push_back({"ThirtyTwoBitfields", fields, {kGreen}, 1});
  // 12-byte core header with 3-byte palette entries.
  Bytes core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0,
                0, 0, 0, 255, 255, 255, 0x80, 0, 0, 0};
  cases.push_back({"CoreHeaderOneBit", core, {kWhite}, 1});
  return cases;
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Files, DecodeTest, testing::ValuesIn(DecodeCases()),
                         [](const auto& info) { return info.param.name; });

struct MalformedCase {
  const char* name;
  Bytes file;
  const char* reason;
};

class MalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedTest, RaisesFileErrorNamingTheFile) {
  try {
    DecodeBmp(GetParam().file, "broken.bmp");
    FAIL() << "no error";
  } catch (const EFileError& e) {
    const std::string message = e.what();
    // The message must begin with the fixed prefix naming the file and must contain the case's
    // reason.
    EXPECT_EQ(message.rfind("Cannot read picture \"broken.bmp\": ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
  }
}

std::vector<MalformedCase> MalformedCases() {
  // A valid 2 x 2 24-bit file: two rows of 6 pixel bytes plus 2 padding bytes. with() copies it
  // and overwrites a single 32-bit field.
  const Bytes good = MakeBmp(2, 2, 24, {}, Bytes(16, 7));
  auto with = [&](size_t at, std::uint32_t v) {
    Bytes b = good;
    Put32(b, at, v);
    return b;
  };
  Bytes badMagic = good;
  badMagic[0] = 'X';
  // The offsets patched below are the width (18), height (22), data offset (10), header size (14)
  // and palette count (46). 0x80000000 is the most negative 32-bit height, which has no positive
  // counterpart. The palette cases ask for more entries than the file holds (200), or more than a
  // 1-bit image can index (3).
  return {
      {"Empty", {}, "truncated header"},
      {"TruncatedHeader", Bytes(good.begin(), good.begin() + 30), "truncated header"},
      {"TruncatedPixels", Bytes(good.begin(), good.end() - 1), "truncated pixel data"},
      {"BadMagic", badMagic, "not a BMP file"},
      {"NegativeWidth", with(18, static_cast<std::uint32_t>(-2)), "invalid width"},
      {"ZeroHeight", with(22, 0), "invalid height"},
      {"MostNegativeHeight", with(22, 0x80000000u), "invalid height"},
      {"HugeSize", [&] { Bytes b = with(18, 100000); Put32(b, 22, 100000); return b; }(), "too large"},
      {"Rle8", MakeBmp(2, 2, 8, {kRed}, Bytes(8, 0), 1), "unsupported compression"},
      {"Bitfields24", MakeBmp(2, 2, 24, {}, Bytes(16, 0), 3), "unsupported compression"},
      {"SixteenBits", [&] { Bytes b = good; Put16(b, 28, 16); return b; }(), "unsupported bit depth"},
      {"PaletteIndexPastPalette", MakeBmp(2, 1, 8, {kRed, kGreen}, {1, 2, 0, 0}), "palette index"},
      {"PalettePastEnd", [&] { Bytes b = MakeBmp(1, 1, 8, {kRed}, {0, 0, 0, 0}); Put32(b, 46, 200); return b; }(), "truncated palette"},
      {"PaletteTooBig", [&] { Bytes b = MakeBmp(1, 1, 1, {kRed}, {0, 0, 0, 0}); Put32(b, 46, 3); return b; }(), "palette size"},
      {"OffsetPastEnd", with(10, 0xFFFFFFF0u), "truncated pixel data"},
      {"HeaderSizeUnknown", with(14, 7), "header size"},
  };
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedTest, testing::ValuesIn(MalformedCases()),
                         [](const auto& info) { return info.param.name; });

// Mutated small files must decode or fail cleanly (run under the sanitizers).
TEST(BmpFuzzTest, MutatedFilesNeverCrash) {
  // One seed per pixel depth: 24-bit, 1-bit, 4-bit top-down, 8-bit and 32-bit.
  const std::vector<Bytes> seeds = {
      EncodeBmp24(Pattern(3, 2)), MakeBmp(3, 2, 1, {kBlack, kWhite}, Bytes(8, 0xA5)),
      MakeBmp(3, -2, 4, {kRed, kGreen, kBlue}, Bytes(8, 0x12)), MakeBmp(2, 2, 8, {kRed, kGreen}, Bytes(8, 1)),
      MakeBmp(2, 1, 32, {}, Bytes(8, 9))};
  // A fixed seed makes the same 3000 mutated files on every run.
  std::mt19937 rng(20240607);
  int decoded = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    Bytes b = seeds[rng() % seeds.size()];
    const int mutations = 1 + rng() % 4;
    for (int m = 0; m < mutations && !b.empty(); ++m) {
      switch (rng() % 4) {
        case 0: b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        // Truncation can leave the file empty; the loop condition then stops further mutations,
        // which would otherwise index an empty vector.
        case 1: b.resize(rng() % b.size()); break;
        case 2: {  // overwrite a header field with an extreme value
          static const std::uint32_t extremes[] = {0, 1, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 40, 12, 124, 3};
          // Offsets 2 to 50 in steps of 4 hit the 32-bit header fields. The extremes include the
          // header sizes 12, 40 and 124 and compression 3, so some mutants reach other decoding
          // paths.
          const size_t at = 2 + (rng() % 13) * 4;
          if (at + 4 <= b.size()) Put32(b, at, extremes[rng() % std::size(extremes)]);
          break;
        }
        default: b[rng() % b.size()] = static_cast<std::uint8_t>(rng()); break;
      }
    }
    try {
      const auto bmp = DecodeBmp(b, "fuzz.bmp");
      // Any file that decodes must have a positive width.
      ASSERT_GT(bmp->Width(), 0);
      ++decoded;
    } catch (const EFileError&) {
      ++refused;
    }
  }
  // Both counts must exceed 100, so the mutations neither always break the files nor always leave
  // them valid.
  EXPECT_GT(decoded, 100);
  EXPECT_GT(refused, 100);
}

class BmpFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name give each test its own directory. remove_all clears whatever an
    // earlier run left behind.
    dir_ = std::filesystem::temp_directory_path() /
           ("velmora_bmp_" + std::to_string(::getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(BmpFileTest, SaveReplacesTheFileAndLeavesNoTemporaries) {
  const auto path = (dir_ / "out.bmp").string();
  // The old file is plain text, so reading it back as a picture proves it was replaced.
  std::ofstream(path) << "old";
  const TBitmap& bmp = Pattern(3, 3);
  bmp.SaveToFile(path);
  EXPECT_EQ(Pixels(*LoadBmpFile(path)), Pixels(bmp));
  // The directory must hold only out.bmp: no temporary file remains after the replacement.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(BmpFileTest, FailedWriteKeepsTheExistingFile) {
  const auto blocker = dir_ / "plain_file";
  std::ofstream(blocker) << "keep me";
  // One target's parent directory does not exist; the other's parent is a plain file. Both must
  // fail while creating the file.
  const std::string targets[] = {(dir_ / "missing" / "x.bmp").string(), (blocker / "x.bmp").string()};
  for (const auto& target : targets) {
    try {
      SaveBmp24File(Pattern(2, 2), target);
      FAIL() << "no error for " << target;
    } catch (const EFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + target + "\". ", 0), 0u) << e.what();
    }
  }
  // Renaming over a directory fails after the temporary was written: it must be gone.
  std::filesystem::create_directory(dir_ / "taken");
  EXPECT_THROW(SaveBmp24File(Pattern(2, 2), (dir_ / "taken").string()), EFileError);
  EXPECT_EQ(Read(blocker), "keep me");
  // Only plain_file and taken remain, so the temporary written before the failed rename was
  // deleted.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

TEST_F(BmpFileTest, LoadErrorsNameTheFile) {
  const std::string missing = (dir_ / "nope.bmp").string();
  EXPECT_THROW(
      {
        try {
          LoadBmpFile(missing);
        } catch (const EFileError& e) {
          EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos);
          // Rethrowing lets EXPECT_THROW see the exception after its message has been checked.
          throw;
        }
      },
      EFileError);
  // Loading a directory must also raise EFileError.
  EXPECT_THROW(LoadBmpFile(dir_.string()), EFileError);
}

}  // namespace
