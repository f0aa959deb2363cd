// Text measuring and anti-aliased text output through FreeType, with
// fontconfig resolving face names and supplying fallback fonts.

#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "bitmap.h"
#include "pixel_ops.h"
#include "text_p.h"

namespace {

// Em sizes from 1 pixel up to about a million. FreeType's sizes hold a
// 16-bit ppem, so a glyph larger than kMaxLoadEm is loaded at a whole
// fraction of its size and its outline magnified back (Metrics::load).
constexpr double kMinEm = 1.0;
constexpr double kMaxEm = 1048576.0;
constexpr double kMaxLoadEm = 16384.0;
// Em size of a logical font with height 0.
constexpr double kDefaultEm = 16.0;
// Rendering works in tiles so that span coordinates stay within 16 bits.
constexpr std::int64_t kTile = 16384;
// Shear of the synthetic italic (about 12 degrees).
constexpr double kItalicShear = 0.2126;
constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// FreeType and fontconfig, set up once and kept for the life of the process.
struct Library {
  FT_Library ft = nullptr;
  FcConfig* config = nullptr;
  Library() {
    if (FT_Init_FreeType(&ft) != 0) throw Exception("Cannot initialise the font engine");
    if (!FcInit()) throw Exception("Cannot initialise the font configuration");
    config = FcConfigGetCurrent();
  }
};

Library& Lib() {
  static Library* library = new Library;  // never destroyed: faces live as long as the process
  return *library;
}

// One loaded font file (face index within it).
struct Face {
  FT_Face face = nullptr;
  std::string file;
  bool bold = false;     // the design itself is bold
  bool italic = false;   // the design itself is slanted
  std::int32_t upem = 1000;
  double winAscent = 0, winDescent = 0;  // design units
  FT_F26Dot6 sizeX = -1, sizeY = -1;     // size currently set on face
};

Face* LoadFace(const std::string& file, int index) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;
  auto key = std::make_pair(file, index);
  if (auto it = faces.find(key); it != faces.end()) return it->second.get();
  std::unique_ptr<Face> entry;
  FT_Face face = nullptr;
  if (FT_New_Face(Lib().ft, file.c_str(), index, &face) == 0) {
    if (FT_IS_SCALABLE(face) && face->charmap != nullptr) {
      entry = std::make_unique<Face>();
      entry->face = face;
      entry->file = file;
      entry->upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
      entry->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 || (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600);
      entry->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
      if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        entry->winAscent = os2->usWinAscent;
        entry->winDescent = os2->usWinDescent;
      } else if (face->ascender - face->descender > 0) {
        entry->winAscent = face->ascender;
        entry->winDescent = -face->descender;
      } else {
        entry->winAscent = entry->upem * 0.8;
        entry->winDescent = entry->upem * 0.2;
      }
    } else {
      FT_Done_Face(face);
    }
  }
  Face* result = entry.get();
  faces.emplace(std::move(key), std::move(entry));  // failures are remembered as null
  return result;
}

// A font of the fallback list: loaded when first needed.
struct Candidate {
  std::string file;
  int index = 0;
  FcCharSet* charset = nullptr;  // owned by the kept font set
  bool tried = false;
  Face* face = nullptr;
};

// What a logical font resolves to: the primary face and, for characters it
// lacks, the fallback list in fontconfig's order.
struct Resolution {
  Face* primary = nullptr;
  std::vector<Candidate> fallbacks;
  std::unordered_map<char32_t, Face*> byChar;  // characters not in the primary face
  FcFontSet* sorted = nullptr;                  // kept: the candidates' character sets live in it
  Resolution() = default;
  Resolution(const Resolution&) = delete;
  Resolution& operator=(const Resolution&) = delete;
  ~Resolution() {
    if (sorted) FcFontSetDestroy(sorted);
  }
};

const char* LanguageOf(std::uint8_t charset) {
  switch (charset) {
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    case SHIFTJIS_CHARSET: return "ja";
    case HANGUL_CHARSET: return "ko";
    default: return nullptr;
  }
}

// Weight of a logical font, with 0 ("don't care") as normal.
int EffectiveWeight(const TLogFont& lf) { return lf.Weight <= 0 ? FW_NORMAL : std::min(lf.Weight, 1000); }

std::string PatternFile(FcPattern* pattern, int* index) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  if (FcPatternGetInteger(pattern, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
  return reinterpret_cast<const char*>(file);
}

Resolution& Resolve(const TLogFont& lf) {
  using Key = std::tuple<std::string, std::uint8_t, int, bool>;
  static std::map<Key, std::unique_ptr<Resolution>> cache;
  Key key{lf.FaceName, lf.CharSet, EffectiveWeight(lf), lf.Italic != 0};
  if (auto it = cache.find(key); it != cache.end()) return *it->second;

  auto resolution = std::make_unique<Resolution>();
  FcPattern* pattern = FcPatternCreate();
  if (!lf.FaceName.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(lf.FaceName.c_str()));
  if (const char* lang = LanguageOf(lf.CharSet)) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(EffectiveWeight(lf)));
  FcPatternAddInteger(pattern, FC_SLANT, lf.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(Lib().config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);

  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(Lib().config, pattern, &result)) {
    int index = 0;
    const std::string file = PatternFile(match, &index);
    if (!file.empty()) resolution->primary = LoadFace(file, index);
    FcPatternDestroy(match);
  }
  // The sorted set stays alive with the resolution: the candidates point at its character sets.
  if (FcFontSet* set = FcFontSort(Lib().config, pattern, FcTrue, nullptr, &result)) {
    resolution->sorted = set;
    for (int i = 0; i < set->nfont; ++i) {
      Candidate candidate;
      candidate.file = PatternFile(set->fonts[i], &candidate.index);
      if (candidate.file.empty() ||
          FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &candidate.charset) != FcResultMatch)
        continue;
      resolution->fallbacks.push_back(std::move(candidate));
    }
  }
  FcPatternDestroy(pattern);
  // A primary face that cannot be used gives way to the first usable candidate.
  for (auto& candidate : resolution->fallbacks) {
    if (resolution->primary) break;
    candidate.tried = true;
    candidate.face = resolution->primary = LoadFace(candidate.file, candidate.index);
  }
  Resolution& ref = *resolution;
  cache.emplace(std::move(key), std::move(resolution));
  return ref;
}

// The face that draws character c, or null when no installed font has it.
Face* FaceFor(Resolution& r, char32_t c) {
  if (r.primary && FT_Get_Char_Index(r.primary->face, c) != 0) return r.primary;
  if (auto it = r.byChar.find(c); it != r.byChar.end()) return it->second;
  Face* found = nullptr;
  for (auto& candidate : r.fallbacks) {
    if (!FcCharSetHasChar(candidate.charset, c)) continue;
    if (!candidate.tried) {
      candidate.tried = true;
      candidate.face = LoadFace(candidate.file, candidate.index);
    }
    if (candidate.face && FT_Get_Char_Index(candidate.face->face, c) != 0) {
      found = candidate.face;
      break;
    }
  }
  r.byChar.emplace(c, found);
  return found;
}

// Pixel scale of a logical font, taken from its primary face.
struct Metrics {
  double emX = kDefaultEm, emY = kDefaultEm;  // em size in pixels, horizontally and vertically
  std::int32_t ascent = 0, descent = 0;
  double load = 1;  // glyphs are loaded at em / load and magnified by load (a whole number)
};

Metrics MetricsOf(const Face& primary, const TLogFont& lf) {
  Metrics m;
  const double cell = primary.winAscent + primary.winDescent;
  if (lf.Height < 0)
    m.emY = -static_cast<double>(lf.Height);
  else if (lf.Height > 0)
    m.emY = static_cast<double>(lf.Height) * primary.upem / cell;
  m.emY = std::clamp(m.emY, kMinEm, kMaxEm);
  m.emX = m.emY;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary.face, FT_SFNT_OS2));
  if (lf.Width != 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
    m.emX = std::clamp(std::abs(static_cast<double>(lf.Width)) * primary.upem / os2->xAvgCharWidth, kMinEm, kMaxEm);
  m.ascent = static_cast<std::int32_t>(RoundHalfEven(primary.winAscent * m.emY / primary.upem));
  m.descent = static_cast<std::int32_t>(RoundHalfEven(primary.winDescent * m.emY / primary.upem));
  m.load = std::ceil(std::max(m.emX, m.emY) / kMaxLoadEm);
  return m;
}

FT_F26Dot6 To26Dot6(double v) { return static_cast<FT_F26Dot6>(std::llround(v * 64.0)); }

bool SetSize(Face& face, const Metrics& m) {
  const FT_F26Dot6 x = To26Dot6(m.emX / m.load), y = To26Dot6(m.emY / m.load);
  if (face.sizeX == x && face.sizeY == y) return true;
  if (FT_Set_Char_Size(face.face, x, y, 72, 72) != 0) {
    face.sizeX = face.sizeY = -1;
    return false;
  }
  face.sizeX = x;
  face.sizeY = y;
  return true;
}

// Embolden strength of the synthetic bold in pixels (FreeType's em / 24).
double BoldStrength(const Metrics& m) { return m.emY / 24.0; }

bool NeedsBold(const TLogFont& lf, const Face& face) { return EffectiveWeight(lf) >= FW_BOLD && !face.bold; }

// One character placed on the baseline.
struct Placed {
  Face* face;
  FT_UInt glyph;
  std::int64_t pen;  // whole pixels from the reference point along the baseline
};

// Lays the characters of text out along the baseline; returns the total advance.
std::int64_t Layout(Resolution& r, const Metrics& m, const TLogFont& lf, std::u16string_view text,
                    std::vector<Placed>* placed) {
  std::int64_t pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kNoCharacter;  // a lone surrogate draws nothing
    }
    if (c == kNoCharacter) continue;
    Face* face = FaceFor(r, c);
    if (!face || !SetSize(*face, m)) continue;  // no installed font has it: no ink, no advance
    const FT_UInt glyph = FT_Get_Char_Index(face->face, c);
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face->face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP, &advance) != 0) continue;
    std::int64_t pixels = RoundHalfEven(static_cast<double>(advance) / 65536.0 * m.load);
    if (NeedsBold(lf, *face)) pixels += RoundHalfEven(BoldStrength(m));
    if (placed) placed->push_back(Placed{face, glyph, pen});
    pen += pixels;
  }
  return pen;
}

// Where the spans of one tile go: a raw pixel surface, row 0 at the top,
// of which rows rowTop .. rowTop + rows - 1 are held, the first at data.
struct SpanTarget {
  std::uint8_t* data;
  std::int64_t stride, width, height;
  std::int64_t rowTop, rows;
  std::array<std::uint8_t, 4> color;  // the colour as target pixel bytes
  int bpp;
  std::int64_t tileX, tileY;          // tile origin in outline coordinates
  std::int64_t* firstRow;             // rows written so far (two-level only; may be null)
  std::int64_t* lastRow;
};

// Anti-aliased spans onto a 24- or 32-bit surface. Spans arrive in outline
// coordinates (y up) relative to the tile; rows are flipped into the
// surface's top-down order.
void BlendSpans(int y, int count, const FT_Span* spans, void* user) {
  auto& t = *static_cast<SpanTarget*>(user);
  const std::int64_t row = t.height - 1 - (y + t.tileY);
  if (row < t.rowTop || row >= t.rowTop + t.rows) return;
  std::uint8_t* line = t.data + (row - t.rowTop) * t.stride;
  for (int i = 0; i < count; ++i) {
    const std::int64_t x0 = std::max<std::int64_t>(spans[i].x + t.tileX, 0);
    const std::int64_t x1 = std::min<std::int64_t>(spans[i].x + t.tileX + spans[i].len, t.width);
    if (x1 <= x0) continue;
    const std::uint8_t c = spans[i].coverage;
    for (std::int64_t x = x0; x < x1; ++x) {
      std::uint8_t* p = line + x * t.bpp;
      for (int k = 0; k < 3; ++k) p[k] = MixCoverage(p[k], t.color[static_cast<size_t>(k)], c);
    }
  }
}

// Renders outline two-level onto an 8-bit target: a pixel whose centre the
// outline covers (FreeType's monochrome rasteriser, with its dropout
// control keeping thin strokes) takes the colour, every other pixel is left
// as it is. Works tile by tile over the visible part of the outline's box.
void RenderOutlineTwoLevel(FT_Outline* outline, const SpanTarget& target, std::int64_t x0, std::int64_t x1,
                           std::int64_t y0, std::int64_t y1) {
  const std::uint8_t k = target.color[0];
  std::vector<unsigned char> bits;
  for (std::int64_t ty = y0; ty < y1; ty += kTile) {
    const std::int64_t th = std::min(kTile, y1 - ty);
    for (std::int64_t tx = x0; tx < x1; tx += kTile) {
      const std::int64_t tw = std::min(kTile, x1 - tx);
      const std::int64_t pitch = (tw + 7) / 8;
      bits.assign(static_cast<size_t>(pitch * th), 0);
      FT_Bitmap bitmap;
      FT_Bitmap_Init(&bitmap);
      bitmap.width = static_cast<unsigned>(tw);
      bitmap.rows = static_cast<unsigned>(th);
      bitmap.pitch = static_cast<int>(pitch);  // positive: the first row is the tile's top
      bitmap.buffer = bits.data();
      bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
      bitmap.num_grays = 2;
      FT_Outline_Translate(outline, -tx * 64, -ty * 64);
      const FT_Error error = FT_Outline_Get_Bitmap(Lib().ft, outline, &bitmap);
      FT_Outline_Translate(outline, tx * 64, ty * 64);
      if (error != 0) continue;
      for (std::int64_t r = 0; r < th; ++r) {
        const unsigned char* src = bits.data() + r * pitch;
        if (std::all_of(src, src + pitch, [](unsigned char b) { return b == 0; })) continue;
        const std::int64_t row = target.height - 1 - (ty + th - 1 - r);
        if (target.firstRow) {
          *target.firstRow = std::min(*target.firstRow, row);
          *target.lastRow = std::max(*target.lastRow, row);
        }
        std::uint8_t* dst = target.data + (row - target.rowTop) * target.stride + tx;
        for (std::int64_t b = 0; b < pitch; ++b, dst += 8) {
          const unsigned char v = src[b];
          if (v == 0) continue;  // most bytes lie wholly outside or inside
          const std::int64_t n = std::min<std::int64_t>(8, tw - b * 8);
          if (v == 0xFF && n == 8) {
            std::memset(dst, k, 8);
            continue;
          }
          for (std::int64_t i = 0; i < n; ++i)
            if (v & (0x80 >> i)) dst[i] = k;
        }
      }
    }
  }
}

// Renders outline (already in outline coordinates of the whole bitmap,
// y up from the bottom edge) onto the bitmap, clipped to the rows it holds:
// two-level on an 8-bit target, anti-aliased on a 24- or 32-bit one.
void RenderOutline(FT_Outline* outline, SpanTarget target) {
  const std::int64_t width = target.width, height = target.height;
  FT_BBox box;
  FT_Outline_Get_CBox(outline, &box);
  const std::int64_t x0 = std::max<std::int64_t>(box.xMin >> 6, 0), x1 = std::min<std::int64_t>((box.xMax + 63) >> 6, width);
  const std::int64_t y0 = std::max<std::int64_t>(box.yMin >> 6, height - target.rowTop - target.rows);
  const std::int64_t y1 = std::min<std::int64_t>((box.yMax + 63) >> 6, height - target.rowTop);
  if (x1 <= x0 || y1 <= y0) return;
  if (target.bpp == 1) {
    RenderOutlineTwoLevel(outline, target, x0, x1, y0, y1);
    return;
  }
  for (std::int64_t ty = y0 - y0 % kTile; ty < y1; ty += kTile) {
    for (std::int64_t tx = x0 - x0 % kTile; tx < x1; tx += kTile) {
      FT_Outline_Translate(outline, -tx * 64, -ty * 64);
      target.tileX = tx;
      target.tileY = ty;
      FT_Raster_Params params{};
      params.source = outline;
      params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
      params.gray_spans = BlendSpans;
      params.user = &target;
      params.clip_box = FT_BBox{0, 0, static_cast<FT_Pos>(std::min(kTile, width - tx)),
                                static_cast<FT_Pos>(std::min(kTile, height - ty))};
      FT_Outline_Render(Lib().ft, outline, &params);
      FT_Outline_Translate(outline, tx * 64, ty * 64);
    }
  }
}

FT_Fixed ToFixed(double v) { return static_cast<FT_Fixed>(std::llround(v * 65536.0)); }

// A filled rectangle on the baseline (underline, strike-out): x from 0 to
// length, y from bottom to top (pixels, y up), rotated and moved like the glyphs.
void RenderBar(double length, double bottom, double top, const FT_Matrix& rotation, FT_Pos originX, FT_Pos originY,
               const SpanTarget& target) {
  FT_Vector points[4] = {{0, To26Dot6(bottom)}, {To26Dot6(length), To26Dot6(bottom)}, {To26Dot6(length), To26Dot6(top)},
                         {0, To26Dot6(top)}};
  std::remove_pointer_t<decltype(FT_Outline::tags)> tags[4] = {FT_CURVE_TAG_ON, FT_CURVE_TAG_ON, FT_CURVE_TAG_ON,
                                                               FT_CURVE_TAG_ON};
  std::remove_pointer_t<decltype(FT_Outline::contours)> contours[1] = {3};
  FT_Outline outline{};
  outline.n_contours = 1;
  outline.n_points = 4;
  outline.points = points;
  outline.tags = tags;
  outline.contours = contours;
  outline.flags = FT_OUTLINE_NONE;
  FT_Outline_Transform(&outline, &rotation);
  FT_Outline_Translate(&outline, originX, originY);
  RenderOutline(&outline, target);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ASAN 1
#endif
#endif
#ifdef VELMORA_ASAN
// fontconfig loses a few blocks while it parses its configuration files at
// start-up (its frames lack frame pointers, so only the library name matches);
// they are not ours and would fail every sanitized text program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

TTextMetrics GetTextMetrics(const TLogFont& lf) {
  Resolution& r = Resolve(lf);
  if (!r.primary) return TTextMetrics{};
  const Metrics m = MetricsOf(*r.primary, lf);
  return TTextMetrics{m.ascent, m.descent};
}

TSize TextExtentW(const TLogFont& lf, std::u16string_view text) {
  if (text.empty()) return TSize{};
  Resolution& r = Resolve(lf);
  if (!r.primary) return TSize{};
  const Metrics m = MetricsOf(*r.primary, lf);
  const std::int64_t width = Layout(r, m, lf, text, nullptr);
  return TSize{static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX)), m.ascent + m.descent};
}

namespace {

// Draws text onto the surface of span (its colour set, no tile yet); see TextOutW.
void DrawText(const SpanTarget& span, std::int32_t x, std::int32_t y, const TLogFont& lf, std::u16string_view text) {
  Resolution& r = Resolve(lf);
  if (!r.primary) return;
  const Metrics m = MetricsOf(*r.primary, lf);
  std::vector<Placed> placed;
  const std::int64_t length = Layout(r, m, lf, text, &placed);

  const double angle = lf.Escapement * std::numbers::pi / 1800.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const FT_Matrix rotation{ToFixed(cs), ToFixed(-sn), ToFixed(sn), ToFixed(cs)};
  const FT_Matrix shear{ToFixed(1.0), ToFixed(kItalicShear), 0, ToFixed(1.0)};
  // Baseline origin in outline coordinates (y up from the bitmap's bottom edge):
  // the reference point moved down by the ascent, turned with the text.
  const double originX = x + m.ascent * sn;
  const double originY = static_cast<double>(span.height) - (y + m.ascent * cs);

  for (const Placed& p : placed) {
    Face& face = *p.face;
    if (!SetSize(face, m) || FT_Load_Glyph(face.face, p.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    FT_GlyphSlot slot = face.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
    FT_Outline* outline = &slot->outline;
    if (m.load > 1) {
      const FT_Matrix magnify{ToFixed(m.load), 0, 0, ToFixed(m.load)};
      FT_Outline_Transform(outline, &magnify);
    }
    if (NeedsBold(lf, face)) FT_Outline_Embolden(outline, To26Dot6(BoldStrength(m)));
    if (lf.Italic && !face.italic) FT_Outline_Transform(outline, &shear);
    FT_Outline_Transform(outline, &rotation);
    FT_Outline_Translate(outline, To26Dot6(originX + p.pen * cs), To26Dot6(originY + p.pen * sn));
    RenderOutline(outline, span);
  }

  if ((lf.Underline || lf.StrikeOut) && length > 0) {
    const Face& primary = *r.primary;
    const double scale = m.emY / primary.upem;
    const FT_Pos ox = To26Dot6(originX), oy = To26Dot6(originY);
    if (lf.Underline) {
      const double thickness = std::max(1.0, std::round(std::max<double>(primary.face->underline_thickness, 0) * scale));
      const double centre = primary.face->underline_position != 0 ? primary.face->underline_position * scale : -m.descent / 2.0;
      const double top = std::round(centre + thickness / 2);
      RenderBar(static_cast<double>(length), top - thickness, top, rotation, ox, oy, span);
    }
    if (lf.StrikeOut) {
      const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary.face, FT_SFNT_OS2));
      const bool known = os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0;
      const double thickness = std::max(1.0, std::round((known ? os2->yStrikeoutSize : primary.upem / 20.0) * scale));
      const double top = std::round((known ? os2->yStrikeoutPosition : primary.upem * 0.3) * scale);
      RenderBar(static_cast<double>(length), top - thickness, top, rotation, ox, oy, span);
    }
  }
}

}  // namespace

void TextOutW(TBitmap& target, std::int32_t x, std::int32_t y, const TLogFont& lf, TColor color,
              std::u16string_view text) {
  if (text.empty() || target.Empty()) return;
  const SpanTarget span{target.ScanLine(0), target.BytesPerLine(), target.Width(), target.Height(), 0, target.Height(),
                        target.NativePixel(ColorToRGB(color)), target.BytesPerPixel(), 0, 0, nullptr, nullptr};
  DrawText(span, x, y, lf, text);
}

void TextOutGray(TGraySurface& surface, std::int32_t x, std::int32_t y, const TLogFont& lf,
                 std::u16string_view text) {
  if (text.empty() || surface.Width <= 0 || surface.Height <= 0) return;
  const std::int64_t rows = surface.Rows < 0 ? surface.Height - surface.Top : surface.Rows;
  if (surface.Top < 0 || rows <= 0 || surface.Top + rows > surface.Height) return;
  const SpanTarget span{surface.Data, surface.Stride, surface.Width, surface.Height, surface.Top, rows,
                        {255, 0, 0, 0}, 1, 0, 0, &surface.FirstRow, &surface.LastRow};
  DrawText(span, x, y, lf, text);
}

std::string ResolvedFontFile(const TLogFont& lf) {
  const Resolution& r = Resolve(lf);
  return r.primary ? r.primary->file : std::string();
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    char32_t c = 0xFFFD;
    size_t length = 1;
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    if (extra == 0) {
      c = b0;
    } else if (extra > 0) {
      char32_t value = b0 & (0x3F >> extra);
      int k = 1;
      for (; k <= extra && i + k < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) break;
        value = (value << 6) | (b & 0x3F);
      }
      static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
      if (k == extra + 1 && value >= kMinimum[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
        c = value;
        length = static_cast<size_t>(extra) + 1;
      } else {
        length = static_cast<size_t>(std::max(k, 1));  // skip the broken sequence's bytes
      }
    }
    i += length;
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
