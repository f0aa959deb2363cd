#pragma once
// TFxFont binds a target canvas to one glyph mask and one blender and
// measures texts with the canvas's current font. TFxFontEx adds one effect
// and draws texts with it.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "blend.h"
#include "effect_settings.h"
#include "mask.h"
#include "platform/pixel_ops.h"
#include "platform/random.h"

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

// Noise drawn one block row at a time. The Width x Height pixels of a mask
// fall into BlocksX x BlocksY blocks (column x into block x * BlocksX div
// Width, rows alike); each block row draws three numbers per block, left to
// right, as FillNoise and AddNoise draw them per pixel - so with one block
// per pixel it draws exactly their numbers, and with the blocks of the
// screen's mask at a larger size exactly the screen's numbers.
class TNoiseRows {
 public:
  // Starts over for noise Amount (0: no numbers at all).
  void Start(std::int32_t Amount, std::int32_t Width, std::int32_t Height, std::int32_t BlocksX, std::int32_t BlocksY);
  // The three noise values Random(Amount) - Amount div 2 of each block of
  // mask row Row, in drawing order (3 x BlocksX values). Rows are asked in
  // increasing order; block rows passed over are drawn and dropped.
  const std::int32_t* Row(std::int32_t Row);
  // The block of column x.
  std::int32_t BlockOf(std::int32_t x) const { return blockOf_[static_cast<std::size_t>(x)]; }
  // With a block per pixel: draws the rows before Row not drawn yet, counts
  // Row as drawn and returns true - the caller draws Row's 3 x Width
  // numbers itself, in order, as fast as it can. False with larger blocks.
  bool PerPixelRow(std::int32_t Row);
  std::int32_t Amount() const { return amount_; }
  // Draws the block rows not drawn yet.
  void Finish();

 private:
  void DrawBlockRow();
  std::int32_t amount_ = 0, width_ = 0, height_ = 0, blocksX_ = 1, blocksY_ = 1;
  std::int32_t drawn_ = 0;  // block rows drawn so far
  std::vector<std::int32_t> values_, blockOf_;
};

class TFxFontEx : public TFxFont {
 public:
  // The TFxFont constructor, then Effect (with no change handler).
  explicit TFxFontEx(TCanvas* ACanvas = nullptr);
  // Frees Effect, then the TFxFont part.
  ~TFxFontEx() override;

  TFxEffect* Effect() const { return Effect_.get(); }

  // Render scale k (above 0; 1 draws as on screen). Every length of the
  // effect is multiplied by it: the font's height and width, the shadow
  // offsets, the box of the shadow's and the text's blur (5 x 5 becomes the
  // odd size nearest 4.9 k), the outline's reach, the spray distance, the
  // noise and spray grain (one value per block of the screen's mask, a
  // block being about k x k pixels) and the texture picture, magnified
  // smoothly. At 1 every pixel is as it was without a scale.
  double Scale() const { return scale_; }
  void SetScale(double Value);

  // The area TextOut covers: the (rotated) text plus |OffsetX| x |OffsetY|
  // while the shadow is enabled.
  TSize TextExtent(std::u16string_view Text) override;
  // Draws Text with Effect; the covered area's top-left corner is (X, Y).
  // No canvas or an empty text: nothing happens. The canvas font and brush
  // style are given back on every exit. PrepareText, ComposeText(X, Y),
  // FinishText.
  void TextOut(std::int32_t X, std::int32_t Y, std::u16string_view Text);

  // TextOut in steps, for a picture composed in bands. PrepareText draws
  // the masks of Text (the text's and the shadow's, filtered and blurred;
  // the spray's random numbers are drawn here). ComposeText blends them
  // onto Canvas with (X, Y) as TextOut's origin - the part that falls on
  // the canvas's bitmap only - and fills only the rows of the foreground
  // that show; it can run band after band from the top, each band a canvas
  // over the next rows with the origin moved up, and then the noise of the
  // whole picture is the noise of one TextOut. FinishText draws the noise of
  // the rows no band showed and lets the masks of the text go. Without a
  // canvas or with an empty text each does nothing.
  void PrepareText(std::u16string_view Text);
  void ComposeText(std::int32_t X, std::int32_t Y);
  void FinishText();

  // Where the composition stands (random generator and noise rows): a band
  // composed after RewindCompose(mark) draws the numbers it drew after
  // the mark was taken (the transparent picture composes each band twice).
  struct TComposeMark {
    TRandomState Random{};
    TNoiseRows Noise;
  };
  TComposeMark ComposeMark() const;
  void RewindCompose(const TComposeMark& Mark);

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
  // The scaled shadow offsets.
  TPoint ShadowOffset() const;
  // The size of the text's mask: the mask's own TextExtent (rotated) at
  // scale 1, k times that size at another scale.
  TSize MaskExtent(std::u16string_view Text);
  // ForeBmp := mask rows First .. Last - 1 of each fill (Last > First or an
  // empty ForeBmp of the mask's width).
  void FillGradualRows(std::int32_t First, std::int32_t Last);
  void FillNoiseRows(std::int32_t First, std::int32_t Last, TNoiseRows& Noise);
  void FillTextureRows(std::int32_t First, std::int32_t Last);
  void AddNoiseRows(std::int32_t First, TNoiseRows& Noise);

  std::unique_ptr<TFxEffect> Effect_;
  double scale_ = 1;
  // Between PrepareText and FinishText: the shadow's mask (null without a
  // shadow) and the noise of the composition.
  bool prepared_ = false;
  TSize screenMask_{0, 0};  // the mask's size at scale 1
  std::unique_ptr<TFxMask> shadowMask_;
  TNoiseRows noise_;
};
