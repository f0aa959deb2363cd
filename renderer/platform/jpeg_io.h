#pragma once
// JPEG reading through libjpeg (libjpeg-turbo).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class TBitmap;

// Decodes a baseline or progressive JPEG (colour, grey or CMYK) into a
// 24-bit bitmap. Truncated or damaged data is refused, not patched up, and
// a progressive file of more than 500 scans too (it could take minutes to
// decode). A camera's Exif orientation is applied: the picture comes out
// upright, as image viewers show it. Errors raise EFileError naming `name`
// (picture_io.h).
std::unique_ptr<TBitmap> DecodeJpeg(std::span<const std::uint8_t> data, const std::string& name);
