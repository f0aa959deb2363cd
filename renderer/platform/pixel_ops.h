#pragma once
// The renderer's pixel arithmetic: one small helper per rule, each stating
// its formula and rounding. 8-bit channels and coverages, 8-bit fixed-point
// weights; nothing here allocates or looks at a bitmap.

#include <cstdint>
#include <limits>

// v limited to the int32 range: a 64-bit coordinate or size computed from
// caller input, cut before it is stored (the drawing clips anyway).
constexpr std::int32_t SaturateInt32(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// [num / den] for den > 0: the exact quotient rounded to the nearest
// integer, halves to even, in integers alone (no rounding error on the way).
constexpr std::int64_t RoundDivHalfEven(std::int64_t num, std::int64_t den) {
  std::int64_t q = num / den, r = num % den;
  if (r < 0) r += den, --q;  // floor: num = q x den + r with 0 <= r < den
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) ++q;
  return q;
}

// v limited to a channel, 0..255.
constexpr std::uint8_t Clamp255(std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// |a - b| of two 8-bit values.
constexpr std::uint32_t AbsDiff(std::uint8_t a, std::uint8_t b) { return a > b ? a - b : b - a; }

// Mix of channel c toward target k with 8-bit weight w:
// c + floor((k - c) * w / 256). The shift of a negative difference rounds
// toward minus infinity, so the result always lies between c and k.
constexpr std::uint8_t MixToward(std::uint8_t c, std::uint8_t k, std::uint32_t w) {
  return static_cast<std::uint8_t>(c + ((static_cast<std::int32_t>(k) - c) * static_cast<std::int32_t>(w) >> 8));
}

// Channel v moved toward t by coverage c (0..255): v + (t - v) * c / 255,
// the division truncating toward zero (c = 255 gives t exactly).
constexpr std::uint8_t MixCoverage(std::uint8_t v, std::uint8_t t, std::uint8_t c) {
  return static_cast<std::uint8_t>(v + (t - v) * c / 255);
}

// [S / 25] for a 25-sample sum S >= 0: (S + 12) div 25. S / 25 never ends
// in exactly .5 (25 is odd), so this is round-half-to-even as well.
constexpr std::uint32_t RoundDiv25(std::uint32_t S) { return (S + 12) / 25; }

// Opacity factor F = Alpha * 256 div 100 (100 -> 256, 70 -> 179, 50 -> 128).
// Alpha above 100 counts as 100: a larger F would push the weight past 255
// and the mix past its target colour.
constexpr std::uint32_t AlphaFactor(std::uint32_t Alpha) { return (Alpha > 100 ? 100 : Alpha) * 256 / 100; }

// Pixel weight w = (m * F) shr 8, in 0..255 (255 only for m = 255, F = 256).
constexpr std::uint32_t MaskWeight(std::uint8_t m, std::uint32_t F) { return (m * F) >> 8; }

// Opacity of the shadow: effect Alpha x shadow Alpha div 100. Both are raw
// bytes (up to 255 each), so a product above 100 counts as 100.
constexpr std::uint8_t ShadowAlpha(std::uint32_t EffectAlpha, std::uint32_t ShadowAlphaValue) {
  const std::uint32_t a = EffectAlpha * ShadowAlphaValue / 100;
  return static_cast<std::uint8_t>(a > 100 ? 100 : a);
}

// Gradient ramp entry i of N steps from c1 toward c2 (signed, truncated):
// c1 + i x (c2 - c1) div N.
constexpr std::uint8_t RampChannel(std::int32_t c1, std::int32_t c2, std::int32_t i, std::int32_t N) {
  return static_cast<std::uint8_t>(c1 + i * (c2 - c1) / N);
}

// One pixel of a transparent picture (blue, green, red, alpha; colours not
// premultiplied) from the same pixel rendered over black (k) and over white
// (w), 3 bytes each. A colour c laid with opacity a over a background v
// gives v + (c - v) x a / 255, so w - k = 255 - a in every channel and
// k = c x a / 255. The channels' differences agree up to the blends'
// rounding; their middle value gives a, so that the picture laid over any
// background is within about one level of the rendering over it. Colours
// are rounded to nearest; a = 0 gives transparent black.
constexpr void UnmixOverBlackAndWhite(const std::uint8_t* k, const std::uint8_t* w, std::uint8_t* dst) {
  std::int32_t lo = 255, hi = 0;
  for (int c = 0; c < 3; ++c) {
    std::int32_t d = static_cast<std::int32_t>(w[c]) - k[c];
    d = d < 0 ? 0 : d;
    lo = d < lo ? d : lo;
    hi = d > hi ? d : hi;
  }
  const std::int32_t a = 255 - (lo + hi + 1) / 2;
  dst[3] = static_cast<std::uint8_t>(a);
  // Most pixels are the plain background or fully covered text.
  if (a == 0) {
    dst[0] = dst[1] = dst[2] = 0;
    return;
  }
  for (int c = 0; c < 3; ++c) {
    const std::int32_t v = a == 255 ? k[c] : (k[c] * 255 + a / 2) / a;
    dst[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
  }
}
