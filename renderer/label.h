#pragma once
// TFxLabel: one UTF-16 caption with all effects, sized to the text, placed
// by its alignment and layout, over a background colour or picture. It
// renders into Bitmap at each change and paints by copying it.

#include <cstdint>
#include <memory>
#include <string>

#include "graphic_control.h"
#include "platform/random.h"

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

  // The presentation settings; setting assigns into them (a related settings
  // object gives what the classes share).
  TFxFontEffect* Effect() const { return effect_.get(); }
  void SetEffect(const TPersistent* Value) { effect_->Assign(Value); }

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
  // The file is written where a link points, keeps its permission bits, and
  // a target that is not a regular file is refused (file_write.h).
  void SaveToFile(const std::string& FileName) const;

  // Bitmap with the back colour turned into transparency: a 32-bit picture
  // (blue, green, red, alpha; colours not premultiplied) of Bitmap's size.
  // The last opaque rendering is made again, at the same size and place,
  // once over black and once over white, each time from the random state
  // that rendering started its text with (so noise and spray are the ones
  // Bitmap shows); as blending is affine in what lies beneath, the two give
  // each pixel's opacity and colour: full where the text covers fully, the
  // shadow partly in its own colour, soft edges partly in their true colour.
  // A background picture is drawn over the back colour in both and so keeps
  // its own opacity. The random generator is left as it was. Without an
  // opaque rendering so far the picture is 0 x 0.
  std::unique_ptr<TBitmap> TransparentPicture();

  // Number of renderings (DrawToBitmap and DrawTransparent) so far.
  std::int64_t RenderCount() const { return renderCount_; }
  // The random state the last opaque rendering started its text from (null
  // before the first): a picture of the label drawn from it shows the same
  // noise and spray.
  const TRandomState* TextRandomState() const { return rendered_ ? &textRandom_ : nullptr; }

 private:
  // Measure (W x H), auto-size, and the text position for that size.
  TPoint Layout(std::int32_t& W, std::int32_t& H);
  // Background in BackColor (or the background picture over it), then the
  // caption with its top-left corner at TextPos, onto Target at its size.
  void RenderOnto(TBitmap& Target, TColor BackColor, TPoint TextPos);

  std::unique_ptr<TFxFontEffect> effect_;
  std::unique_ptr<TBitmap> bitmap_;
  std::u16string caption_;
  std::int64_t renderCount_ = 0;
  // Where the last opaque rendering put the text and the random state its
  // text started from (for TransparentPicture).
  bool rendered_ = false;
  TPoint textPos_{};
  TRandomState textRandom_{};
};

// Where a W x H text lies in a CW x CH client with Border, as the label
// places its caption: X by Alignment (left Border, right CW - Border - W,
// centred (CW - W) div 2), Y by Layout (top Border, bottom CH - Border - H,
// centred (CH - H) div 2); centring ignores Border.
TPoint PlaceText(TAlignment Alignment, TTextLayout Layout, std::int64_t CW, std::int64_t CH, std::int64_t Border,
                 std::int64_t W, std::int64_t H);

// The main window's label as stored in its form: 133 x 161, own colour and
// font, caption "国", GB2312 "MS Sans Serif" at character height 133 in the
// window text colour, aqHigh, shadow blur 88 at offset (8, 1), stretched
// texture, white back colour. Set under csLoading / csReading, then Loaded.
void ApplyMainLabelSettings(TFxLabel& Label);
