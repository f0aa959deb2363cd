#pragma once
// Pictures: the graphic kinds (bitmap, alpha picture, icon) and the picture
// holder that owns one graphic and reports changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "persistent.h"

class TCanvas;

class TGraphic : public TPersistent {
 public:
  const char* ClassName() const override { return "TGraphic"; }
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // True when the graphic has no pixels.
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
  virtual bool IsIcon() const { return false; }
  // Draws unscaled with the top-left corner at (x, y), with the graphic's own
  // transparency, clipped to the canvas.
  virtual void Draw(TCanvas& canvas, std::int32_t x, std::int32_t y) const = 0;
  // Draws scaled into rect (nearest neighbour), clipped to the canvas.
  virtual void StretchDraw(TCanvas& canvas, const TRect& rect) const = 0;
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

// A 32-bit picture with per-pixel transparency (alpha 0 = transparent, 255 =
// opaque, colours not premultiplied): PNG and GIF pictures that have
// transparent parts. Drawing mixes each pixel over what is beneath by its
// alpha, so uncovered and transparent parts keep the colour under them.
class TAlphaImage : public TGraphic {
 public:
  TAlphaImage() = default;
  // A w x h picture, every pixel transparent black. Raises an Exception when
  // it would take more than 1 GiB.
  TAlphaImage(std::int32_t width, std::int32_t height);
  const char* ClassName() const override { return "TAlphaImage"; }
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void Draw(TCanvas& canvas, std::int32_t x, std::int32_t y) const override;
  void StretchDraw(TCanvas& canvas, const TRect& rect) const override;
  std::unique_ptr<TGraphic> Clone() const override;
  // Pixel (x, y), row 0 at the top: blue, green, red, alpha.
  std::uint8_t* Pixel(std::int32_t x, std::int32_t y) { return &bgra_[(static_cast<size_t>(y) * width_ + x) * 4]; }
  const std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const { return &bgra_[(static_cast<size_t>(y) * width_ + x) * 4]; }
  // True when every pixel has alpha 255.
  bool Opaque() const;

 private:
  std::int32_t width_ = 0, height_ = 0;
  std::vector<std::uint8_t> bgra_;
};

// An icon: an alpha picture that the stretched drawing of pictures first
// lays on a bitmap of a back colour (StretchDrawGraphic).
class TIcon : public TAlphaImage {
 public:
  using TAlphaImage::TAlphaImage;
  const char* ClassName() const override { return "TIcon"; }
  bool IsIcon() const override { return true; }
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
};

// Holds at most one graphic (owned) and reports every change through
// OnChange: loading, assigning, clearing.
class TPicture : public TPersistent {
 public:
  TPicture() = default;
  const char* ClassName() const override { return "TPicture"; }
  void Assign(const TPersistent* Source) override;

  const TGraphic* Graphic() const { return graphic_.get(); }
  TGraphic* Graphic() { return graphic_.get(); }
  // Takes a copy of graphic (null clears), then OnChange.
  void SetGraphic(const TGraphic* graphic);
  void SetGraphic(std::unique_ptr<TGraphic> graphic);
  // Loads a picture file (BMP, PNG, JPEG or GIF, told apart by its content;
  // see picture_io.h); on failure raises EFileError naming the file and keeps
  // the current graphic.
  void LoadFromFile(const std::string& path);
  void Clear() { SetGraphic(static_cast<const TGraphic*>(nullptr)); }
  std::int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
  std::int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }

  std::function<void(TPicture*)> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  std::unique_ptr<TGraphic> graphic_;
};
