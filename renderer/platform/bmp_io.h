#pragma once
// BMP reading (1, 4, 8, 24 and 32 bits per pixel, uncompressed, top-down or
// bottom-up) and writing (24 bits per pixel, uncompressed, bottom-up rows
// padded to 4 bytes, 14-byte file header and 40-byte information header).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TBitmap;

// Decodes a BMP held in memory into a 24-bit bitmap. A malformed or too
// large file raises EFileError whose message names `name` (picture_io.h);
// nothing is read out of bounds.
std::unique_ptr<TBitmap> DecodeBmp(std::span<const std::uint8_t> data, const std::string& name);
// Reads and decodes a BMP file (errors name the file).
std::unique_ptr<TBitmap> LoadBmpFile(const std::string& path);
// The bytes of a 24-bit BMP of bitmap (8-bit bitmaps through their palette).
// A 0 x 0 bitmap gives no bytes at all.
std::vector<std::uint8_t> EncodeBmp24(const TBitmap& bitmap);
// Writes EncodeBmp24(bitmap) to path with WriteFileAtomic (file_write.h): a
// failed write leaves an existing file intact; a link is written through.
// Raises EFileError "Cannot create file "<path>". <reason>" on failure.
void SaveBmp24File(const TBitmap& bitmap, const std::string& path);
