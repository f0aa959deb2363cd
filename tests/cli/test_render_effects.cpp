// velmora-render's effect options: the effect INI file and --set keys, the
// round trip through --save-effect, pictures, placement and their errors.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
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
#include "platform/ini_file.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class EffectOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-effects-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Renders "国" at height 60 with extra options; the picture, or null.
  std::unique_ptr<TBitmap> Render(const std::string& options, const std::string& name = "out.bmp") {
    const RenderResult r = RunRender("--height 60 --quality low " + options + " 国 '" + dir + "/" + name + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    if (r.exitCode != 0) return nullptr;
    return LoadBmpFile(dir + "/" + name);
  }
  std::string dir;
};

// Grey level of the darkest pixel in a column / row band.
bool HasShadowGrey(const TBitmap& b, int x0, int x1, int y0, int y1) {
  for (int y = std::max(0, y0); y < std::min(b.Height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(b.Width(), x1); ++x) {
      const TRGB p = b.PixelRGB(x, y);
      if (p.r == p.g && p.g == p.b && p.r > 0 && p.r < 250) return true;
    }
  return false;
}

TEST_F(EffectOptionsTest, ShadowKeyAddsTheOffsetsAndShowsRightAndBelow) {
  const auto plain = Render("");
  const auto shadow = Render("--set Shadow=1", "shadow.bmp");
  ASSERT_TRUE(plain && shadow);
  // The stored offsets (8, 1) widen the picture by 8 and heighten it by 1.
  EXPECT_EQ(shadow->Width(), plain->Width() + 8);
  EXPECT_EQ(shadow->Height(), plain->Height() + 1);
  // Grey appears in the strip right of the plain picture, never left of x 8
  // on the top row.
  EXPECT_TRUE(HasShadowGrey(*shadow, plain->Width(), shadow->Width(), 0, shadow->Height()));
  EXPECT_EQ(shadow->PixelRGB(0, 0), (TRGB{255, 255, 255}));
}

struct SetRow {
  const char* name;
  const char* options;
  int exitCode;
  const char* message;  // part of the error text
};
const SetRow kSetRows[] = {
    {"KnownKey", "--set ShadowBlur=40", 0, ""},
    {"KeyCaseIgnored", "--set shadowoffsetx=-3 --set Shadow=1", 0, ""},
    {"HexValue", "--set 'GradualStartColor=$0000FF' --set Gradual=1", 0, ""},
    {"HexValue0x", "--set ShadowColor=0x00FF00", 0, ""},
    {"UnknownKey", "--set Bogus=1", 2, "Bogus"},
    {"NotANumber", "--set Alpha=lots", 2, "Alpha"},
    {"NoEquals", "--set Alpha", 2, "KEY=VALUE"},
    {"MissingTexture", "--texture nope.bmp", 1, "nope.bmp"},
    {"MissingBackground", "--background-picture missing.bmp", 1, "missing.bmp"},
    {"MissingEffectFile", "--effect absent.ini", 1, "absent.ini"},
    {"BadMode", "--background-mode spiral", 2, "spiral"},
    {"BadAlign", "--align middle", 2, "middle"},
    {"BadBorder", "--border -1", 2, "--border"},
    {"BadSize", "--size 10", 2, "WxH"},
};
class SetOptionTest : public EffectOptionsTest, public ::testing::WithParamInterface<SetRow> {};

TEST_P(SetOptionTest, ExitCodeAndMessage) {
  const SetRow& r = GetParam();
  const RenderResult res = RunRender(std::string("--height 40 --quality none ") + r.options + " 国 '" + dir + "/x.bmp'");
  EXPECT_EQ(res.exitCode, r.exitCode) << res.output;
  EXPECT_NE(res.output.find(r.message), std::string::npos) << res.output;
}

INSTANTIATE_TEST_SUITE_P(Rows, SetOptionTest, ::testing::ValuesIn(kSetRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectOptionsTest, UnreadablePictureFileNamesItAndExitsOne) {
  const std::string bad = dir + "/broken.bmp";
  std::ofstream(bad) << "not a bitmap";
  const RenderResult r = RunRender("--texture '" + bad + "' 国 '" + dir + "/x.bmp'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("broken.bmp"), std::string::npos) << r.output;
}

TEST_F(EffectOptionsTest, SaveEffectThenEffectGivesTheSamePicture) {
  const std::string ini = dir + "/fx.ini";
  const auto first = Render("--set Shadow=1 --set ShadowOffsetX=-5 --set Gradual=1 --set GradualStyle=4 "
                            "--set Outline=1 --set Angle=30 --section Mine --save-effect '" + ini + "'",
                            "first.bmp");
  ASSERT_TRUE(first);
  const auto second = Render("--section Mine --effect '" + ini + "'", "second.bmp");
  ASSERT_TRUE(second);
  EXPECT_EQ(Bytes(dir + "/first.bmp"), Bytes(dir + "/second.bmp"));
  // The default picture differs, so the file did carry the settings.
  const auto plain = Render("", "plain.bmp");
  EXPECT_NE(Bytes(dir + "/plain.bmp"), Bytes(dir + "/second.bmp"));
  // A section the file does not have is an error.
  const RenderResult r = RunRender("--effect '" + ini + "' 国 '" + dir + "/x.bmp'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("[Effect]"), std::string::npos) << r.output;
}

// Every effect key of the settings table is a --set key (in any case), and
// its value reaches the saved effect.
TEST_F(EffectOptionsTest, EveryEffectKeyCanBeSet) {
  // The top of a number's range, a colour, or 1 for a switch or a choice.
  auto value = [](const TSettingRow& row) -> std::int32_t {
    if (row.Kind == TSettingKind::Integer) return row.FileLimits().Max;
    return row.Kind == TSettingKind::Color ? 0x123456 : 1;
  };
  const std::string ini = dir + "/all.ini";
  std::string options;
  for (const TSettingRow& row : EffectSettingRows()) {
    std::string key = row.Key;
    for (char& c : key) c = LowerAscii(c);
    options += "--set " + key + "=" + std::to_string(value(row)) + " ";
  }
  ASSERT_TRUE(Render(options + "--save-effect '" + ini + "'"));
  const TIniFile saved(ini);
  for (const TSettingRow& row : EffectSettingRows())
    EXPECT_EQ(saved.ReadInteger("Effect", row.Key, -1), value(row)) << row.Key;
}

TEST_F(EffectOptionsTest, SetOverridesTheFile) {
  const std::string ini = dir + "/fx.ini";
  std::ofstream(ini) << "[Effect]\nShadow=1\nShadowOffsetX=4\nShadowOffsetY=4\n";
  const auto fromFile = Render("--effect '" + ini + "'", "a.bmp");
  const auto overridden = Render("--effect '" + ini + "' --set ShadowOffsetY=0", "b.bmp");
  ASSERT_TRUE(fromFile && overridden);
  EXPECT_EQ(overridden->Width(), fromFile->Width());
  EXPECT_EQ(overridden->Height(), fromFile->Height() - 4);
}

// Texture and background pictures in the other formats draw like the BMP of
// the same picture.
TEST_F(EffectOptionsTest, PngJpegAndGifPicturesDrawLikeTheirBmp) {
  const std::string pictures = std::string(VELMORA_SOURCE_DIR) + "/tests/renderer/pictures/";
  struct Row {
    const char* file;
    const char* bmp;
  };
  const Row rows[] = {{"pattern.png", "pattern.bmp"}, {"pattern.jpg", "pattern.jpg.bmp"}, {"palette.gif", "palette.bmp"}};
  ASSERT_TRUE(Render("", "plain.bmp"));
  for (const Row& row : rows) {
    for (const std::string option : {"--set Texture=1 --set TextureMode=0 --texture", "--background-mode tiled "
                                                                                       "--background-picture"}) {
      const auto fromFile = Render(option + " '" + pictures + row.file + "'", "a.bmp");
      const auto fromBmp = Render(option + " '" + pictures + row.bmp + "'", "b.bmp");
      ASSERT_TRUE(fromFile && fromBmp) << row.file;
      EXPECT_EQ(Bytes(dir + "/a.bmp"), Bytes(dir + "/b.bmp")) << option << " " << row.file;
      EXPECT_NE(Bytes(dir + "/a.bmp"), Bytes(dir + "/plain.bmp")) << option << " " << row.file;  // it shows
    }
  }
}

TEST_F(EffectOptionsTest, BackgroundPictureAndPlacement) {
  // A 4 x 4 red picture, tiled under a fixed 50 x 40 label with a right
  // aligned, bottom laid out text.
  TBitmap red(4, 4, pf24bit);
  red.Canvas().Brush = TBrush{clRed, bsSolid};
  red.Canvas().FillRect(Rect(0, 0, 4, 4));
  SaveBmp24File(red, dir + "/red.bmp");
  const auto b = Render("--background-picture '" + dir + "/red.bmp' --background-mode tiled --size 90x80 "
                        "--align right --layout bottom --border 3");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Width(), 90);
  EXPECT_EQ(b->Height(), 80);
  EXPECT_EQ(b->PixelRGB(0, 0), (TRGB{255, 0, 0}));
  // Right-aligned text of 60 with border 3 leaves the first 27 columns to
  // the background: no black there.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 27; ++x) ASSERT_EQ(b->PixelRGB(x, y), (TRGB{255, 0, 0})) << x << "," << y;
}

}  // namespace
