#pragma once
// TFxGraphicControl: the base of windowless controls that show text with
// effects. It owns a TFxFontEx, decides when the content is rendered again
// (ControlChanged) and keeps the plain control state (size, alignment,
// colour, font, flags). What a real window system provides - invalidation
// and the canvas the control paints on - comes through TControlHost, so the
// control runs the same without a window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/font.h"
#include "fx_font.h"
#include "label_params.h"

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
inline constexpr const char* AlignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};

// Component states in which requests and paints are ignored.
enum TComponentStateFlag : std::uint8_t {
  csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csUpdating = 16
};
using TComponentState = std::uint8_t;

// The platform notifications WndProc reacts to.
enum TControlMessage : std::uint8_t { CM_FONTCHANGED, CM_COLORCHANGED, CM_TEXTCHANGED, CM_MOUSEENTER, CM_MOUSELEAVE };

// Largest width or height a control takes; larger sizes are cut to it.
constexpr std::int32_t MaxControlExtent = 32767;
// Largest area, in pixels, of a picture or text the label renders; beyond it
// a rendering fails with an Exception instead of exhausting memory.
constexpr std::int64_t MaxRenderPixels = std::int64_t{1} << 24;

class TFxGraphicControl;

// What the window system gives a control.
class TControlHost {
 public:
  virtual ~TControlHost() = default;
  // Asks for a repaint of the control's area (Paint comes later, or never).
  virtual void Invalidate() = 0;
  // The canvas the control paints on, its origin at the control's top-left.
  virtual TCanvas& Canvas() = 0;
  // The control's size became Width x Height (before Resize runs).
  virtual void SizeChanged(std::int32_t /*Width*/, std::int32_t /*Height*/) {}
};

// A host without a window: the control paints onto Surface, which follows
// the control's size; Invalidations counts repaint requests.
class TPlainControlHost : public TControlHost {
 public:
  TPlainControlHost() : Surface(pf24bit) {}
  void Invalidate() override { ++Invalidations; }
  TCanvas& Canvas() override { return Surface.Canvas(); }
  void SizeChanged(std::int32_t Width, std::int32_t Height) override { Surface.SetSize(Width, Height); }

  TBitmap Surface;
  std::int64_t Invalidations = 0;
};

using TNotifyEvent = std::function<void(TFxGraphicControl* Sender)>;

class TFxGraphicControl : public TPersistent {
 public:
  // Host may be null: the control then makes its own TPlainControlHost.
  // Creates Drag, ParentEffect and TextEngine (on the host canvas, with
  // EffectChanged as the effect's handler), AutoSize True, Border 0, not Ready.
  explicit TFxGraphicControl(TControlHost* Host = nullptr);
  ~TFxGraphicControl() override;
  TFxGraphicControl(const TFxGraphicControl&) = delete;
  TFxGraphicControl& operator=(const TFxGraphicControl&) = delete;
  const char* ClassName() const override { return "TFxGraphicControl"; }

  TControlHost& Host() const { return *host_; }
  TCanvas& Canvas() const { return host_->Canvas(); }
  TFxFontEx* TextEngine() const { return textEngine_.get(); }

  // The re-render request: ignored until Ready and while loading, reading,
  // writing, destroying or updating; otherwise Redraw.
  void ControlChanged();
  // The refresh handler of the settings objects: ControlChanged.
  void EffectChanged(TNotifyClass* Sender);
  virtual void PaintCanvas() {}
  // ControlChanged.
  virtual void Reset();
  // Asks the host to repaint.
  virtual void Redraw();
  // End of loading from a form: clears csLoading / csReading, Ready, Reset.
  virtual void Loaded();
  // The platform's paint: renders first if never Ready, then PaintCanvas
  // unless invisible or already painting.
  virtual void Paint();
  // Size notification: a size other than the last one seen renders; then
  // OnResize.
  virtual void Resize();
  // Platform notifications: font, colour and text changes render; mouse
  // enter / leave raise their events.
  virtual void WndProc(TControlMessage Message);
  void Perform(TControlMessage Message) { WndProc(Message); }

  // Size. A real change tells the host, then runs Resize at once.
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  void SetWidth(std::int32_t Value) { SetBounds(Value, height_); }
  void SetHeight(std::int32_t Value) { SetBounds(width_, Value); }
  // Each side limited to 0..MaxControlExtent.
  void SetBounds(std::int32_t AWidth, std::int32_t AHeight);
  std::int32_t ClientWidth() const { return width_; }
  std::int32_t ClientHeight() const { return height_; }
  void SetClientWidth(std::int32_t Value) { SetWidth(Value); }
  void SetClientHeight(std::int32_t Value) { SetHeight(Value); }

  bool AutoSize() const { return autoSize_; }
  // Stores Value, then ControlChanged even when Value is unchanged.
  virtual void SetAutoSize(bool Value);
  std::int32_t Border() const { return border_; }
  // A different value (negative counts as 0) is stored and renders.
  void SetBorder(std::int32_t Value);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value) { align_ = Value; }
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value) { showHint_ = Value; }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value) { hint_ = Value; }

  // The control's colour; a different value sends CM_COLORCHANGED.
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  // The control's font; every change sends CM_FONTCHANGED.
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont* Value) { font_.Assign(Value); }

  // Inheritance flags and drag settings, re-published by ParentEffect and Drag.
  bool ParentColor = true;
  bool ParentFont = true;
  bool ParentShowHint = true;
  TDragKind DragKind = dkDrag;
  std::int16_t DragCursor = -12;
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode Value) { dragMode_ = Value; }

  TDrag* Drag() const { return drag_.get(); }
  void SetDrag(const TDrag* Value) { drag_->Assign(Value); }
  TParentEffect* ParentEffect() const { return parentEffect_.get(); }
  void SetParentEffect(const TParentEffect* Value) { parentEffect_->Assign(Value); }

  TComponentState ComponentState() const { return state_; }
  void IncludeState(TComponentState Flags) { state_ |= Flags; }
  void ExcludeState(TComponentState Flags) { state_ &= static_cast<TComponentState>(~Flags); }

  bool Ready() const { return ready_; }
  bool Painting() const { return painting_; }
  std::int32_t LastWidth() const { return lastWidth_; }
  std::int32_t LastHeight() const { return lastHeight_; }

  TNotifyEvent OnMouseEnter, OnMouseLeave, OnResize;

  // Covers Rect with copies of Graphic (as TFxFontEx::DrawTiled).
  static void DrawTiled(TCanvas& Canvas, const TRect& Rect, const TGraphic* Graphic);
  // Fills Rect with the brush colour, then draws Graphic (may be null) by Mode.
  static void DrawBackGround(TCanvas& Canvas, const TRect& Rect, TBackGroundMode Mode, const TGraphic* Graphic);

 protected:
  // True while a state flag blocks requests and paints.
  bool Blocked() const;

 private:
  std::unique_ptr<TPlainControlHost> ownHost_;
  TControlHost* host_;
  std::unique_ptr<TFxFontEx> textEngine_;
  std::unique_ptr<TDrag> drag_;
  std::unique_ptr<TParentEffect> parentEffect_;
  TFont font_;
  TColor color_ = clBtnFace;
  std::int32_t width_ = 0, height_ = 0;
  std::int32_t border_ = 0;
  bool autoSize_ = false;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  bool showHint_ = false;
  std::string hint_;
  TDragMode dragMode_ = dmManual;
  TComponentState state_ = 0;
  bool ready_ = false;
  bool painting_ = false;
  std::int32_t lastHeight_ = 0, lastWidth_ = 0;
};
