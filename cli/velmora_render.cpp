// velmora-render: draws a text with the glyph mask and the blender onto a
// 24-bit picture of exactly the text's extent and writes it as a BMP.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap.h"
#include "bmp_io.h"
#include "canvas.h"
#include "font.h"
#include "fx_font.h"
#include "text.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmora-render [options] TEXT OUTPUT.bmp\n"
    "Draws TEXT anti-aliased onto a picture of exactly its size and writes it as a 24-bit BMP.\n"
    "\n"
    "Options:\n"
    "  --font FACE            font face name (default \"MS Sans Serif\", GB2312 character set)\n"
    "  --height PX            character height in pixels, 1..2000 (default 133)\n"
    "  --quality LEVEL        high, normal, low or none (default high)\n"
    "  --color RRGGBB         text colour, hexadecimal (default 000000)\n"
    "  --background RRGGBB    background colour, hexadecimal (default FFFFFF)\n"
    "  --help                 show this help and exit\n";

constexpr std::int32_t kMaxHeight = 2000;

struct Options {
  std::string face = "MS Sans Serif";
  std::int32_t height = 133;
  TFxQuality quality = aqHigh;
  TColor color = clBlack;
  TColor background = clWhite;
  std::string text;
  std::string output;
};

// A bad command line: the message is printed with a usage hint, exit code 2.
struct UsageError {
  std::string message;
};

std::int32_t ParseHeight(std::string_view v) {
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) throw UsageError{"--height: not a number: '" + std::string(v) + "'"};
  if (n <= 0 || n > kMaxHeight)
    throw UsageError{"--height: " + std::string(v) + " is outside 1.." + std::to_string(kMaxHeight)};
  return n;
}

TColor ParseColor(std::string_view option, std::string_view v) {
  std::string_view hex = v;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  std::uint32_t rgb = 0;
  const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
  if (hex.size() != 6 || ec != std::errc() || end != hex.data() + hex.size())
    throw UsageError{std::string(option) + ": not a colour RRGGBB: '" + std::string(v) + "'"};
  return RGBToColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

TFxQuality ParseQuality(std::string_view v) {
  if (v == "high") return aqHigh;
  if (v == "normal") return aqNormal;
  if (v == "low") return aqLow;
  if (v == "none") return aqNone;
  throw UsageError{"--quality: expected high, normal, low or none, not '" + std::string(v) + "'"};
}

// The options that take a value; adding an option is adding a row.
struct ValueOption {
  std::string_view name;
  void (*apply)(Options&, std::string_view name, std::string_view value);
};

const ValueOption kValueOptions[] = {
    {"--font", [](Options& o, std::string_view, std::string_view v) { o.face = std::string(v); }},
    {"--height", [](Options& o, std::string_view, std::string_view v) { o.height = ParseHeight(v); }},
    {"--quality", [](Options& o, std::string_view, std::string_view v) { o.quality = ParseQuality(v); }},
    {"--color", [](Options& o, std::string_view n, std::string_view v) { o.color = ParseColor(n, v); }},
    {"--background", [](Options& o, std::string_view n, std::string_view v) { o.background = ParseColor(n, v); }},
};

// Parses argv; returns false when --help was asked for.
bool ParseArguments(int argc, char** argv, Options& o) {
  std::vector<std::string_view> positional;
  bool onlyPositional = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (onlyPositional || arg.size() < 2 || arg.substr(0, 2) != "--") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    if (arg == "--help") return false;
    std::string_view name = arg, value;
    bool inlineValue = false;
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : kValueOptions)
      if (candidate.name == name) option = &candidate;
    if (!option) throw UsageError{"unknown option '" + std::string(name) + "'"};
    if (!inlineValue) {
      if (i + 1 >= argc) throw UsageError{"option " + std::string(name) + " needs a value"};
      value = argv[++i];
    }
    option->apply(o, name, value);
  }
  if (positional.size() != 2)
    throw UsageError{"expected TEXT and OUTPUT.bmp, got " + std::to_string(positional.size()) + " argument(s)"};
  o.text = positional[0];
  o.output = positional[1];
  if (o.text.empty()) throw UsageError{"TEXT is empty"};
  if (o.output.empty()) throw UsageError{"OUTPUT.bmp is empty"};
  return true;
}

// Draws the text onto a new picture of exactly its extent.
std::unique_ptr<TBitmap> Render(const Options& o) {
  const std::u16string text = Utf8ToUtf16(o.text);
  auto picture = std::make_unique<TBitmap>(pf24bit);
  TCanvas& canvas = picture->Canvas();
  TLogFont lf;
  lf.FaceName = o.face;
  lf.Height = -o.height;
  lf.CharSet = GB2312_CHARSET;
  canvas.Font.SetLogFont(lf);
  canvas.Font.SetColor(o.color);
  canvas.Brush = TBrush{o.background, bsSolid};

  TFxFont font(&canvas);
  font.SetQuality(o.quality);
  const TSize extent = font.TextExtent(text);
  if (extent.cx <= 0 || extent.cy <= 0) throw Exception("the text has no extent; nothing to draw");
  picture->SetSize(extent.cx, extent.cy);
  canvas.FillRect(Rect(0, 0, extent.cx, extent.cy));
  font.Mask()->DrawMask(text);
  font.Blender()->Blend(0, 0, o.color, 100, *font.Mask());
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    if (!ParseArguments(argc, argv, options)) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "velmora-render: %s\nTry 'velmora-render --help' for usage.\n", e.message.c_str());
    return 2;
  }
  std::unique_ptr<TBitmap> picture;
  try {
    picture = Render(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-render: %s\n", e.what());
    return 1;
  }
  try {
    SaveBmp24File(*picture, options.output);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-render: cannot write '%s': %s\n", options.output.c_str(), e.what());
    return 1;
  }
  return 0;
}
