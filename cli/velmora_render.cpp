// velmora-render: renders a text through an effect label exactly as the main
// window does (its stored settings, then the options) and writes the label's
// picture - at --scale times its size, rendered in bands - as a 24-bit BMP,
// or as a PNG when the output name ends in ".png" (with --transparent, the
// back colour becomes transparency; with --dpi, the resolution is written).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <filesystem>

#include "effect_schema.h"
#include "platform/bitmap.h"
#include "platform/font.h"
#include "fx_font.h"
#include "platform/ini_file.h"
#include "platform/file_write.h"
#include "platform/png_io.h"
#include "label.h"
#include "label_picture.h"
#include "platform/bmp_io.h"
#include "platform/text.h"

namespace {

// The help text for the options; Usage appends one line per effect key after it, which is why its
// last sentence ends in a colon.
constexpr const char* kUsage =
    "Usage: velmora-render [options] TEXT OUTPUT\n"
    "Renders TEXT with the main window's effect label (its stored settings: character height\n"
    "133, high quality, shadow blur 88 at offset 8,1 but switched off, stretched texture mode,\n"
    "white back colour), changed by the options below, and writes the label's picture: as a\n"
    "PNG when OUTPUT ends in .png, otherwise as a 24-bit BMP. The label sizes itself to the\n"
    "text unless --size is given.\n"
    "\n"
    "Options:\n"
    "  --font FACE            font face name (default \"MS Sans Serif\", GB2312 character set)\n"
    "  --height PX            character height in pixels, 1..12000 (default 133)\n"
    "  --scale K              render the label at K times its size, 0.01..100: every length\n"
    "                         of the effect grows with it (default 1); the picture may have\n"
    "                         at most 268435456 pixels\n"
    "  --dpi N                (PNG only) resolution written into the file, 1..100000 dots\n"
    "                         per inch, so that other programs print it at that size\n"
    "  --quality LEVEL        high, normal, low or none (default high)\n"
    "  --color RRGGBB         text colour, hexadecimal (default: the window text colour)\n"
    "  --background RRGGBB    back colour of the label, hexadecimal (default FFFFFF)\n"
    "  --effect FILE.ini      load the effect from the INI section (see --section)\n"
    "  --section NAME         INI section for --effect and --save-effect (default Effect)\n"
    "  --set KEY=VALUE        set one effect INI key after the file (repeatable), e.g.\n"
    "                         Shadow=1, ShadowBlur=40, GradualStartColor=$0000FF; values are\n"
    "                         decimal or $/0x hexadecimal, booleans 1 or 0\n"
    "  --texture FILE         texture picture, BMP, PNG, JPEG or GIF (switch it on with\n"
    "                         --set Texture=1)\n"
    "  --background-picture FILE   background picture of the label, BMP, PNG, JPEG or GIF\n"
    "  --background-mode MODE tiled, stretched, center or normal (default center)\n"
    "  --border PX            margin around the text, 0..2000 (default 0)\n"
    "  --size WxH             fixed label size instead of sizing to the text\n"
    "  --align WHERE          left, center or right (default left)\n"
    "  --layout WHERE         top, center or bottom (default top)\n"
    "  --save-effect FILE.ini also write the resulting effect into the INI section\n"
    "  --transparent          (PNG only) the back colour becomes transparency: the text, its\n"
    "                         shadow and soft edges keep their own opacity and colour, a\n"
    "                         background picture stays opaque\n"
    "  --help                 show this help and exit\n"
    "\n"
    "The effect keys of --set, in the order of the INI form, with the range of each value\n"
    "(a value outside it is kept in the setting's own width, as the INI form does):\n";

// The upper bound of --height, checked by ParseHeight; the lower bound is 1.
constexpr std::int32_t kMaxHeight = 12000;
// The range of --scale, checked by ParseReal; FormatReal prints these bounds in its error message
// as "0.01..100".
constexpr double kMinScale = 0.01, kMaxScale = 100;
// The upper bound of --dpi; the lower bound is 1, because 0 in Options::dpi means no resolution is
// written.
constexpr std::int32_t kMaxDpi = 100000;

constexpr std::int32_t kMaxBorder = 2000;

// The values of an effect key, for the help: "0..100", "1 or 0", ...
std::string KeyValues(const TSettingRow& row) {
  // Boolean and colour keys get fixed wording; enumerations list their index range and the choice
  // names as stored; every other kind shows its Value.Min..Value.Max range.
  switch (row.Kind) {
    case TSettingKind::Boolean:
      return "1 or 0";
    case TSettingKind::Color:
      return "colour $BBGGRR, blue first ($0000FF is red)";
    case TSettingKind::Enumeration: {
      // Choice indexes run from 0, so three choices give "0..2:" followed by the three names, each
      // preceded by a space.
      std::string text = "0.." + std::to_string(row.Choices.size() - 1) + ":";
      for (const TSettingChoice& choice : row.Choices) text += std::string(" ") + choice.Name;
      return text;
    }
    default:
      return std::to_string(row.Value.Min) + ".." + std::to_string(row.Value.Max);
  }
}

// The help: the options, then one line per effect key.
std::string Usage() {
  std::string text = kUsage;
  for (const TSettingRow& row : EffectSettingRows()) {
    std::string key = "  " + std::string(row.Key);
    // Pads the key column to 23 characters, with at least one space: "  Shadow" (8 characters)
    // gets 15 spaces, and a key of 25 characters gets a single space.
    key.resize(std::max<std::size_t>(key.size() + 1, 23), ' ');
    text += key + KeyValues(row) + "\n";
  }
  return text;
}

// The effect row of an INI key (case ignored), or null.
const TSettingRow* FindEffectKey(std::string_view key) {
  // FindSetting can also return rows of other sections; only rows of the Effect section are
  // accepted, so --set cannot reach any other setting.
  const TSettingRow* row = FindSetting(key);
  return row && row->Section == TSettingSection::Effect ? row : nullptr;
}

// The parsed command line. MakeLabel applies face, height, quality, background, alignment, layout,
// background mode and border every time, so these defaults replace what the stored settings hold;
// the text colour is applied only when hasColor is set.
struct Options {
  std::string face = "MS Sans Serif";
  std::int32_t height = 133;
  TFxQuality quality = aqHigh;
  bool hasColor = false;
  TColor color = clWindowText;
  TColor background = clWhite;
  std::string effectFile, saveEffectFile, section = "Effect";
  std::vector<std::pair<std::string, std::string>> sets;  // key (as spelled in the list), value
  std::string texture, backgroundPicture;
  TBackGroundMode backgroundMode = bmCenter;
  std::int32_t border = 0;
  bool fixedSize = false;
  // Used only when fixedSize is true, which ParseSize sets together with both values.
  std::int32_t width = 0, sizeHeight = 0;
  TAlignment align = taLeftJustify;
  TTextLayout layout = tlTop;
  bool transparent = false;
  double scale = 1;
  std::int32_t dpi = 0;  // 0: none written
  std::string text;
  std::string output;
};

// A bad command line: the message is printed with a usage hint, exit code 2.
struct UsageError {
  std::string message;
};

std::int32_t ParseHeight(std::string_view v) {
  std::int32_t n = 0;
  // from_chars accepts a leading '-' but no '+' or spaces; an empty value fails with
  // invalid_argument, and "133px" stops at 'p', so both are reported as not a number.
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) throw UsageError{"--height: not a number: '" + std::string(v) + "'"};
  if (n <= 0 || n > kMaxHeight)
    throw UsageError{"--height: " + std::string(v) + " is outside 1.." + std::to_string(kMaxHeight)};
  return n;
}

TColor ParseColor(std::string_view option, std::string_view v) {
  std::string_view hex = v;
  // A single leading '#' is allowed, so "#FF8000" and "FF8000" are the same.
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  std::uint32_t rgb = 0;
  const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgb, 16);
  // Exactly six hex digits are required: "FFF", "0xFF8000" and "-12345" all fail, the last because
  // an unsigned from_chars takes no sign.
  if (hex.size() != 6 || ec != std::errc() || end != hex.data() + hex.size())
    throw UsageError{std::string(option) + ": not a colour RRGGBB: '" + std::string(v) + "'"};
  // RRGGBB is split high to low: "FF8000" gives red 255, green 128, blue 0.
  return RGBToColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// A real number as the help shows it: "100", "0.01".
std::string FormatReal(double v) {
  char text[32];
  // %g prints the shortest form up to six significant digits, so 100 prints as "100" and 0.01 as
  // "0.01".
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A whole decimal number in lo..hi.
std::int32_t ParseNumber(std::string_view option, std::string_view v, std::int32_t lo, std::int32_t hi) {
  std::int32_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // Any trailing character, such as "5px", or an empty value is rejected as not a number before
  // the range is checked.
  if (ec != std::errc() || end != v.data() + v.size() || v.empty())
    throw UsageError{std::string(option) + ": not a number: '" + std::string(v) + "'"};
  if (n < lo || n > hi)
    throw UsageError{std::string(option) + ": " + std::string(v) + " is outside " + std::to_string(lo) + ".." +
                     std::to_string(hi)};
  return n;
}

// One of the names, by position; the message lists them.
template <class Names>
int ParseChoice(std::string_view option, std::string_view v, const Names& names) {
  const size_t n = std::size(names);
  for (size_t i = 0; i < n; ++i)
    if (v == names[i]) return static_cast<int>(i);
  std::string list;
  // Builds the list for the message: {"top","center","bottom"} gives "top, center or bottom", and
  // two names give "a or b".
  for (size_t i = 0; i < n; ++i) list += (i ? (i + 1 == n ? " or " : ", ") : "") + std::string(names[i]);
  throw UsageError{std::string(option) + ": expected " + list + ", not '" + std::string(v) + "'"};
}

// KEY=VALUE with KEY one of the effect keys (case ignored) and VALUE an INI
// integer (decimal or $/0x hexadecimal).
std::pair<std::string, std::string> ParseSet(std::string_view v) {
  const auto eq = v.find('=');
  if (eq == std::string_view::npos) throw UsageError{"--set: expected KEY=VALUE, not '" + std::string(v) + "'"};
  const std::string key(v.substr(0, eq)), value(v.substr(eq + 1));
  const TSettingRow* row = FindEffectKey(key);
  if (!row) throw UsageError{"--set: unknown effect key '" + key + "' (see --help for the keys)"};
  // The parsed number is discarded; the value is kept as text and parsed again by the INI load.
  std::int32_t unused = 0;
  if (!TryStrToInt(value, unused)) throw UsageError{"--set " + std::string(row->Key) + ": not a number: '" + value + "'"};
  return {row->Key, value};
}

// A decimal number in lo..hi ("2", "2.5", "0.25").
double ParseReal(std::string_view option, std::string_view v, double lo, double hi) {
  double n = 0;
  // chars_format::fixed takes no exponent, so "1e2" stops at 'e' and is rejected; "2.5" and "0.25"
  // are accepted.
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n, std::chars_format::fixed);
  if (ec != std::errc() || end != v.data() + v.size() || v.empty() || !std::isfinite(n))
    throw UsageError{std::string(option) + ": not a number: '" + std::string(v) + "'"};
  if (n < lo || n > hi)
    throw UsageError{std::string(option) + ": " + std::string(v) + " is outside " + FormatReal(lo) + ".." +
                     FormatReal(hi)};
  return n;
}

// Splits at the first lowercase 'x': "640x480" gives width 640 and height 480, while "640X480" has
// no separator and is rejected. Each side must lie in 1..MaxControlExtent.
void ParseSize(std::string_view v, Options& o) {
  const auto x = v.find('x');
  if (x == std::string_view::npos) throw UsageError{"--size: expected WxH, not '" + std::string(v) + "'"};
  o.width = ParseNumber("--size", v.substr(0, x), 1, MaxControlExtent);
  o.sizeHeight = ParseNumber("--size", v.substr(x + 1), 1, MaxControlExtent);
  o.fixedSize = true;
}

// The index of the matched name is cast to TBackGroundMode, so this order must be the
// enumeration's.
constexpr const char* kModeNames[] = {"tiled", "stretched", "center", "normal"};
constexpr const char* kAlignNames[] = {"left", "right", "center"};  // TAlignment order
// The index is cast to TTextLayout, so this order must match that enumeration.
constexpr const char* kLayoutNames[] = {"top", "center", "bottom"};

// The words of an enumeration setting's values: each name without its
// two-letter prefix, in lower case ("aqHigh" -> "high").
std::vector<std::string> ChoiceWords(const char* key) {
  std::vector<std::string> words;
  for (const TSettingChoice& choice : FindSetting(key)->Choices) {
    std::string word = choice.Name + 2;
    for (char& c : word) c = LowerAscii(c);
    words.push_back(word);
  }
  return words;
}

// The options that take a value; adding an option is adding a row.
struct ValueOption {
  std::string_view name;
  void (*apply)(Options&, std::string_view name, std::string_view value);
};

const ValueOption kValueOptions[] = {
    {"--font", [](Options& o, std::string_view, std::string_view v) { o.face = std::string(v); }},
    {"--height", [](Options& o, std::string_view, std::string_view v) { o.height = ParseHeight(v); }},
    {"--quality",
     [](Options& o, std::string_view n, std::string_view v) {
       // Built on the first --quality only; its positions are cast directly to TFxQuality.
       static const std::vector<std::string> qualities = ChoiceWords("Quality");
       o.quality = static_cast<TFxQuality>(ParseChoice(n, v, qualities));
     }},
    {"--color",
     [](Options& o, std::string_view n, std::string_view v) {
       o.color = ParseColor(n, v);
       o.hasColor = true;
     }},
    {"--background", [](Options& o, std::string_view n, std::string_view v) { o.background = ParseColor(n, v); }},
    {"--effect", [](Options& o, std::string_view, std::string_view v) { o.effectFile = std::string(v); }},
    {"--section", [](Options& o, std::string_view, std::string_view v) { o.section = std::string(v); }},
    {"--set", [](Options& o, std::string_view, std::string_view v) { o.sets.push_back(ParseSet(v)); }},
    {"--texture", [](Options& o, std::string_view, std::string_view v) { o.texture = std::string(v); }},
    {"--background-picture",
     [](Options& o, std::string_view, std::string_view v) { o.backgroundPicture = std::string(v); }},
    {"--background-mode",
     [](Options& o, std::string_view n, std::string_view v) {
       o.backgroundMode = static_cast<TBackGroundMode>(ParseChoice(n, v, kModeNames));
     }},
    {"--border", [](Options& o, std::string_view n, std::string_view v) { o.border = ParseNumber(n, v, 0, kMaxBorder); }},
    {"--size", [](Options& o, std::string_view, std::string_view v) { ParseSize(v, o); }},
    {"--align",
     [](Options& o, std::string_view n, std::string_view v) {
       o.align = static_cast<TAlignment>(ParseChoice(n, v, kAlignNames));
     }},
    {"--layout",
     [](Options& o, std::string_view n, std::string_view v) {
       o.layout = static_cast<TTextLayout>(ParseChoice(n, v, kLayoutNames));
     }},
    {"--save-effect", [](Options& o, std::string_view, std::string_view v) { o.saveEffectFile = std::string(v); }},
    {"--scale",
     [](Options& o, std::string_view n, std::string_view v) { o.scale = ParseReal(n, v, kMinScale, kMaxScale); }},
    {"--dpi", [](Options& o, std::string_view n, std::string_view v) { o.dpi = ParseNumber(n, v, 1, kMaxDpi); }},
};

// True when the file name ends in ".png", in any case.
bool IsPngName(std::string_view name) {
  // Names shorter than four characters cannot end in ".png"; "a.PNG" counts as PNG.
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// Parses argv; returns false when --help was asked for.
bool ParseArguments(int argc, char** argv, Options& o) {
  std::vector<std::string_view> positional;
  bool onlyPositional = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Anything not starting with "--" is positional, including "-" and single-dash words, and so
    // is every argument after "--".
    if (onlyPositional || arg.size() < 2 || arg.substr(0, 2) != "--") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    // Returns at once: arguments after --help are not parsed, and the TEXT/OUTPUT check is
    // skipped.
    if (arg == "--help") return false;
    if (arg == "--transparent") {
      o.transparent = true;
      continue;
    }
    std::string_view name = arg, value;
    bool inlineValue = false;
    // The split is at the first '=', so "--set=Shadow=1" gives the name "--set" and the value
    // "Shadow=1".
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
      // The next argument is taken as the value even when it starts with "--", so "--font --scale"
      // sets the face to "--scale".
      if (i + 1 >= argc) throw UsageError{"option " + std::string(name) + " needs a value"};
      value = argv[++i];
    }
    option->apply(o, name, value);
  }
  // Exactly two positional arguments are required, the text first, then the output name.
  if (positional.size() != 2)
    throw UsageError{"expected TEXT and OUTPUT, got " + std::to_string(positional.size()) + " argument(s)"};
  o.text = positional[0];
  o.output = positional[1];
  if (o.text.empty()) throw UsageError{"TEXT is empty"};
  if (o.output.empty()) throw UsageError{"OUTPUT is empty"};
  // These checks run after the loop because the output name is known only once every argument has
  // been read.
  if (o.transparent && !IsPngName(o.output))
    throw UsageError{"--transparent needs a PNG output (a name ending in .png), not '" + o.output + "'"};
  if (o.dpi > 0 && !IsPngName(o.output))
    throw UsageError{"--dpi needs a PNG output (a name ending in .png), not '" + o.output + "'"};
  return true;
}

// A file that must exist and be readable; the error names it.
void RequireReadable(const std::string& path, const char* what) {
  std::error_code ec;
  // The error_code overload does not throw; a missing path or a directory both fail and are
  // reported as "no such file". Reading the file itself happens later, in the caller.
  if (!std::filesystem::is_regular_file(path, ec))
    throw Exception(std::string("cannot read ") + what + " '" + path + "': no such file");
}

// The effect settings from the options: the file's section, then each --set,
// read through an INI store so values parse exactly as the stored form does.
void ApplyEffectOptions(const Options& o, TFxEffect& effect) {
  // The file's section is loaded first and the --set pairs after it, so a --set value overrides
  // the same key from the file.
  if (!o.effectFile.empty()) {
    RequireReadable(o.effectFile, "effect file");
    TIniFile ini(o.effectFile);
    // A missing section is an error rather than silently loading nothing.
    if (!ini.SectionExists(o.section))
      throw Exception("effect file '" + o.effectFile + "' has no section [" + o.section + "]");
    effect.LoadFromIni(ini, o.section);
  }
  if (!o.sets.empty()) {
    // A store with no file: the --set pairs are written into it as strings and loaded through the
    // same LoadFromIni, so they parse exactly as stored values do.
    TIniFile ini;
    for (const auto& [key, value] : o.sets) ini.WriteString(o.section, key, value);
    effect.LoadFromIni(ini, o.section);
  }
}

// A label holding the main window's stored settings changed by the options.
// It does not render itself: its picture is rendered once, at the scale,
// from the settings (label_picture.h).
std::unique_ptr<TFxLabel> MakeLabel(const Options& o) {
  auto label = std::make_unique<TFxLabel>();
  label->IncludeState(csUpdating);
  ApplyMainLabelSettings(*label);
  label->IncludeState(csUpdating);

  // The command-line text is taken as UTF-8 and the caption is held as UTF-16.
  label->SetCaption(Utf8ToUtf16(o.text));
  TFont& font = label->Font();
  font.SetName(o.face);
  // Passed negated: in the usual font convention a negative height selects the character height
  // rather than the cell height, which matches the meaning of --height.
  font.SetHeight(-o.height);
  // Without --color, the text colour from the stored settings stays.
  if (o.hasColor) font.SetColor(o.color);
  TFxFontEffect& presentation = *label->Effect();
  presentation.SetQuality(o.quality);
  presentation.SetBackColor(o.background);
  presentation.SetAlignment(o.align);
  presentation.SetLayout(o.layout);
  presentation.SetBackGroundMode(o.backgroundMode);
  label->SetBorder(o.border);
  if (o.fixedSize) {
    // Auto size is switched off first so that the label keeps the given bounds instead of sizing
    // itself to the text.
    label->SetAutoSize(false);
    label->SetBounds(o.width, o.sizeHeight);
  }
  TFxEffect& effect = *presentation.FontEffect();
  // Effect settings come after the presentation settings; a texture loaded below still has to be
  // switched on with the Texture key.
  ApplyEffectOptions(o, effect);
  if (!o.texture.empty()) {
    RequireReadable(o.texture, "texture picture");
    effect.Texture()->Picture()->LoadFromFile(o.texture);
  }
  if (!o.backgroundPicture.empty()) {
    RequireReadable(o.backgroundPicture, "background picture");
    presentation.BackGround()->LoadFromFile(o.backgroundPicture);
  }
  // Writes the effect as it stands after the file, the --set pairs and the texture; this happens
  // before rendering, so the INI file is written even if rendering fails later. UpdateFile flushes
  // the store to disk.
  if (!o.saveEffectFile.empty()) {
    TIniFile ini(o.saveEffectFile);
    effect.SaveToIni(ini, o.section);
    ini.UpdateFile();
  }

  return label;
}

}  // namespace

// Exit codes: 0 after help or a successful write, 2 for a bad command line, 1 when building,
// rendering or writing fails.
int main(int argc, char** argv) {
  Options options;
  try {
    if (!ParseArguments(argc, argv, options)) {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "velmora-render: %s\nTry 'velmora-render --help' for usage.\n", e.message.c_str());
    return 2;
  }
  // Declared outside the try block so the picture outlives the label, which is destroyed when the
  // block ends.
  std::unique_ptr<TBitmap> picture;
  try {
    const std::unique_ptr<TFxLabel> label = MakeLabel(options);
    // The scale and transparency go only to the picture rendering; the label's own settings stay
    // at their unscaled size.
    picture = RenderLabelPicture(*label, TLabelPictureOptions{options.scale, options.transparent});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-render: %s\n", e.what());
    return 1;
  }
  try {
    // A text of no width gives no picture: an empty file would open nowhere.
    if (picture->Width() <= 0 || picture->Height() <= 0) FailCreateFile(options.output, "The picture is empty.");
    // Any name that does not end in ".png", including one with no extension, is written as a
    // 24-bit BMP; only a PNG receives the dpi, where 0 means none.
    if (!IsPngName(options.output))
      SaveBmp24File(*picture, options.output);
    else
      SavePngFile(*picture, options.output, options.dpi);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora-render: cannot write '%s': %s\n", options.output.c_str(), e.what());
    return 1;
  }
  return 0;
}
