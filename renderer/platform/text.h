#pragma once
// Text extent and text output of UTF-16 text through FreeType, with
// fontconfig resolving the face name. The character set adds a language hint
// (GB2312 = zh-cn, Big5 = zh-tw, Shift-JIS = ja, Hangul = ko), and a
// character missing from the resolved face is taken from another installed
// font that has it. A face name fontconfig does not know still draws: it
// resolves to the best face for the language.

#include <cstdint>
#include <string>
#include <string_view>

#include "font.h"
#include "types.h"

class TBitmap;

struct TTextMetrics {
  std::int32_t Ascent = 0;   // pixels above the baseline (usWinAscent scaled)
  std::int32_t Descent = 0;  // pixels below it (usWinDescent scaled)
  std::int32_t Height() const { return Ascent + Descent; }
};

// Line metrics of the primary face resolved for lf.
TTextMetrics GetTextMetrics(const TLogFont& lf);

// Size of text drawn with lf: (sum of advances, line height). The escapement
// does not change the extent (as GetTextExtentPoint32W). Empty text: (0, 0).
TSize TextExtentW(const TLogFont& lf, std::u16string_view text);

// Draws text with its reference point (top-left of the line box) at (x, y),
// rotated counter-clockwise about it by the escapement, in color, onto
// target, clipped to the bitmap. On an 8-bit target the text has two levels
// only: a pixel whose centre the glyph covers takes the palette index of
// color, every other pixel keeps its value (no smoothing, as the platform's
// text output into a palettised bitmap). On a 24/32-bit target (blue, green,
// red) it is anti-aliased. Characters that no installed font has draw
// nothing.
void TextOutW(TBitmap& target, std::int32_t x, std::int32_t y, const TLogFont& lf, TColor color,
              std::u16string_view text);

// The file of the primary face that lf resolves to (for diagnostics).
std::string ResolvedFontFile(const TLogFont& lf);

// UTF-8 <-> UTF-16 conversions used at the edges (command line, scripts).
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
