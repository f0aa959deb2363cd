// Colours, the system colour scheme and the rounding rule.

#include "types.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

// Current values of the 31 system colours, 0x00BBGGRR. Defaults are the usual
// light desktop scheme.
std::array<TColor, 31>& SystemColors() {
  static std::array<TColor, 31> colors = {
      RGBToColor(200, 200, 200),  // 0 scroll bar
      RGBToColor(0, 0, 0),        // 1 desktop
      RGBToColor(153, 180, 209),  // 2 active caption
      RGBToColor(191, 205, 219),  // 3 inactive caption
      RGBToColor(240, 240, 240),  // 4 menu
      RGBToColor(255, 255, 255),  // 5 window
      RGBToColor(100, 100, 100),  // 6 window frame
      RGBToColor(0, 0, 0),        // 7 menu text
      RGBToColor(0, 0, 0),        // 8 window text
      RGBToColor(0, 0, 0),        // 9 caption text
      RGBToColor(180, 180, 180),  // 10 active border
      RGBToColor(244, 247, 252),  // 11 inactive border
      RGBToColor(171, 171, 171),  // 12 application workspace
      RGBToColor(0, 120, 215),    // 13 highlight
      RGBToColor(255, 255, 255),  // 14 highlight text
      RGBToColor(240, 240, 240),  // 15 button face
      RGBToColor(160, 160, 160),  // 16 button shadow
      RGBToColor(109, 109, 109),  // 17 grey text
      RGBToColor(0, 0, 0),        // 18 button text
      RGBToColor(0, 0, 0),        // 19 inactive caption text
      RGBToColor(255, 255, 255),  // 20 button highlight
      RGBToColor(105, 105, 105),  // 21 3-D dark shadow
      RGBToColor(227, 227, 227),  // 22 3-D light
      RGBToColor(0, 0, 0),        // 23 tooltip text
      RGBToColor(255, 255, 225),  // 24 tooltip background
      RGBToColor(0, 0, 0),        // 25 unused
      RGBToColor(0, 102, 204),    // 26 hot-tracked item
      RGBToColor(185, 209, 234),  // 27 active caption gradient
      RGBToColor(215, 228, 242),  // 28 inactive caption gradient
      RGBToColor(51, 153, 255),   // 29 menu highlight
      RGBToColor(240, 240, 240),  // 30 menu bar
  };
  return colors;
}

}  // namespace

TColor ColorToPlain(TColor color) {
  const auto bits = static_cast<std::uint32_t>(color);
  if ((bits & 0xFF000000u) == 0x80000000u) {
    const std::uint32_t index = bits & 0xFFu;
    return index < SystemColors().size() ? SystemColors()[index] : clBlack;
  }
  // Palette-index and palette-relative forms carry plain RGB below the top byte.
  return static_cast<TColor>(bits & 0x00FFFFFFu);
}

TRGB ColorToRGB(TColor color) {
  const auto plain = static_cast<std::uint32_t>(ColorToPlain(color));
  return TRGB{static_cast<std::uint8_t>(plain & 0xFF), static_cast<std::uint8_t>((plain >> 8) & 0xFF),
              static_cast<std::uint8_t>((plain >> 16) & 0xFF)};
}

void SetSystemColor(int index, TColor plain) {
  if (index < 0 || index >= static_cast<int>(SystemColors().size())) return;
  SystemColors()[static_cast<size_t>(index)] = ColorToPlain(plain);
}

std::int64_t RoundHalfEven(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kMax = 9.2e18;
  if (v >= kMax) return std::numeric_limits<std::int64_t>::max();
  if (v <= -kMax) return std::numeric_limits<std::int64_t>::min();
  const double lower = std::floor(v);
  const double frac = v - lower;
  auto result = static_cast<std::int64_t>(lower);
  if (frac > 0.5 || (frac == 0.5 && (result & 1) != 0)) ++result;
  return result;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}
