#pragma once
// Rendering quality of the glyph mask: the supersampling level, from the
// finest to none at all.

#include <cstdint>

enum TFxQuality : std::uint8_t { aqHigh, aqNormal, aqLow, aqNone };

// Value names in ordinal order, as the published properties show them.
inline constexpr const char* FxQualityNames[] = {"aqHigh", "aqNormal", "aqLow", "aqNone"};
