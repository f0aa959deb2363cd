// The effect settings objects, their INI form and their published properties.

#include "effect_settings.h"

#include <iterator>
#include <utility>

#include "effect_schema.h"
#include "platform/ini_file.h"
#include "platform/properties.h"

namespace {

// The rule of every plain setter: store a different value and report that
// it changed (the caller then calls Changed).
template <class V>
bool Store(V& field, V value) {
  // Writing an equal value reports false, so the caller's Changed is skipped and no re-render
  // follows.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

// --- TNotifyClass -------------------------------------------------------------

TNotifyClass::TNotifyClass(TChangedProc ChangedProc) : OnChanged(std::move(ChangedProc)) {}

// A settings source copies nothing here; subclasses copy their own fields after this call. Any
// other source goes to TPersistent::Assign, which raises the assignment error before a subclass
// copies anything.
void TNotifyClass::Assign(const TPersistent* Source) {
  if (dynamic_cast<const TNotifyClass*>(Source)) return;
  TPersistent::Assign(Source);
}

// With no handler set, a change is dropped.
void TNotifyClass::Changed() {
  if (OnChanged) OnChanged(this);
}

// Turns a child's change into this object's change, which is how a shadow edit reaches the
// effect's owner.
void TNotifyClass::OnChildChanged(TNotifyClass* /*Sender*/) { Changed(); }

// The lambda captures this, so it must not be called after this object is gone. TFxEffect gives it
// only to the children it owns.
TNotifyClass::TChangedProc TNotifyClass::ChildHandler() {
  return [this](TNotifyClass* Sender) { OnChildChanged(Sender); };
}

// --- TEnabledClass ------------------------------------------------------------

void TEnabledClass::Assign(const TPersistent* Source) {
  // The base call runs first, so a foreign source fails before enabled_ changes. A gradient
  // assigned to a shadow copies only Enabled.
  TNotifyClass::Assign(Source);
  if (const auto* s = dynamic_cast<const TEnabledClass*>(Source)) enabled_ = s->enabled_;
}

// A switched-off group stores its values silently; only SetEnabled reports while it is off.
void TEnabledClass::Changed() {
  if (enabled_) TNotifyClass::Changed();
}

// Changed would swallow the report when switching off, because enabled_ is already false by then,
// so OnChanged is called directly.
void TEnabledClass::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  if (OnChanged) OnChanged(this);
}

// --- TFxShadow ----------------------------------------------------------------

void TFxShadow::Assign(const TPersistent* Source) {
  // Enabled is copied through the base class, and the five values come only from another shadow.
  // Nothing is notified here; TFxEffect::SetShadow calls Changed afterwards.
  TEnabledClass::Assign(Source);
  if (const auto* s = dynamic_cast<const TFxShadow*>(Source)) {
    blur_ = s->blur_;
    alpha_ = s->alpha_;
    color_ = s->color_;
    offsetX_ = s->offsetX_;
    offsetY_ = s->offsetY_;
  }
}

// Each setter notifies only when the value differs and the shadow is enabled.
void TFxShadow::SetBlur(TBlurStrength Value) { if (Store(blur_, Value)) Changed(); }
void TFxShadow::SetAlpha(TAlpha Value) { if (Store(alpha_, Value)) Changed(); }
void TFxShadow::SetColor(TColor Value) { if (Store(color_, Value)) Changed(); }
void TFxShadow::SetOffsetX(TOffset Value) { if (Store(offsetX_, Value)) Changed(); }
void TFxShadow::SetOffsetY(TOffset Value) { if (Store(offsetY_, Value)) Changed(); }

// --- TFxGradual ---------------------------------------------------------------

void TFxGradual::Assign(const TPersistent* Source) {
  TEnabledClass::Assign(Source);
  if (const auto* s = dynamic_cast<const TFxGradual*>(Source)) {
    style_ = s->style_;
    startColor_ = s->startColor_;
    endColor_ = s->endColor_;
  }
}

void TFxGradual::SetStyle(TGradualStyle Value) { if (Store(style_, Value)) Changed(); }
void TFxGradual::SetStartColor(TColor Value) { if (Store(startColor_, Value)) Changed(); }
void TFxGradual::SetEndColor(TColor Value) { if (Store(endColor_, Value)) Changed(); }

// --- TFxTexture ---------------------------------------------------------------

TFxTexture::TFxTexture(TChangedProc ChangedProc)
    : TEnabledClass(std::move(ChangedProc)), picture_(std::make_unique<TPicture>()) {
  // A picture change goes through Changed, so it is reported only while the texture is enabled.
  picture_->OnChange = [this](TPicture*) { Changed(); };
}

// Clears the callback before the member picture is destroyed, so the picture cannot call back into
// this texture while it is torn down.
TFxTexture::~TFxTexture() { picture_->OnChange = nullptr; }

// mode_ is copied without notifying. The picture copy can fire the picture's OnChange, and so
// Changed, if this texture is enabled. Assigning a texture to itself skips the picture copy.
void TFxTexture::Assign(const TPersistent* Source) {
  TEnabledClass::Assign(Source);
  if (const auto* s = dynamic_cast<const TFxTexture*>(Source)) {
    mode_ = s->mode_;
    if (s != this) picture_->Assign(s->picture_.get());
  }
}

void TFxTexture::SetMode(TTextureMode Value) { if (Store(mode_, Value)) Changed(); }

// Changes are reported through the picture's OnChange handler, not here. A null Value clears the
// picture, and the owned picture itself is skipped.
void TFxTexture::SetPicture(const TPicture* Value) {
  if (!Value)
    picture_->Clear();
  else if (Value != picture_.get())
    picture_->Assign(Value);
}

// --- TFxEffect ----------------------------------------------------------------

TFxEffect::TFxEffect(TChangedProc ChangedProc) : TNotifyClass(std::move(ChangedProc)) {
  // Each child reports to this effect's OnChildChanged. The child's own Enabled gate applies
  // first; the effect's Changed has no gate.
  shadow_ = std::make_unique<TFxShadow>(ChildHandler());
  gradual_ = std::make_unique<TFxGradual>(ChildHandler());
  texture_ = std::make_unique<TFxTexture>(ChildHandler());
}

// Releases the three children explicitly, in this order, before the rest of the effect is
// destroyed; each holds a handler bound to this effect.
TFxEffect::~TFxEffect() {
  shadow_.reset();
  gradual_.reset();
  texture_.reset();
}

// The plain fields are copied raw, with no Changed. Each child then copies through its own Assign.
void TFxEffect::Assign(const TPersistent* Source) {
  TNotifyClass::Assign(Source);
  if (const auto* s = dynamic_cast<const TFxEffect*>(Source)) {
    alpha_ = s->alpha_;
    blur_ = s->blur_;
    noise_ = s->noise_;
    outline_ = s->outline_;
    horzMirror_ = s->horzMirror_;
    vertMirror_ = s->vertMirror_;
    spray_ = s->spray_;
    angle_ = s->angle_;
    shadow_->Assign(s->shadow_.get());
    gradual_->Assign(s->gradual_.get());
    texture_->Assign(s->texture_.get());
  }
}

// If Assign throws, Changed is not reached. Otherwise Changed runs even when nothing differed.
void TFxEffect::SetShadow(const TPersistent* Value) {
  shadow_->Assign(Value);
  Changed();
}

void TFxEffect::SetGradual(const TPersistent* Value) {
  gradual_->Assign(Value);
  Changed();
}

void TFxEffect::SetTexture(const TPersistent* Value) {
  texture_->Assign(Value);
  Changed();
}

// The same rule as the shadow setters, except that the effect itself has no Enabled gate.
void TFxEffect::SetAlpha(TAlpha Value) { if (Store(alpha_, Value)) Changed(); }
void TFxEffect::SetBlur(TBlurStrength Value) { if (Store(blur_, Value)) Changed(); }
void TFxEffect::SetAngle(TAngle Value) { if (Store(angle_, Value)) Changed(); }
void TFxEffect::SetNoise(std::uint8_t Value) { if (Store(noise_, Value)) Changed(); }
void TFxEffect::SetSpray(TSprayRange Value) { if (Store(spray_, Value)) Changed(); }
void TFxEffect::SetOutline(bool Value) { if (Store(outline_, Value)) Changed(); }
void TFxEffect::SetHorzMirror(bool Value) { if (Store(horzMirror_, Value)) Changed(); }
void TFxEffect::SetVertMirror(bool Value) { if (Store(vertMirror_, Value)) Changed(); }

namespace {

// Silences the change handlers of an effect and its three parts for a block
// and gives them back on every way out: the INI form writes values without
// notifying anyone.
class TSilentEffect {
 public:
  // Takes the handlers of the effect and its three children, leaving nullptr in each place.
  // Because the children's handlers are cleared too, a child change does not even reach
  // OnChildChanged.
  explicit TSilentEffect(TFxEffect& Effect) : parts_{&Effect, Effect.Shadow(), Effect.Gradual(), Effect.Texture()} {
    for (std::size_t i = 0; i < std::size(parts_); ++i) handlers_[i] = std::exchange(parts_[i]->OnChanged, nullptr);
  }
  // Puts the handlers back by index, also when the block is left by an exception.
  ~TSilentEffect() {
    for (std::size_t i = 0; i < std::size(parts_); ++i) parts_[i]->OnChanged = std::move(handlers_[i]);
  }
  TSilentEffect(const TSilentEffect&) = delete;
  TSilentEffect& operator=(const TSilentEffect&) = delete;

 private:
  // Index 0 is the effect, then shadow, gradual and texture; handlers_ uses the same indices.
  TNotifyClass* parts_[4];
  TNotifyClass::TChangedProc handlers_[4];
};

// The property an effect row names, on Effect.
TPropRef EffectProperty(const TFxEffect& Effect, const TSettingRow& Row) {
  // ResolvePath takes a mutable object, hence the cast. The path is relative to the effect, for
  // example "Shadow.Blur".
  return ResolvePath(const_cast<TFxEffect&>(Effect), std::string(EffectRelativePath(Row)));
}

}  // namespace

void TFxEffect::LoadFromIni(const TCustomIniFile& Ini, const std::string& Section) {
  // Each value goes through its property's setter with the handlers silent,
  // so it is kept in its field's own width: the low byte, for the angle the
  // low 16 bits; offsets read back as signed bytes.
  TSilentEffect silent(*this);
  // Goes through the twenty effect rows in INI order.
  for (const TSettingRow& row : EffectSettingRows()) {
    const TPropRef ref = EffectProperty(*this, row);
    // The current value is the default, so a missing key leaves the field unchanged.
    const TPropValue current = ref.Info->Get(*ref.Object);
    if (row.Kind == TSettingKind::Boolean) {
      ref.Info->Set(*ref.Object, Ini.ReadBool(Section, row.Key, std::get<bool>(current)));
      continue;
    }
    // Integers, colours and enumeration ordinals are all read as 32-bit integers.
    std::int64_t value =
        Ini.ReadInteger(Section, row.Key, static_cast<std::int32_t>(std::get<std::int64_t>(current)));
    if (row.Kind == TSettingKind::Enumeration) {
      // A style or mode beyond the last (as an unsigned byte) becomes the first.
      const std::uint8_t ordinal = static_cast<std::uint8_t>(value);
      // For example, 258 for GradualStyle has the low byte 2 and loads as gsTopToBottom; 6, or -1
      // (byte 255), loads as gsLeftToRight.
      value = ordinal < row.Choices.size() ? ordinal : 0;
    }
    // The setter still stores the value, but no one is notified because all handlers are cleared.
    ref.Info->Set(*ref.Object, value);
  }
}

void TFxEffect::SaveToIni(TCustomIniFile& Ini, const std::string& Section) const {
  // Uses the same rows and order as LoadFromIni, so a saved section reads back into the same
  // fields.
  for (const TSettingRow& row : EffectSettingRows()) {
    const TPropRef ref = EffectProperty(*this, row);
    const TPropValue value = ref.Info->Get(*ref.Object);
    if (row.Kind == TSettingKind::Boolean)
      Ini.WriteBool(Section, row.Key, std::get<bool>(value));
    else
      Ini.WriteInteger(Section, row.Key, static_cast<std::int32_t>(std::get<std::int64_t>(value)));
  }
}

// --- Published properties -----------------------------------------------------

namespace {

// Runs once during static initialization. The schema's row paths, such as "Shadow.Enabled",
// resolve through these names, so a property renamed here must also be renamed in the schema row's
// Path.
const bool registered = [] {
  RegisterProperties<TEnabledClass>({
      BooleanProperty<TEnabledClass>("Enabled", &TEnabledClass::Enabled, &TEnabledClass::SetEnabled),
  });
  RegisterProperties<TFxShadow, TEnabledClass>({
      IntegerProperty<TFxShadow>("Blur", &TFxShadow::Blur, &TFxShadow::SetBlur),
      IntegerProperty<TFxShadow>("Alpha", &TFxShadow::Alpha, &TFxShadow::SetAlpha),
      ColorProperty<TFxShadow>("Color", &TFxShadow::Color, &TFxShadow::SetColor),
      IntegerProperty<TFxShadow>("OffsetX", &TFxShadow::OffsetX, &TFxShadow::SetOffsetX),
      IntegerProperty<TFxShadow>("OffsetY", &TFxShadow::OffsetY, &TFxShadow::SetOffsetY),
  });
  RegisterProperties<TFxGradual, TEnabledClass>({
      EnumProperty<TFxGradual>("Style", GradualStyleNames, &TFxGradual::Style, &TFxGradual::SetStyle),
      ColorProperty<TFxGradual>("StartColor", &TFxGradual::StartColor, &TFxGradual::SetStartColor),
      ColorProperty<TFxGradual>("EndColor", &TFxGradual::EndColor, &TFxGradual::SetEndColor),
  });
  RegisterProperties<TFxTexture, TEnabledClass>({
      EnumProperty<TFxTexture>("Mode", TextureModeNames, &TFxTexture::Mode, &TFxTexture::SetMode),
      ObjectProperty<TFxTexture, TPicture>("Picture", &TFxTexture::Picture, &TFxTexture::SetPicture),
  });
  // The returned value is kept only so that this lambda runs.
  return RegisterProperties<TFxEffect>({
      ObjectProperty<TFxEffect, TFxShadow>("Shadow", &TFxEffect::Shadow, &TFxEffect::SetShadow),
      ObjectProperty<TFxEffect, TFxGradual>("Gradual", &TFxEffect::Gradual, &TFxEffect::SetGradual),
      ObjectProperty<TFxEffect, TFxTexture>("Texture", &TFxEffect::Texture, &TFxEffect::SetTexture),
      IntegerProperty<TFxEffect>("Alpha", &TFxEffect::Alpha, &TFxEffect::SetAlpha),
      IntegerProperty<TFxEffect>("Blur", &TFxEffect::Blur, &TFxEffect::SetBlur),
      IntegerProperty<TFxEffect>("Angle", &TFxEffect::Angle, &TFxEffect::SetAngle),
      IntegerProperty<TFxEffect>("Noise", &TFxEffect::Noise, &TFxEffect::SetNoise),
      IntegerProperty<TFxEffect>("Spray", &TFxEffect::Spray, &TFxEffect::SetSpray),
      BooleanProperty<TFxEffect>("Outline", &TFxEffect::Outline, &TFxEffect::SetOutline),
      BooleanProperty<TFxEffect>("HorzMirror", &TFxEffect::HorzMirror, &TFxEffect::SetHorzMirror),
      BooleanProperty<TFxEffect>("VertMirror", &TFxEffect::VertMirror, &TFxEffect::SetVertMirror),
  });
}();

}  // namespace
