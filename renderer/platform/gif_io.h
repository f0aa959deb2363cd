#pragma once
// GIF reading through giflib: the first frame only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TGraphic;

// Decodes the first frame of a GIF (interlaced or not) on its logical
// screen. Parts of the screen the frame leaves uncovered and pixels of the
// frame's transparent colour are transparent: such a picture becomes an
// alpha picture, any other a 24-bit bitmap. Later frames are not read.
// Malformed or too large files raise EFileError naming `name` (picture_io.h).
std::unique_ptr<TGraphic> DecodeGif(std::span<const std::uint8_t> data, const std::string& name);
