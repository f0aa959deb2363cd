#pragma once
// What the picture readers share: the error and the size limit.

#include <cstdint>
#include <string>

#include "picture_io.h"

class TAlphaImage;
class TBitmap;

// Raises EFileError "Cannot read picture "<name>": <reason>".
[[noreturn]] void FailPicture(const std::string& name, const std::string& reason);
// Refuses (FailPicture) a width or height outside 1..MaxPictureSide or a
// picture above MaxPictureBytes at 4 bytes a pixel.
void CheckPictureSize(std::int64_t width, std::int64_t height, const std::string& name);
// The colours of an alpha picture as a 24-bit bitmap (for one that turned
// out opaque everywhere).
std::unique_ptr<TBitmap> OpaqueBitmap(const TAlphaImage& picture);
