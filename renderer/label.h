#pragma once
// TFxLabel: one UTF-16 caption with all effects, sized to the text, placed
// by its alignment and layout, over a background colour or picture. It
// renders into Bitmap at each change and paints by copying it.

#include <cstdint>
#include <memory>
#include <string>

#include "graphic_control.h"

class TFxLabel : public TFxGraphicControl {
 public:
  // Bitmap (24-bit), Effect (bound to this label), size 46 x 12.
  explicit TFxLabel(TControlHost* Host = nullptr);
  ~TFxLabel() override;
  const char* ClassName() const override { return "TFxLabel"; }

  const std::u16string& Caption() const { return caption_; }
  // Stores Value, raises OnCaptionChange and renders, also when it equals
  // the old caption.
  void SetCaption(std::u16string Value);
  // Raised by every SetCaption (the program's, a script's), before rendering.
  TNotifyEvent OnCaptionChange;

  TFxFontEffect* Effect() const { return effect_.get(); }
  void SetEffect(const TFxFontEffect* Value) { effect_->Assign(Value); }

  // Opaque: renders Bitmap; then invalidates.
  void Redraw() override;
  // Transparent: renders on the control canvas; opaque: copies Bitmap there.
  void PaintCanvas() override;
  // The opaque rendering into Bitmap (measure, auto-size, position,
  // background, text).
  void DrawToBitmap();
  // The transparent rendering straight onto the control canvas.
  void DrawTransparent();

  // The off-screen picture itself (owned by the label).
  TBitmap& Bitmap() const { return *bitmap_; }
  // Writes Bitmap as a 24-bit BMP file; a 0 x 0 picture gives an empty file.
  void SaveToFile(const std::string& FileName) const;

  // Number of renderings (DrawToBitmap and DrawTransparent) so far.
  std::int64_t RenderCount() const { return renderCount_; }

 private:
  // Measure (W x H), auto-size, and the text position for that size.
  TPoint Layout(std::int32_t& W, std::int32_t& H);

  std::unique_ptr<TFxFontEffect> effect_;
  std::unique_ptr<TBitmap> bitmap_;
  std::u16string caption_;
  std::int64_t renderCount_ = 0;
};

// The main window's label as stored in its form: 133 x 161, own colour and
// font, caption "国", GB2312 "MS Sans Serif" at character height 133 in the
// window text colour, aqHigh, shadow blur 88 at offset (8, 1), stretched
// texture, white back colour. Set under csLoading / csReading, then Loaded.
void ApplyMainLabelSettings(TFxLabel& Label);
