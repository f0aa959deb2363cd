// velmora-render run as a program: output picture, help and argument errors.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effect_schema.h"
#include "run_render.h"
#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "platform/canvas.h"
#include "platform/graphic.h"
#include "platform/picture_io.h"
#include "platform/png_io.h"
#include "fx_font.h"

namespace {

// Each test gets its own directory from mkdtemp, and TearDown removes it with all of its contents,
// so the output files of one test never meet another's.
class RenderProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-render-XXXXXX";
    // mkdtemp rewrites the XXXXXX of pattern in place, so dir takes the created name; a failed
    // ASSERT here stops the test before it runs.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(RenderProgramTest, WritesBlackTextOnWhiteAtExactlyTheExtent) {
  const std::string out = dir + "/guo.bmp";
  // The path is single-quoted because RunRender passes the arguments through the shell.
  const RenderResult r = RunRender("国 '" + out + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;

  // The extent the program must have used: default font at height 133, aqHigh.
  TCanvas canvas;
  TLogFont lf;
  lf.FaceName = "MS Sans Serif";
  lf.Height = -133;
  lf.CharSet = GB2312_CHARSET;
  canvas.Font.SetLogFont(lf);
  TFxFont font(&canvas);
  font.SetQuality(aqHigh);
  // The picture must match this extent exactly, so it is measured with the same font class and
  // settings; if the program's defaults change, this setup has to change with them.
  const TSize extent = font.TextExtent(u"国");

  const auto picture = LoadBmpFile(out);
  ASSERT_EQ(picture->Width(), extent.cx);
  ASSERT_EQ(picture->Height(), extent.cy);
  // Every pixel is pure black, pure white or something else, and anything else must be grey with
  // equal channels, so antialiasing may not add colour fringes.
  int black = 0, white = 0, other = 0;
  for (int y = 0; y < picture->Height(); ++y)
    for (int x = 0; x < picture->Width(); ++x) {
      const TRGB p = picture->PixelRGB(x, y);
      if (p == TRGB{0, 0, 0}) ++black;
      else if (p == TRGB{255, 255, 255}) ++white;
      else {
        ++other;
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << "colour fringe at " << x << "," << y;
      }
    }
  EXPECT_GT(black, 500);
  EXPECT_GT(white, black);
  EXPECT_GT(other, 0);  // anti-aliased edges
  // The top-left corner lies outside the ink, so it shows the white background.
  EXPECT_EQ(picture->PixelRGB(0, 0), (TRGB{255, 255, 255}));
}

TEST_F(RenderProgramTest, ColoursAndQualityOptions) {
  const std::string out = dir + "/coloured.bmp";
  // The colours are hex RRGGBB in mixed case, and --background is given in the KEY=VALUE form, so
  // both spellings of an option value are exercised.
  const RenderResult r = RunRender("--height 40 --quality normal --color 0000ff --background=FFFF00 国 '" + out + "'");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto picture = LoadBmpFile(out);
  EXPECT_EQ(picture->PixelRGB(0, 0), (TRGB{255, 255, 0}));
  int blueish = 0;
  for (int y = 0; y < picture->Height(); ++y)
    for (int x = 0; x < picture->Width(); ++x) blueish += picture->PixelRGB(x, y).b > 200 && picture->PixelRGB(x, y).r < 60;
  EXPECT_GT(blueish, 20);
}

// The help names every effect key on a line of its own with the values the
// settings table gives it.
TEST_F(RenderProgramTest, HelpGoesToStandardOutputAndListsEveryEffectKey) {
  const RenderResult r = RunRender("--help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("Usage: velmora-render"), std::string::npos) << r.output;
  for (const TSettingRow& row : EffectSettingRows()) {
    // The leading newline and two spaces and the trailing space make the key begin its own
    // indented line; "Shadow " cannot match a line starting with a longer key.
    const std::string start = "\n  " + std::string(row.Key) + " ";
    const std::size_t at = r.output.find(start);
    ASSERT_NE(at, std::string::npos) << row.Key;
    // This takes the text from just after the newline up to the next newline; when there is none,
    // find gives npos and substr keeps the rest of the output.
    const std::string line = r.output.substr(at + 1, r.output.find('\n', at + 1) - at - 1);
    std::vector<std::string> expected;
    // For example, a row with Min 0 and Max 10 must show " 0..10" on its line.
    if (row.Kind == TSettingKind::Integer)
      expected = {" " + std::to_string(row.Value.Min) + ".." + std::to_string(row.Value.Max)};
    else if (row.Kind == TSettingKind::Boolean)
      expected = {"1 or 0"};
    else if (row.Kind == TSettingKind::Color)
      expected = {"colour"};
    // Choices are checked whatever the kind, each as its name preceded by a space.
    for (const TSettingChoice& choice : row.Choices) expected.push_back(std::string(" ") + choice.Name);
    for (const std::string& text : expected) EXPECT_NE(line.find(text), std::string::npos) << line;
  }
}

TEST_F(RenderProgramTest, BadArgumentsExitWithAMessage) {
  struct Row {
    const char* name;
    std::string args;
    const char* message;
  };
  const std::string out = " '" + dir + "/x.bmp'";
  // In "missing value", --height comes last so that it has no value; every row must end with exit
  // code 2.
  const Row rows[] = {
      {"unknown option", "--shadow 3 国" + out, "unknown option"},
      {"missing value", "国" + out + " --height", "needs a value"},
      {"bad number", "--height 12px 国" + out, "not a number"},
      {"height zero", "--height 0 国" + out, "outside"},
      {"height too big", "--height 12001 国" + out, "outside"},
      {"scale zero", "--scale 0 国" + out, "outside 0.01..100"},
      {"scale too big", "--scale 100.5 国" + out, "outside"},
      {"scale not a number", "--scale 2x 国" + out, "not a number"},
      {"dpi zero", "--dpi 0 国" + out, "outside"},
      {"dpi on a bmp", "--dpi 300 国" + out, "--dpi needs a PNG"},
      {"bad quality", "--quality best 国" + out, "--quality"},
      {"bad colour", "--color 12345G 国" + out, "colour"},
      {"short colour", "--background fff 国" + out, "colour"},
      {"no arguments", "", "expected TEXT"},
      {"one positional", "国", "expected TEXT"},
      {"three positionals", "国 a.bmp b.bmp", "expected TEXT"},
  };
  for (const Row& row : rows) {
    const RenderResult r = RunRender(row.args);
    EXPECT_EQ(r.exitCode, 2) << row.name << ": " << r.output;
    EXPECT_NE(r.output.find(row.message), std::string::npos) << row.name << ": " << r.output;
    EXPECT_NE(r.output.find("--help"), std::string::npos) << row.name;
  }
  // None of the rows may create the output file, even those that name it.
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.bmp"));
}

// A name ending in .png gives a PNG of the same picture; with --transparent
// the back colour is transparent and the text opaque, and laid over the back
// colour again the picture is the opaque one.
TEST_F(RenderProgramTest, PngOutputOpaqueAndTransparent) {
  // args ends inside an open quote after the directory, so each call appends a file name and the
  // closing quote.
  const std::string args = "--height 50 --set Shadow=1 --set ShadowBlur=20 --set Gradual=1 国 '" + dir;
  ASSERT_EQ(RunRender(args + "/guo.bmp'").exitCode, 0);
  const RenderResult opaque = RunRender(args + "/guo.PNG'");
  ASSERT_EQ(opaque.exitCode, 0) << opaque.output;
  const RenderResult transparent = RunRender("--transparent " + args + "/clear.png'");
  ASSERT_EQ(transparent.exitCode, 0) << transparent.output;

  const auto bmp = LoadBmpFile(dir + "/guo.bmp");
  const auto png = LoadPictureFile(dir + "/guo.PNG");
  // The opaque PNG must load as a plain TBitmap and the transparent one as a TAlphaImage.
  const auto* plain = dynamic_cast<const TBitmap*>(png.get());
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(plain->Width(), bmp->Width());
  ASSERT_EQ(plain->Height(), bmp->Height());
  const auto clear = LoadPictureFile(dir + "/clear.png");
  const auto* alpha = dynamic_cast<const TAlphaImage*>(clear.get());
  ASSERT_NE(alpha, nullptr);
  int opaquePixels = 0;
  for (int y = 0; y < bmp->Height(); ++y)
    for (int x = 0; x < bmp->Width(); ++x) {
      const TRGB want = bmp->PixelRGB(x, y);
      ASSERT_EQ(plain->PixelRGB(x, y), want) << x << "," << y;
      // The bytes are blue, green, red, alpha, as the comparisons below show.
      const std::uint8_t* p = alpha->Pixel(x, y);
      // Composites one straight colour channel over white: c 0 at alpha 128 gives 255 - 128 = 127,
      // which must be within 1 of the opaque picture's value.
      auto overWhite = [a = p[3]](int c) { return 255 + std::lround((c - 255) * a / 255.0); };
      ASSERT_NEAR(overWhite(p[2]), want.r, 1) << x << "," << y;
      ASSERT_NEAR(overWhite(p[1]), want.g, 1) << x << "," << y;
      ASSERT_NEAR(overWhite(p[0]), want.b, 1) << x << "," << y;
      opaquePixels += p[3] == 255;
    }
  EXPECT_EQ(alpha->Pixel(0, 0)[3], 0);
  EXPECT_GT(opaquePixels, 200);
  // A BMP cannot hold transparency.
  const RenderResult refused = RunRender("--transparent 国 '" + dir + "/x.bmp'");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.output.find("--transparent needs a PNG"), std::string::npos) << refused.output;
}

// --scale renders the same label at K times its size: every side scaled
// and rounded, K^2 times the ink, and sharp - a larger share of the inked
// pixels fully black than at 1, the edges being as thin as ever; --dpi goes
// into the PNG's pHYs chunk. A picture beyond 2^28 pixels is refused and
// nothing written.
TEST_F(RenderProgramTest, ScaleAndResolution) {
  const std::string text = "--height 40 国 '" + dir;
  ASSERT_EQ(RunRender(text + "/one.png'").exitCode, 0);
  const RenderResult scaled = RunRender("--scale 2.5 --dpi 300 " + text + "/big.png'");
  ASSERT_EQ(scaled.exitCode, 0) << scaled.output;
  const auto one = LoadPictureFile(dir + "/one.png");
  const auto big = LoadPictureFile(dir + "/big.png");
  // lround rounds halves away from zero, so a width of 37 must become 93.
  EXPECT_EQ(big->Width(), std::lround(one->Width() * 2.5));
  EXPECT_EQ(big->Height(), std::lround(one->Height() * 2.5));
  struct Ink {
    double mass = 0, inked = 0, black = 0;
  };
  // Only the green channel is read: mass sums 255 - v, inked counts v below 255 and black counts v
  // of 0; the reference dynamic_cast throws if the picture is not a TBitmap.
  auto ink = [](const TGraphic& g) {
    const auto& b = dynamic_cast<const TBitmap&>(g);
    Ink i;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const int v = b.PixelRGB(x, y).g;
        i.mass += 255 - v;
        i.inked += v < 255;
        i.black += v == 0;
      }
    return i;
  };
  const Ink at1 = ink(*one), at25 = ink(*big);
  // The area grows by 2.5 squared, 6.25, so the scaled ink divided by 6.25 must lie within 3% of
  // the unscaled ink.
  EXPECT_NEAR(at25.mass / 6.25, at1.mass, 0.03 * at1.mass);
  // The fully black share of the inked pixels must be more than 0.1 higher, an absolute
  // difference, than at scale 1.
  EXPECT_GT(at25.black / at25.inked, at1.black / at1.inked + 0.1);
  EXPECT_NEAR(PngDotsPerInch(ReadPictureFile(dir + "/big.png")), 300, 0.01);
  // A PNG written without --dpi reports 0.
  EXPECT_EQ(PngDotsPerInch(ReadPictureFile(dir + "/one.png")), 0);

  // Both values pass their own range checks, yet 12000 times 20 is 240000 pixels high, so any
  // width above 1118 goes beyond 2^28; the refusal is exit 1, not the argument error 2.
  const RenderResult huge = RunRender("--height 12000 --scale 20 国 '" + dir + "/huge.png'");
  EXPECT_EQ(huge.exitCode, 1);
  EXPECT_NE(huge.output.find("too large to render"), std::string::npos) << huge.output;
  EXPECT_FALSE(std::filesystem::exists(dir + "/huge.png"));
}

TEST_F(RenderProgramTest, UnwritableOutputNamesTheFile) {
  // The directory "missing" is never created, so writing fails and the message must quote the
  // whole path.
  const std::string out = dir + "/missing/guo.bmp";
  const RenderResult r = RunRender("国 '" + out + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find(out), std::string::npos) << r.output;
}

// A text of no width (a zero-width space) gives an empty picture: refused
// with a message, in either format, and a file already there keeps its
// bytes (an empty file would open nowhere).
TEST_F(RenderProgramTest, EmptyPictureIsRefused) {
  for (const char* name : {"/empty.bmp", "/empty.png"}) {
    const std::string out = dir + name;
    { std::ofstream(out, std::ios::binary) << "old picture"; }
    // The file already holds known bytes, so a refusal that truncated or replaced it would show up
    // below.
    const RenderResult r = RunRender("'\xE2\x80\x8B' '" + out + "'");
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.output.find("The picture is empty."), std::string::npos) << r.output;
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old picture") << name;
  }
}

}  // namespace
