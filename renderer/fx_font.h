#pragma once
// TFxFont binds a target canvas to one glyph mask and one blender and
// measures texts with the canvas's current font. TFxFontEx adds one effect
// and draws texts with it.

#include <cstdint>
#include <memory>
#include <string_view>

#include "blend.h"
#include "effect_settings.h"
#include "mask.h"
#include "platform/pixel_ops.h"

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

// ---------------------------------------------------------------------------
// TFxFontEx: draws a text with one effect (rotation, outline, spray, mirrors,
// shadow, blur, texture / gradient / noise fill, opacity).

class TGraphic;

class TFxFontEx : public TFxFont {
 public:
  // The TFxFont constructor, then Effect (with no change handler).
  explicit TFxFontEx(TCanvas* ACanvas = nullptr);
  // Frees Effect, then the TFxFont part.
  ~TFxFontEx() override;

  TFxEffect* Effect() const { return Effect_.get(); }

  // The area TextOut covers: the (rotated) text plus |OffsetX| x |OffsetY|
  // while the shadow is enabled.
  TSize TextExtent(std::u16string_view Text) override;
  // Draws Text with Effect; the covered area's top-left corner is (X, Y).
  // No canvas or an empty text: nothing happens. The canvas font and brush
  // style are given back on every exit.
  void TextOut(std::int32_t X, std::int32_t Y, std::u16string_view Text);

  // Offsets of the text and of the shadow from the output origin: (0, 0)
  // while the shadow is disabled.
  TPoint GetTextPoint() const;
  TPoint GetShadowPoint() const;

  // Make ForeBmp the mask's size and fill it (no canvas / switch off: nothing).
  void FillGradual();
  void FillNoise();
  void FillTexture();
  // Adds Random(Amount) - Amount div 2 to every colour byte of ForeBmp, clamped.
  void AddNoise(std::uint8_t Amount);
  // Covers Rect with copies of Graphic, row by row from Rect's top-left
  // corner; the last row and column are cut by the canvas. Nothing for a
  // null or empty graphic.
  static void DrawTiled(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic);

 private:
  std::unique_ptr<TFxEffect> Effect_;
};
