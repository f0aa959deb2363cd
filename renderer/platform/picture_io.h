#pragma once
// Picture files: BMP, PNG, JPEG and GIF (its first frame), told apart by
// their first bytes, not by the file name. Opaque pictures become 24-bit
// bitmaps; pictures with transparent parts (PNG with alpha or a transparent
// colour, GIF with a transparent colour) become alpha pictures, which draw
// over whatever is beneath them.
//
// Every reader refuses a picture wider or higher than MaxPictureSide or
// taking more than MaxPictureBytes once decoded (4 bytes a pixel), before
// decoding its pixels. A truncated, corrupt or unknown file raises EFileError
// "Cannot read picture "<name>": <reason>"; nothing is read out of bounds.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TGraphic;

constexpr std::int64_t MaxPictureSide = 16384;
constexpr std::int64_t MaxPictureBytes = std::int64_t{256} * 1024 * 1024;

// The bytes of the regular file at path (at most 1 GiB); errors name it.
std::vector<std::uint8_t> ReadPictureFile(const std::string& path);
// Decodes a picture held in memory; errors name `name`.
std::unique_ptr<TGraphic> DecodePicture(std::span<const std::uint8_t> data, const std::string& name);
// ReadPictureFile, then DecodePicture naming the file.
std::unique_ptr<TGraphic> LoadPictureFile(const std::string& path);
