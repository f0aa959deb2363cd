#pragma once
// Shared value types of the renderer: colours, sizes, points, rectangles,
// the rounding rule and the renderer's exceptions.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

using TColor = std::int32_t;

// Plain colours are 0x00BBGGRR; a system colour has the top byte 0x80 and
// its index in the low byte. Only the ones the program uses are named.
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clScrollBar = static_cast<TColor>(0x80000000);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clWindow = static_cast<TColor>(0x80000005);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);
constexpr TColor clHighlightText = static_cast<TColor>(0x8000000E);

struct TRGB {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const TRGB&) const = default;
};

// Turns a colour into plain red, green and blue at the moment of use; system
// colours take their current value from the colour scheme (SetSystemColor).
TRGB ColorToRGB(TColor color);
// Plain 0x00BBGGRR value of a colour (system colours resolved).
TColor ColorToPlain(TColor color);
constexpr TColor RGBToColor(int r, int g, int b) { return (b << 16) | (g << 8) | r; }
// Replaces the current value of system colour `index` (0..30), so that the
// shell can follow its style's palette.
void SetSystemColor(int index, TColor plain);

struct TSize {
  std::int32_t cx = 0, cy = 0;
  bool operator==(const TSize&) const = default;
};

struct TPoint {
  std::int32_t X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};

inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

// [v]: v rounded to the nearest integer, halves to even.
std::int64_t RoundHalfEven(double v);

// ASCII letters folded to lower case; names of sections, keys, properties
// and enumeration values compare this way.
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Equal ignoring the case of ASCII letters.
bool SameText(std::string_view a, std::string_view b);

// Base of the renderer's errors; what() is the message shown to the user.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* ClassName() const { return "Exception"; }
};

// The platform's assignment and conversion error.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EConvertError"; }
};

// File and picture errors; the message names the file.
class EFileError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EFileError"; }
};
