// The label's picture rendered at a scale, in horizontal bands.

#include "label_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "fx_font.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/pixel_ops.h"
#include "platform/random.h"
#include "platform/smooth_draw.h"

namespace {

// Share of the progress that drawing and filtering the masks takes.
constexpr double kPrepareShare = 0.4;

// An engine with the label's effect, quality and font, measuring and drawing
// on Canvas at Scale.
struct TPictureEngine {
  TPictureEngine(const TFxLabel& Label, double Scale) {
    engine.Effect()->Assign(Label.TextEngine()->Effect());
    engine.SetQuality(Label.TextEngine()->Quality());
    engine.SetScale(Scale);
    Use(measure, Label);
  }
  // Draws on Target's canvas from now on, with the label's font.
  void Use(TBitmap& Target, const TFxLabel& Label) {
    engine.Canvas = &Target.Canvas();
    engine.Canvas->Font.Assign(&Label.Font());
  }
  TFxFontEx engine;
  TBitmap measure{1, 1, pf24bit};
};

std::int32_t ScaledSide(std::int32_t side, double k) {
  if (side <= 0) return 0;
  return SaturateInt32(std::max<std::int64_t>(1, RoundHalfEven(side * k)));
}

// Size of the label's text area at scale 1 (W x H) and its size from there.
TSize BaseSize(const TFxLabel& Label, TSize Text) {
  const std::int64_t border2 = 2 * static_cast<std::int64_t>(Label.Border());
  std::int64_t cw = Label.ClientWidth(), ch = Label.ClientHeight();
  if (Label.AutoSize()) {
    const TAlign align = Label.Align();
    if (align == alNone || align == alLeft || align == alRight) cw = std::min<std::int64_t>(Text.cx + border2, MaxControlExtent);
    if (align == alNone || align == alTop || align == alBottom) ch = std::min<std::int64_t>(Text.cy + border2, MaxControlExtent);
  }
  return TSize{SaturateInt32(cw), SaturateInt32(ch)};
}

TSize MeasureText(TFxFontEx& Engine, const TFxLabel& Label) {
  return TSize{Engine.TextWidth(Label.Caption()), Engine.TextHeight(Label.Caption())};
}

// The background of the rows Top .. Top + band height - 1 of a W x H
// picture: the brush colour, then the label's picture by its mode, placed
// as on the whole picture (at scale k, magnified smoothly; Base is the
// picture's size at scale 1).
void DrawBackGroundBand(TBitmap& Band, const TFxLabel& Label, std::int32_t W, std::int32_t H, std::int32_t Top,
                        double k, TSize Base) {
  TCanvas& canvas = Band.Canvas();
  canvas.FillRect(Rect(0, 0, Band.Width(), Band.Height()));
  const TFxFontEffect& effect = *Label.Effect();
  if (effect.IsBackGroundEmpty()) return;
  const TGraphic* graphic = effect.BackGround()->Graphic();
  if (!graphic || graphic->Empty()) return;
  const std::int64_t GW = graphic->Width(), GH = graphic->Height();
  const std::int32_t top = -Top;
  if (k == 1) {
    switch (effect.BackGroundMode()) {
      case bmTiled:
        TFxGraphicControl::DrawTiled(canvas, Rect(0, top, W, H + top), graphic);
        break;
      case bmStretched:
        StretchDrawGraphic(canvas, Rect(0, top, W, H + top), *graphic, canvas.Brush.Color);
        break;
      case bmCenter:
        canvas.Draw(SaturateInt32((W - GW) / 2), SaturateInt32((H - GH) / 2 + top), *graphic);
        break;
      case bmNormal:
        canvas.Draw(0, top, *graphic);
        break;
      default:
        break;
    }
    return;
  }
  switch (effect.BackGroundMode()) {
    case bmTiled:
      DrawSmooth(Band, *graphic, TSmoothPlacement{0, double(top), k, k, true});
      break;
    case bmStretched:
      // An icon lies on the back colour.
      DrawSmoothStretched(Band, *graphic, canvas.Brush.Color, double(top), double(W) / GW, double(H) / GH);
      break;
    case bmCenter:
      // k times the place on the picture at scale 1, which is rounded there.
      DrawSmooth(Band, *graphic,
                 TSmoothPlacement{static_cast<double>((Base.cx - GW) / 2) * k, static_cast<double>((Base.cy - GH) / 2) * k + top,
                                  k, k, false});
      break;
    case bmNormal:
      DrawSmooth(Band, *graphic, TSmoothPlacement{0, double(top), k, k, false});
      break;
    default:
      break;
  }
}

// Puts the random generator back when the rendering ends, however it ends.
class TRandomRestore {
 public:
  TRandomRestore() : state_(RandomState()) {}
  ~TRandomRestore() { SetRandomState(state_); }
  TRandomRestore(const TRandomRestore&) = delete;
  TRandomRestore& operator=(const TRandomRestore&) = delete;

 private:
  TRandomState state_;
};

}  // namespace

TSize LabelBaseSize(const TFxLabel& Label) {
  TPictureEngine measuring(Label, 1);
  return BaseSize(Label, MeasureText(measuring.engine, Label));
}

TSize ScaledPictureSize(TSize Base, double Scale) { return TSize{ScaledSide(Base.cx, Scale), ScaledSide(Base.cy, Scale)}; }

TSize LabelPictureSize(const TFxLabel& Label, double Scale) { return ScaledPictureSize(LabelBaseSize(Label), Scale); }

std::unique_ptr<TBitmap> RenderLabelPicture(const TFxLabel& Label, const TLabelPictureOptions& Options) {
  const double k = Options.Scale > 0 && std::isfinite(Options.Scale) ? Options.Scale : 1;
  auto picture = std::make_unique<TBitmap>(Options.Transparent ? pf32bit : pf24bit);
  TPictureEngine p(Label, 1);
  const TSize text = MeasureText(p.engine, Label);
  const TSize base = BaseSize(Label, text);
  const TSize size = ScaledPictureSize(base, k);
  const std::int32_t W = size.cx, H = size.cy;
  if (std::int64_t{W} * H > MaxPicturePixels)
    throw Exception("A picture of " + std::to_string(W) + " x " + std::to_string(H) + " pixels is too large to render");
  if (W <= 0 || H <= 0) return picture;

  // The text where the label places it at scale 1, times the scale (the
  // place is rounded at 1, so that the picture is that one enlarged).
  const TPoint at1 = PlaceText(Label.Effect()->Alignment(), Label.Effect()->Layout(), base.cx, base.cy, Label.Border(),
                               text.cx, text.cy);
  const TPoint at{SaturateInt32(RoundHalfEven(at1.X * k)), SaturateInt32(RoundHalfEven(at1.Y * k))};
  p.engine.SetScale(k);

  picture->SetSize(W, H);
  const std::int32_t bandRows =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(Options.BandBytes / (std::int64_t{W} * 3), 1, H));
  TBitmap band(pf24bit), overWhite(pf24bit);
  // Composes the rows Top.. of the picture onto Target over BackColor.
  auto composeBand = [&](TBitmap& Target, TColor BackColor, std::int32_t Top) {
    p.Use(Target, Label);
    TCanvas& canvas = Target.Canvas();
    canvas.Brush = TBrush{BackColor, bsSolid};
    DrawBackGroundBand(Target, Label, W, H, Top, k, base);
    canvas.Brush.Style = bsClear;
    p.engine.ComposeText(at.X, SaturateInt32(std::int64_t{at.Y} - Top));
  };

  TRandomRestore restore;
  if (const TRandomState* start = Label.TextRandomState()) SetRandomState(*start);
  TRenderProgressScope progress(Options.Progress);
  {
    TRenderPhase phase(0, kPrepareShare);
    band.SetSize(W, 1);
    p.Use(band, Label);
    p.engine.PrepareText(Label.Caption());
  }
  for (std::int32_t top = 0; top < H; top += bandRows) {
    const std::int32_t rows = std::min(bandRows, H - top);
    band.SetSize(W, rows);
    if (!Options.Transparent) {
      composeBand(band, Label.Color(), top);
      for (std::int32_t y = 0; y < rows; ++y)
        std::memcpy(picture->ScanLine(top + y), band.ScanLine(y), static_cast<std::size_t>(W) * 3);
    } else {
      // Over black and over white from the same random numbers; opacity and
      // colour follow from the two.
      overWhite.SetSize(W, rows);
      const TFxFontEx::TComposeMark mark = p.engine.ComposeMark();
      composeBand(band, clBlack, top);
      p.engine.RewindCompose(mark);
      composeBand(overWhite, clWhite, top);
      for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint8_t* kRow = band.ScanLine(y);
        const std::uint8_t* wRow = overWhite.ScanLine(y);
        std::uint8_t* dst = picture->ScanLine(top + y);
        for (std::int32_t x = 0; x < W; ++x, kRow += 3, wRow += 3, dst += 4) UnmixOverBlackAndWhite(kRow, wRow, dst);
      }
    }
    progress.Report(kPrepareShare + (1 - kPrepareShare) * (top + rows) / H);
  }
  p.engine.FinishText();
  return picture;
}
