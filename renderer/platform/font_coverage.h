#pragma once
// Which characters an installed font face draws itself. The text renderer
// falls back to other fonts for characters its face lacks; a style preview
// must not show a fallback glyph as if it were the style's own, so it asks
// here first.

#include <string>

// True when fontconfig knows a font whose family (any of its names, case
// ignored) is face_name.
bool FontFaceInstalled(const std::string& face_name);

// The characters of text (in order, repeats kept) that the face's own fonts
// have glyphs for; the empty string when the face is not installed. Line
// breaks and other control characters are never covered.
std::u16string FontHasCharacters(const std::string& face_name, const std::u16string& text);
