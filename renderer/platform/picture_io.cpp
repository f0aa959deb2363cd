// Reading picture files and telling their kinds apart.

#include "picture_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <cstring>

#include "bitmap.h"
#include "bmp_io.h"
#include "gif_io.h"
#include "jpeg_io.h"
#include "picture_io_p.h"
#include "png_io.h"

namespace {

// Largest file ReadPictureFile reads.
constexpr std::int64_t kMaxFileBytes = std::int64_t{1} << 30;

// Data shorter than the magic never matches; the size test keeps std::equal within data.
bool StartsWith(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> magic) {
  if (data.size() < magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), data.begin());
}

}  // namespace

void FailPicture(const std::string& name, const std::string& reason) {
  throw EFileError("Cannot read picture \"" + name + "\": " + reason);
}

void CheckPictureSize(std::int64_t width, std::int64_t height, const std::string& name) {
  if (width <= 0) FailPicture(name, "invalid width " + std::to_string(width));
  if (height <= 0) FailPicture(name, "invalid height " + std::to_string(height));
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > MaxPictureSide || height > MaxPictureSide)
    FailPicture(name, "picture too large (" + size + " pixels; at most " + std::to_string(MaxPictureSide) + " x " +
                          std::to_string(MaxPictureSide) + ")");
  // The side test above keeps this product within int64. For example, 8192 x 8192 x 4 is 268435456
  // bytes, exactly MaxPictureBytes, and passes; 8193 x 8192 is refused.
  if (width * height * 4 > MaxPictureBytes)
    FailPicture(name, "picture too large (" + size + " pixels take more than " +
                          std::to_string(MaxPictureBytes >> 20) + " MB decoded)");
}

// Copies the first three bytes of each 4-byte pixel in their order and drops the fourth.
std::unique_ptr<TBitmap> OpaqueBitmap(const TAlphaImage& picture) {
  auto bitmap = std::make_unique<TBitmap>(picture.Width(), picture.Height(), pf24bit);
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* src = picture.Pixel(0, y);
    std::uint8_t* dst = bitmap->ScanLine(y);
    for (std::int32_t x = 0; x < picture.Width(); ++x, src += 4, dst += 3) std::memcpy(dst, src, 3);
  }
  return bitmap;
}

std::vector<std::uint8_t> ReadPictureFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block the open
  if (fd < 0) FailPicture(path, std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  std::string error;
  struct stat st {};
  // The checks run on the open descriptor, so the file tested is the file read.
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = "it is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    // Devices, FIFOs and sockets are refused, so the size used below means something.
    error = "it is not a regular file";
  } else if (st.st_size > kMaxFileBytes) {
    error = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
  } else {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      // An interrupted read is retried; a short read continues from done.
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        break;
      }
      // A file that shrank since fstat ends early, and resizing keeps only the bytes read. Bytes
      // added after fstat are not read.
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  if (!error.empty()) FailPicture(path, error);
  return bytes;
}

std::unique_ptr<TGraphic> DecodePicture(std::span<const std::uint8_t> data, const std::string& name) {
  // Kinds are told by their first bytes. An empty span matches none of them and gets its own
  // message below.
  if (StartsWith(data, {'B', 'M'})) return DecodeBmp(data, name);
  if (StartsWith(data, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return DecodePng(data, name);
  // FF D8 starts every JPEG as its start-of-image marker, and the next FF begins its first
  // segment.
  if (StartsWith(data, {0xFF, 0xD8, 0xFF})) return DecodeJpeg(data, name);
  if (StartsWith(data, {'G', 'I', 'F', '8'})) return DecodeGif(data, name);
  if (data.empty()) FailPicture(name, "the file is empty");
  // FailPicture never returns, so no value is needed after it.
  FailPicture(name, "not a picture in a known format (BMP, PNG, JPEG or GIF)");
}

std::unique_ptr<TGraphic> LoadPictureFile(const std::string& path) { return DecodePicture(ReadPictureFile(path), path); }
