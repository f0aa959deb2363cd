#pragma once
// TFxFont binds a target canvas to one glyph mask and one blender and
// measures texts with the canvas's current font.

#include <cstdint>
#include <memory>
#include <string_view>

#include "blend.h"
#include "mask.h"

class TCanvas;

class TFxFont {
 public:
  // Canvas := ACanvas (may be null); creates Mask, then Blender.
  explicit TFxFont(TCanvas* ACanvas = nullptr);
  // Frees Mask, then Blender; the canvas is not touched.
  virtual ~TFxFont();
  TFxFont(const TFxFont&) = delete;
  TFxFont& operator=(const TFxFont&) = delete;

  // Target canvas, not owned, may be null and may change at any time.
  TCanvas* Canvas = nullptr;

  TFxMask* Mask() const { return Mask_.get(); }
  TFxBlend* Blender() const { return Blender_.get(); }

  // The mask's quality; a change takes effect at the next measuring or drawing.
  TFxQuality Quality() const { return Mask_->Quality(); }
  void SetQuality(TFxQuality Value) { Mask_->SetQuality(Value); }

  // Size of Text in target pixels (the mask's TextExtent); (0, 0) without canvas.
  virtual TSize TextExtent(std::u16string_view Text);
  // cx / cy of the virtual TextExtent.
  virtual std::int32_t TextHeight(std::u16string_view Text);
  virtual std::int32_t TextWidth(std::u16string_view Text);

 private:
  std::unique_ptr<TFxMask> Mask_;
  std::unique_ptr<TFxBlend> Blender_;
};
