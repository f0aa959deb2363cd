// TFxLabel: the opaque and transparent renderings, the picture and its BMP
// file, the label's published properties and the main window's stored label.

#include "label.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bmp_io.h"
#include "platform/pixel_ops.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace {

// Raises an Exception when a W x H area is too large to render.
void CheckRenderArea(std::int64_t W, std::int64_t H, const char* what) {
  // Sides of 0 or less pass. Otherwise the product is checked in 64 bits: 4096 x 4096 = 2^24
  // passes, while 4097 x 4096 throws.
  if (W > 0 && H > 0 && W * H > MaxRenderPixels)
    throw Exception(std::string(what) + " of " + std::to_string(W) + " x " + std::to_string(H) +
                    " pixels is too large to render");
}

}  // namespace

TFxLabel::TFxLabel(TControlHost* Host) : TFxGraphicControl(Host) {
  bitmap_ = std::make_unique<TBitmap>(pf24bit);
  effect_ = std::make_unique<TFxFontEffect>(this, [this](TNotifyClass* Sender) { EffectChanged(Sender); });
  // Each of these calls goes through SetBounds. The control is not Ready yet, so no render happens
  // here.
  SetWidth(46);
  SetHeight(12);
}

TFxLabel::~TFxLabel() {
  // csDestroying is set before effect_ is released, so notices raised while it is torn down are
  // dropped by ControlChanged.
  IncludeState(csDestroying);
  effect_.reset();
  bitmap_.reset();
}

void TFxLabel::SetCaption(std::u16string Value) {
  caption_ = std::move(Value);
  // OnCaptionChange runs before ControlChanged, so a handler sees the new caption before any
  // render of it.
  if (OnCaptionChange) OnCaptionChange(this);
  ControlChanged();
}

void TFxLabel::Redraw() {
  // Opaque labels render when the request is made and Paint only copies the result. Transparent
  // labels skip this step and render at paint time in PaintCanvas.
  if (!effect_->Transparent()) DrawToBitmap();
  TFxGraphicControl::Redraw();
}

void TFxLabel::PaintCanvas() {
  if (effect_->Transparent())
    DrawTransparent();
  else
    Canvas().BitBlt(0, 0, Width(), Height(), bitmap_->Canvas(), 0, 0);
}

TPoint TFxLabel::Layout(std::int32_t& W, std::int32_t& H) {
  TFxFontEx& engine = *TextEngine();
  // The text is measured with the engine on whatever canvas the caller set just before, either
  // Bitmap's or the control's.
  H = engine.TextHeight(caption_);
  W = engine.TextWidth(caption_);
  // A text that is too large throws before any auto-size change is made.
  CheckRenderArea(W, H, "A text");

  // A real size change runs Resize, which renders completely from in here;
  // afterwards the size is final and this rendering goes on with it.
  const std::int64_t border2 = 2 * static_cast<std::int64_t>(Border());
  if (AutoSize()) {
    const TAlign align = Align();
    // Only the free axes are auto-sized. alNone sizes both axes, alLeft and alRight only the
    // width, alTop and alBottom only the height, and alClient and alCustom neither. For example, a
    // 40 x 12 text with Border 2 gives 44 x 16.
    if (align == alNone || align == alLeft || align == alRight)
      SetClientWidth(SaturateInt32(std::min<std::int64_t>(W + border2, MaxControlExtent)));
    if (align == alNone || align == alTop || align == alBottom)
      SetClientHeight(SaturateInt32(std::min<std::int64_t>(H + border2, MaxControlExtent)));
  }
  // The position is computed from the client size after auto-sizing.
  return PlaceText(effect_->Alignment(), effect_->Layout(), ClientWidth(), ClientHeight(), Border(), W, H);
}

void TFxLabel::DrawToBitmap() {
  // Nested renderings started from Resize inside Layout are counted too.
  ++renderCount_;
  TFxFontEx& engine = *TextEngine();
  TCanvas& canvas = bitmap_->Canvas();
  // The engine's canvas is pointed here on each rendering, because DrawTransparent and
  // TransparentPicture point it at other canvases.
  engine.Canvas = &canvas;
  canvas.Font.Assign(&Font());

  std::int32_t W = 0, H = 0;
  const TPoint pos = Layout(W, H);
  // The final client size is checked, whether auto-size set it or SetBounds left it.
  CheckRenderArea(ClientWidth(), ClientHeight(), "A picture");

  // Bitmap must have the client size before RenderOnto, which fills Target at its own size.
  bitmap_->SetHeight(ClientHeight());
  bitmap_->SetWidth(ClientWidth());
  rendered_ = true;
  textPos_ = pos;
  // The random state is stored just before RenderOnto, so TransparentPicture can replay the same
  // noise and spray.
  textRandom_ = RandomState();
  RenderOnto(*bitmap_, Color(), pos);
}

void TFxLabel::RenderOnto(TBitmap& Target, TColor BackColor, TPoint TextPos) {
  TFxFontEx& engine = *TextEngine();
  TCanvas& canvas = Target.Canvas();
  engine.Canvas = &canvas;
  canvas.Font.Assign(&Font());
  // DrawBackGround also fills with the brush colour before its picture, so BackColor lies under
  // the background picture as well.
  canvas.Brush.Color = BackColor;
  canvas.Brush.Style = bsSolid;
  const TRect client = Rect(0, 0, Target.Width(), Target.Height());
  if (effect_->IsBackGroundEmpty())
    canvas.FillRect(client);
  else
    DrawBackGround(canvas, client, effect_->BackGroundMode(), effect_->BackGround()->Graphic());
  // A clear brush draws the text without an opaque box behind it.
  canvas.Brush.Style = bsClear;
  engine.TextOut(TextPos.X, TextPos.Y, caption_);
}

void TFxLabel::DrawTransparent() {
  // Nothing is stored here for TransparentPicture, and no area check is made. The text is drawn
  // over whatever the control canvas already holds.
  ++renderCount_;
  TFxFontEx& engine = *TextEngine();
  TCanvas& canvas = Canvas();
  engine.Canvas = &canvas;
  canvas.Font.Assign(&Font());
  std::int32_t W = 0, H = 0;
  const TPoint pos = Layout(W, H);
  canvas.Brush.Style = bsClear;
  engine.TextOut(pos.X, pos.Y, caption_);
}

TPoint PlaceText(TAlignment Alignment, TTextLayout Layout, std::int64_t CW, std::int64_t CH, std::int64_t Border,
                 std::int64_t W, std::int64_t H) {
  // For example, with CW 100, W 40 and Border 5: left gives 5, right gives 55 and centre gives 30.
  // The sums are made in 64 bits and then saturated to int32.
  std::int64_t x = Border, y = Border;
  if (Alignment == taRightJustify) x = CW - Border - W;
  if (Alignment == taCenter) x = (CW - W) / 2;
  if (Layout == tlBottom) y = CH - Border - H;
  if (Layout == tlCenter) y = (CH - H) / 2;
  return TPoint{SaturateInt32(x), SaturateInt32(y)};
}

void TFxLabel::SaveToFile(const std::string& FileName) const { SaveBmp24File(*bitmap_, FileName); }

std::unique_ptr<TBitmap> TFxLabel::TransparentPicture() {
  auto picture = std::make_unique<TBitmap>(pf32bit);
  // With no opaque rendering yet, or an empty Bitmap, the result is a 0 x 0 32-bit picture.
  if (!rendered_ || bitmap_->Empty()) return picture;
  const std::int32_t width = bitmap_->Width(), height = bitmap_->Height();
  TBitmap overBlack(width, height, pf24bit), overWhite(width, height, pf24bit);
  // resume is kept so the generator goes on as if these two replays had never run.
  const TRandomState resume = RandomState();
  try {
    SetRandomState(textRandom_);
    RenderOnto(overBlack, clBlack, textPos_);
    SetRandomState(textRandom_);
    RenderOnto(overWhite, clWhite, textPos_);
  } catch (...) {
    SetRandomState(resume);
    TextEngine()->Canvas = &bitmap_->Canvas();
    throw;
  }
  SetRandomState(resume);
  // The same repointing is needed on success, since the two local bitmaps go out of scope when
  // this method returns.
  TextEngine()->Canvas = &bitmap_->Canvas();

  picture->SetSize(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* kRow = overBlack.ScanLine(y);
    const std::uint8_t* wRow = overWhite.ScanLine(y);
    std::uint8_t* dstRow = picture->ScanLine(y);
    // Each step moves 3 bytes in each 24-bit source row and 4 bytes in the 32-bit destination row.
    for (std::int32_t x = 0; x < width; ++x, kRow += 3, wRow += 3, dstRow += 4) UnmixOverBlackAndWhite(kRow, wRow, dstRow);
  }
  return picture;
}

// --- Published properties -------------------------------------------------------

namespace {

// These adapters convert between the UTF-16 caption and the UTF-8 text the property system reads
// and writes.
std::string CaptionText(const TFxLabel& Label) { return Utf16ToUtf8(Label.Caption()); }
void SetCaptionText(TFxLabel& Label, const std::string& Text) { Label.SetCaption(Utf8ToUtf16(Text)); }
TFont* LabelFont(TFxLabel& Label) { return &Label.Font(); }
void SetLabelFont(TFxLabel& Label, const TFont* Value) { Label.SetFont(Value); }

const bool registered = RegisterProperties<TFxLabel, TFxGraphicControl>({
    BooleanProperty<TFxLabel>("AutoSize", &TFxLabel::AutoSize, &TFxLabel::SetAutoSize),
    IntegerProperty<TFxLabel>("Border", &TFxLabel::Border, &TFxLabel::SetBorder),
    TextProperty<TFxLabel>("Caption", CaptionText, SetCaptionText),
    ObjectProperty<TFxLabel, TFont>("Font", LabelFont, SetLabelFont),
    IntegerProperty<TFxLabel>("Width", &TFxLabel::Width, &TFxLabel::SetWidth),
    IntegerProperty<TFxLabel>("Height", &TFxLabel::Height, &TFxLabel::SetHeight),
    ObjectProperty<TFxLabel, TFxFontEffect>("Effect", &TFxLabel::Effect, &TFxLabel::SetEffect),
});

}  // namespace

// --- The main window's label ------------------------------------------------------

void ApplyMainLabelSettings(TFxLabel& Label) {
  // While these flags are set, each setter's render request is dropped. Loaded then clears them
  // and renders once.
  Label.IncludeState(csLoading | csReading);
  Label.SetBounds(133, 161);
  Label.ParentEffect()->SetParentColor(false);
  Label.ParentEffect()->SetParentFont(false);
  Label.SetCaption(u"\u56FD");
  TFont& font = Label.Font();
  font.SetCharset(GB2312_CHARSET);
  font.SetColor(clWindowText);
  font.SetHeight(-133);
  font.SetName("MS Sans Serif");
  TFxFontEffect& effect = *Label.Effect();
  // Effect setters reach ControlChanged through Changed and EffectChanged, so they too are dropped
  // until Loaded.
  effect.SetQuality(aqHigh);
  TFxEffect& fx = *effect.FontEffect();
  fx.Shadow()->SetBlur(88);
  fx.Shadow()->SetOffsetX(8);
  fx.Shadow()->SetOffsetY(1);
  fx.Texture()->SetMode(tmStretched);
  // This sets the control's Color, which sends CM_COLORCHANGED; that request is also blocked for
  // now.
  effect.SetBackColor(clWhite);
  Label.Loaded();
}
