// The label's settings groups and their published properties.

#include "label_params.h"

#include "graphic_control.h"
#include "platform/properties.h"

// --- TCustomParam -------------------------------------------------------------

TCustomParam::TCustomParam(TFxGraphicControl* Control, TChangedProc ChangedProc)
    : TNotifyClass(std::move(ChangedProc)), control_(Control), backGround_(std::make_unique<TPicture>()) {
  // Changes to the background picture notify through Changed, so SetBackGround has no Changed call
  // of its own.
  backGround_->OnChange = [this](TPicture*) { Changed(); };
}

TCustomParam::~TCustomParam() {
  // The handler is cleared before the picture is destroyed, so its teardown cannot call Changed on
  // a half-destroyed object.
  backGround_->OnChange = nullptr;
  backGround_.reset();
}

void TCustomParam::Assign(const TPersistent* Source) {
  TNotifyClass::Assign(Source);
  const auto* s = dynamic_cast<const TCustomParam*>(Source);
  // A source that is not a TCustomParam, or a self-assignment, stops after the base Assign. The
  // fields are then written directly, without the setters' Changed calls.
  if (!s || s == this) return;
  alignment_ = s->alignment_;
  transparent_ = s->transparent_;
  layout_ = s->layout_;
  backGround_->Assign(s->backGround_.get());
  backGroundMode_ = s->backGroundMode_;
}

void TCustomParam::SetAlignment(TAlignment Value) {
  // This setter and the ones below notify only on a real change.
  if (alignment_ == Value) return;
  alignment_ = Value;
  Changed();
}

void TCustomParam::SetTransparent(bool Value) {
  if (transparent_ == Value) return;
  transparent_ = Value;
  Changed();
}

void TCustomParam::SetLayout(TTextLayout Value) {
  if (layout_ == Value) return;
  layout_ = Value;
  Changed();
}

void TCustomParam::SetBackGround(const TPicture* Value) {
  // A null Value clears the picture.
  if (Value)
    backGround_->Assign(Value);
  else
    backGround_->Clear();
}

void TCustomParam::SetBackGroundMode(TBackGroundMode Value) {
  if (backGroundMode_ == Value) return;
  backGroundMode_ = Value;
  Changed();
}

bool TCustomParam::IsBackGroundEmpty() const {
  const TGraphic* g = backGround_->Graphic();
  // A missing graphic and an empty graphic both count as empty.
  return !g || g->Empty();
}

// --- TFxFontEffect ------------------------------------------------------------

TFxQuality TFxFontEffect::Quality() const { return Control()->TextEngine()->Quality(); }

void TFxFontEffect::SetQuality(TFxQuality Value) {
  // Quality is stored in the control's text engine, not in this object, and Changed runs only when
  // it really changes.
  TFxFontEx& engine = *Control()->TextEngine();
  if (engine.Quality() == Value) return;
  engine.SetQuality(Value);
  Changed();
}

// This is the engine's own effect. Its OnChanged was bound to the control's EffectChanged in the
// control's constructor.
TFxEffect* TFxFontEffect::FontEffect() const { return Control()->TextEngine()->Effect(); }

void TFxFontEffect::SetFontEffect(const TPersistent* Value) {
  // Changed runs after every assignment, even one that alters nothing.
  FontEffect()->Assign(Value);
  Changed();
}

// The back colour is the control's Color. Setting it goes through SetColor, so the notice is
// CM_COLORCHANGED rather than Changed.
TColor TFxFontEffect::BackColor() const { return Control()->Color(); }

void TFxFontEffect::SetBackColor(TColor Value) { Control()->SetColor(Value); }

// --- TDrag / TParentEffect ------------------------------------------------------

void TDrag::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TDrag*>(Source);
  // A source that is not a TDrag goes to the base Assign.
  if (!s) return TPersistent::Assign(Source);
  // Two TDrag objects on the same control read the same fields, so copying between them is
  // skipped.
  if (s->Control() == Control()) return;
  SetDragKind(s->DragKind());
  SetDragCursor(s->DragCursor());
  SetDragMode(s->DragMode());
}

// TDrag stores nothing itself. Each property reads or writes the owning control's fields.
TDragKind TDrag::DragKind() const { return Control()->DragKind; }
void TDrag::SetDragKind(TDragKind Value) { Control()->DragKind = Value; }
std::int16_t TDrag::DragCursor() const { return Control()->DragCursor; }
void TDrag::SetDragCursor(std::int16_t Value) { Control()->DragCursor = Value; }
TDragMode TDrag::DragMode() const { return Control()->DragMode(); }
void TDrag::SetDragMode(TDragMode Value) { Control()->SetDragMode(Value); }

void TParentEffect::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TParentEffect*>(Source);
  // A source that is not a TParentEffect goes to the base Assign.
  if (!s) return TPersistent::Assign(Source);
  // Two TParentEffect objects on the same control share their storage, so copying between them is
  // skipped.
  if (s->Control() == Control()) return;
  SetParentColor(s->ParentColor());
  SetParentFont(s->ParentFont());
  SetParentShowHint(s->ParentShowHint());
}

// These properties are views onto the control's inheritance flags.
bool TParentEffect::ParentColor() const { return Control()->ParentColor; }
void TParentEffect::SetParentColor(bool Value) { Control()->ParentColor = Value; }
bool TParentEffect::ParentFont() const { return Control()->ParentFont; }
void TParentEffect::SetParentFont(bool Value) { Control()->ParentFont = Value; }
bool TParentEffect::ParentShowHint() const { return Control()->ParentShowHint; }
void TParentEffect::SetParentShowHint(bool Value) { Control()->ParentShowHint = Value; }

// --- Published properties -------------------------------------------------------

namespace {

// This lambda runs at once during static initialisation and registers three classes. The bool
// keeps only the result of the last registration.
const bool registered = [] {
  RegisterProperties<TFxFontEffect>({
      BooleanProperty<TFxFontEffect>("Transparent", &TFxFontEffect::Transparent, &TFxFontEffect::SetTransparent),
      EnumProperty<TFxFontEffect>("Layout", TextLayoutNames, &TFxFontEffect::Layout, &TFxFontEffect::SetLayout),
      EnumProperty<TFxFontEffect>("Alignment", AlignmentNames, &TFxFontEffect::Alignment,
                                  &TFxFontEffect::SetAlignment),
      EnumProperty<TFxFontEffect>("Quality", FxQualityNames, &TFxFontEffect::Quality, &TFxFontEffect::SetQuality),
      ObjectProperty<TFxFontEffect, TFxEffect>("FontEffect", &TFxFontEffect::FontEffect,
                                               &TFxFontEffect::SetFontEffect),
      ColorProperty<TFxFontEffect>("BackColor", &TFxFontEffect::BackColor, &TFxFontEffect::SetBackColor),
      ObjectProperty<TFxFontEffect, TPicture>("BackGround", &TFxFontEffect::BackGround,
                                              &TFxFontEffect::SetBackGround),
      EnumProperty<TFxFontEffect>("BackGroundMode", BackGroundModeNames, &TFxFontEffect::BackGroundMode,
                                  &TFxFontEffect::SetBackGroundMode),
  });
  RegisterProperties<TDrag>({
      EnumProperty<TDrag>("DragKind", DragKindNames, &TDrag::DragKind, &TDrag::SetDragKind),
      IntegerProperty<TDrag>("DragCursor", &TDrag::DragCursor, &TDrag::SetDragCursor),
      EnumProperty<TDrag>("DragMode", DragModeNames, &TDrag::DragMode, &TDrag::SetDragMode),
  });
  return RegisterProperties<TParentEffect>({
      BooleanProperty<TParentEffect>("ParentColor", &TParentEffect::ParentColor, &TParentEffect::SetParentColor),
      BooleanProperty<TParentEffect>("ParentFont", &TParentEffect::ParentFont, &TParentEffect::SetParentFont),
      BooleanProperty<TParentEffect>("ParentShowHint", &TParentEffect::ParentShowHint,
                                     &TParentEffect::SetParentShowHint),
  });
}();

}  // namespace
