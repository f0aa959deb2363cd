// TFxGraphicControl: re-render requests, paint dispatch, size and the
// background drawing shared by the effect controls.

#include "graphic_control.h"

#include <algorithm>

#include "blend.h"
#include "platform/pixel_ops.h"
#include "platform/properties.h"
#include "platform/scoped_flag.h"

namespace {

// v limited to 0..MaxControlExtent.
inline std::int32_t ClampExtent(std::int64_t v) {
  // Widening to 64 bits before clamping keeps every int32 input in range: -5 becomes 0 and 40000
  // becomes 32767.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, MaxControlExtent));
}

}  // namespace

TFxGraphicControl::TFxGraphicControl(TControlHost* Host) {
  // The private host lives in ownHost_, the first member, so it is destroyed after textEngine_,
  // which keeps using the host canvas.
  if (!Host) {
    ownHost_ = std::make_unique<TPlainControlHost>();
    Host = ownHost_.get();
  }
  host_ = Host;
  drag_ = std::make_unique<TDrag>(this);
  parentEffect_ = std::make_unique<TParentEffect>(this);
  // host_ must already be set here because the engine is built on the host canvas.
  textEngine_ = std::make_unique<TFxFontEx>(&host_->Canvas());
  // Edits to the engine's effect go through ControlChanged, so they render only once the control
  // is Ready and no state flag blocks it.
  textEngine_->Effect()->OnChanged = [this](TNotifyClass* Sender) { EffectChanged(Sender); };
  font_.OnChange = [this] { Perform(CM_FONTCHANGED); };
  // SetAutoSize calls ControlChanged, but ready_ is still false at this point, so nothing is
  // rendered during construction.
  SetAutoSize(true);
  border_ = 0;
  ready_ = false;
  painting_ = false;
  lastHeight_ = 0;
  lastWidth_ = 0;
}

TFxGraphicControl::~TFxGraphicControl() {
  // csDestroying is set first, so any change notice raised while members are torn down is dropped
  // by Blocked; clearing font_.OnChange keeps font changes from reaching a half-destroyed control.
  IncludeState(csDestroying);
  font_.OnChange = nullptr;
  textEngine_.reset();
  drag_.reset();
  parentEffect_.reset();
}

bool TFxGraphicControl::Blocked() const {
  return (state_ & (csLoading | csReading | csWriting | csDestroying | csUpdating)) != 0;
}

void TFxGraphicControl::ControlChanged() {
  // Requests made before the first Loaded or Paint are dropped. The first of those two calls Reset
  // to catch up.
  if (!ready_ || Blocked()) return;
  Redraw();
}

void TFxGraphicControl::EffectChanged(TNotifyClass* /*Sender*/) { ControlChanged(); }

void TFxGraphicControl::Reset() { ControlChanged(); }

void TFxGraphicControl::Redraw() { host_->Invalidate(); }

void TFxGraphicControl::Loaded() {
  // Only the loading and reading flags are cleared, so a writing or updating flag still stops this
  // Reset from rendering.
  ExcludeState(csLoading | csReading);
  ready_ = true;
  Reset();
}

void TFxGraphicControl::Paint() {
  if (Blocked()) return;
  // ready_ is set before Reset, because ControlChanged would drop a request from a control that is
  // not Ready. This is how a control that was never Loaded renders on its first unblocked paint.
  if (!ready_) {
    ready_ = true;
    Reset();
  }
  // painting_ stops PaintCanvas from being entered again if painting sets off another Paint.
  if (visible_ && !painting_) {
    TScopedFlag painting(painting_);
    PaintCanvas();
  }
}

void TFxGraphicControl::Resize() {
  // The size is compared with the last one seen, so a repeated Resize at the same size does not
  // render again. OnResize is raised either way.
  if (height_ != lastHeight_ || width_ != lastWidth_) {
    lastHeight_ = height_;
    lastWidth_ = width_;
    ControlChanged();
  }
  if (OnResize) OnResize(this);
}

void TFxGraphicControl::WndProc(TControlMessage Message) {
  switch (Message) {
    // Font, colour and text changes all lead to the same re-render request. Messages not listed
    // here are ignored.
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
      ControlChanged();
      break;
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      break;
  }
}

void TFxGraphicControl::SetBounds(std::int32_t AWidth, std::int32_t AHeight) {
  // Both sides are clamped before the comparison, so SetBounds(-3, 50000) stores 0 x 32767, and a
  // clamped size equal to the current one returns early. The host hears about the change before
  // Resize, so TPlainControlHost's Surface already has the new size when Resize renders.
  const std::int32_t w = ClampExtent(AWidth), h = ClampExtent(AHeight);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  host_->SizeChanged(w, h);
  Resize();
}

void TFxGraphicControl::SetAutoSize(bool Value) {
  // There is no equality check, so setting the same value still asks for a render.
  autoSize_ = Value;
  ControlChanged();
}

void TFxGraphicControl::SetBorder(std::int32_t Value) {
  // Negative values become 0 first, so SetBorder(-4) on a border of 0 does nothing.
  Value = std::max(Value, 0);
  if (Value == border_) return;
  border_ = Value;
  ControlChanged();
}

void TFxGraphicControl::SetVisible(bool Value) {
  // A visibility change invalidates directly, bypassing ControlChanged, so it happens even when
  // the control is not Ready or is blocked.
  if (Value == visible_) return;
  visible_ = Value;
  host_->Invalidate();
}

void TFxGraphicControl::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  // Colour goes through WndProc, so a colour change renders exactly like a font change.
  Perform(CM_COLORCHANGED);
}

void TFxGraphicControl::DrawTiled(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic) {
  TFxFontEx::DrawTiled(Canvas, Rect, Graphic);
}

void TFxGraphicControl::DrawBackGround(TCanvas& Canvas, const TRect& Rect, TBackGroundMode Mode,
                                       const TGraphic* Graphic) {
  // The fill uses the canvas's current brush colour. The style is forced to solid only for the
  // fill and then restored, so the caller's brush style is unchanged.
  const TBrushStyle style = Canvas.Brush.Style;
  Canvas.Brush.Style = bsSolid;
  Canvas.FillRect(Rect);
  Canvas.Brush.Style = style;
  if (!Graphic || Graphic->Empty()) return;
  // The sizes are kept as 64-bit values so that the centring sums below cannot overflow int32.
  const std::int64_t GW = Graphic->Width(), GH = Graphic->Height();
  switch (Mode) {
    case bmTiled:
      DrawTiled(Canvas, Rect, Graphic);
      break;
    case bmStretched:
      StretchDrawGraphic(Canvas, Rect, *Graphic, Canvas.Brush.Color);
      break;
    case bmCenter:
      // For example, a Rect from 0 to 100 and a graphic 40 wide give x = (0 + 100 - 40) / 2 = 30.
      // A graphic wider than Rect gives a negative offset.
      Canvas.Draw(SaturateInt32((std::int64_t{Rect.Left} + Rect.Right - GW) / 2),
                  SaturateInt32((std::int64_t{Rect.Top} + Rect.Bottom - GH) / 2), *Graphic);
      break;
    case bmNormal:
      Canvas.Draw(Rect.Left, Rect.Top, *Graphic);
      break;
    default:
      // A mode outside the enumeration leaves the plain fill.
      break;
  }
}

// --- Published properties -------------------------------------------------------

namespace {

// Registration runs during static initialisation, as the initialiser of this namespace-scope bool.
const bool registered = RegisterProperties<TFxGraphicControl>({
    ObjectProperty<TFxGraphicControl, TDrag>("Drag", &TFxGraphicControl::Drag, &TFxGraphicControl::SetDrag),
    ObjectProperty<TFxGraphicControl, TParentEffect>("ParentEffect", &TFxGraphicControl::ParentEffect,
                                                     &TFxGraphicControl::SetParentEffect),
    EnumProperty<TFxGraphicControl>("Align", AlignNames, &TFxGraphicControl::Align, &TFxGraphicControl::SetAlign),
    BooleanProperty<TFxGraphicControl>("Enabled", &TFxGraphicControl::Enabled, &TFxGraphicControl::SetEnabled),
    BooleanProperty<TFxGraphicControl>("ShowHint", &TFxGraphicControl::ShowHint, &TFxGraphicControl::SetShowHint),
    TextProperty<TFxGraphicControl>("Hint", &TFxGraphicControl::Hint, &TFxGraphicControl::SetHint),
    BooleanProperty<TFxGraphicControl>("Visible", &TFxGraphicControl::Visible, &TFxGraphicControl::SetVisible),
});

}  // namespace
