#pragma once
// Rendering quality of the glyph mask: the supersampling level, from the
// finest to none at all.

#include <cstdint>

enum TFxQuality : std::uint8_t { aqHigh, aqNormal, aqLow, aqNone };
