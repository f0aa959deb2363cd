#pragma once
// The effect settings: small assignable objects that report each real change
// of a value to their owner, so that every change climbs to the label that
// re-renders. A shadow, gradient or texture that is switched off stays silent
// except for its switch.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphic.h"
#include "platform/persistent.h"
#include "platform/types.h"

class TCustomIniFile;

// Value types. Setters store what they get without clamping; the ranges
// below are the callers' business.
using TAlpha = std::uint8_t;         // 0..100, opacity in percent
using TBlurStrength = std::uint8_t;  // 0..100
using TSprayRange = std::uint8_t;    // 0..100
using TOffset = std::int8_t;         // -20..20 pixels, positive = right or down
using TAngle = std::int16_t;         // -360..360 degrees, counter-clockwise

enum TGradualStyle : std::uint8_t {
  gsLeftToRight, gsRightToLeft, gsTopToBottom, gsBottomToTop, gsCenterToLR, gsCenterToTB
};
enum TTextureMode : std::uint8_t { tmTiled, tmStretched, tmCenter, tmNormal };
enum TBackGroundMode : std::uint8_t { bmTiled, bmStretched, bmCenter, bmNormal };
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum TDragKind : std::uint8_t { dkDrag, dkDock };
enum TDragMode : std::uint8_t { dmManual, dmAutomatic };

// Value names of the enumerations in ordinal order, as the published
// properties read and write them.
inline constexpr const char* GradualStyleNames[] = {"gsLeftToRight", "gsRightToLeft", "gsTopToBottom",
                                                    "gsBottomToTop", "gsCenterToLR",  "gsCenterToTB"};
inline constexpr const char* TextureModeNames[] = {"tmTiled", "tmStretched", "tmCenter", "tmNormal"};
inline constexpr const char* BackGroundModeNames[] = {"bmTiled", "bmStretched", "bmCenter", "bmNormal"};
inline constexpr const char* AlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
inline constexpr const char* TextLayoutNames[] = {"tlTop", "tlCenter", "tlBottom"};
inline constexpr const char* DragKindNames[] = {"dkDrag", "dkDock"};
inline constexpr const char* DragModeNames[] = {"dmManual", "dmAutomatic"};

// Base of the settings objects: holds the change handler and calls it.
class TNotifyClass : public TPersistent {
 public:
  using TChangedProc = std::function<void(TNotifyClass* Sender)>;

  // Stores ChangedProc (may be empty) as OnChanged.
  explicit TNotifyClass(TChangedProc ChangedProc = nullptr);
  TNotifyClass(const TNotifyClass&) = delete;
  TNotifyClass& operator=(const TNotifyClass&) = delete;
  const char* ClassName() const override { return "TNotifyClass"; }
  // Accepts any settings object (copying nothing at this level); anything
  // else fails with the assignment error.
  void Assign(const TPersistent* Source) override;
  // Calls OnChanged, if set, with this object.
  virtual void Changed();
  // Handler for owned settings objects: calls Changed; Sender is ignored.
  virtual void OnChildChanged(TNotifyClass* Sender);

  TChangedProc OnChanged;

 protected:
  // OnChildChanged bound to this object, for the objects it owns.
  TChangedProc ChildHandler();
};

// A settings object with an on/off switch; while off it does not notify.
class TEnabledClass : public TNotifyClass {
 public:
  using TNotifyClass::TNotifyClass;
  const char* ClassName() const override { return "TEnabledClass"; }
  // Copies Enabled from another switchable object.
  void Assign(const TPersistent* Source) override;
  // Notifies only while Enabled.
  void Changed() override;

  bool Enabled() const { return enabled_; }
  // Stores a different value and calls OnChanged directly, so both switching
  // on and switching off notify.
  virtual void SetEnabled(bool Value);

 private:
  bool enabled_ = false;
};

class TFxShadow : public TEnabledClass {
 public:
  using TEnabledClass::TEnabledClass;
  const char* ClassName() const override { return "TFxShadow"; }
  // Copies Enabled and, from a shadow, Blur, Alpha, Color, OffsetX, OffsetY.
  void Assign(const TPersistent* Source) override;

  TBlurStrength Blur() const { return blur_; }
  void SetBlur(TBlurStrength Value);
  TAlpha Alpha() const { return alpha_; }
  void SetAlpha(TAlpha Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TOffset OffsetX() const { return offsetX_; }
  void SetOffsetX(TOffset Value);
  TOffset OffsetY() const { return offsetY_; }
  void SetOffsetY(TOffset Value);

 private:
  TBlurStrength blur_ = 80;
  TAlpha alpha_ = 70;
  TColor color_ = 0x444444;
  TOffset offsetX_ = 2;
  TOffset offsetY_ = 2;
};

class TFxGradual : public TEnabledClass {
 public:
  using TEnabledClass::TEnabledClass;
  const char* ClassName() const override { return "TFxGradual"; }
  // Copies Enabled and, from a gradient, Style, StartColor, EndColor.
  void Assign(const TPersistent* Source) override;

  TGradualStyle Style() const { return style_; }
  void SetStyle(TGradualStyle Value);
  TColor StartColor() const { return startColor_; }
  void SetStartColor(TColor Value);
  TColor EndColor() const { return endColor_; }
  void SetEndColor(TColor Value);

 private:
  TGradualStyle style_ = gsLeftToRight;
  TColor startColor_ = clWhite;
  TColor endColor_ = clBlack;
};

class TFxTexture : public TEnabledClass {
 public:
  // Creates the owned picture; its change event calls Changed.
  explicit TFxTexture(TChangedProc ChangedProc = nullptr);
  ~TFxTexture() override;
  const char* ClassName() const override { return "TFxTexture"; }
  // Copies Enabled and, from a texture, Mode, then the picture (whose change
  // event notifies while this texture is enabled).
  void Assign(const TPersistent* Source) override;

  TTextureMode Mode() const { return mode_; }
  void SetMode(TTextureMode Value);
  // The owned picture; never replaced.
  TPicture* Picture() const { return picture_.get(); }
  // Copies Value into the owned picture (null clears it).
  void SetPicture(const TPicture* Value);

 private:
  std::unique_ptr<TPicture> picture_;
  TTextureMode mode_ = tmTiled;
};

// The effect of one text drawer, with its shadow, gradient and texture.
class TFxEffect : public TNotifyClass {
 public:
  // Sets the defaults, then creates Shadow, Gradual and Texture, each
  // reporting to this effect's OnChildChanged.
  explicit TFxEffect(TChangedProc ChangedProc = nullptr);
  ~TFxEffect() override;
  const char* ClassName() const override { return "TFxEffect"; }
  // From an effect: the plain values, then Shadow, Gradual and Texture each
  // by its own Assign.
  void Assign(const TPersistent* Source) override;

  // The owned sub-objects (never replaced); the setters Assign into them and
  // then call Changed, so a related settings object gives what the classes
  // share (a gradient gives a shadow its Enabled) and anything else fails
  // with the assignment error before anything changes.
  TFxShadow* Shadow() const { return shadow_.get(); }
  void SetShadow(const TPersistent* Value);
  TFxGradual* Gradual() const { return gradual_.get(); }
  void SetGradual(const TPersistent* Value);
  TFxTexture* Texture() const { return texture_.get(); }
  void SetTexture(const TPersistent* Value);

  TAlpha Alpha() const { return alpha_; }
  void SetAlpha(TAlpha Value);
  TBlurStrength Blur() const { return blur_; }
  void SetBlur(TBlurStrength Value);
  TAngle Angle() const { return angle_; }
  void SetAngle(TAngle Value);
  std::uint8_t Noise() const { return noise_; }
  void SetNoise(std::uint8_t Value);
  TSprayRange Spray() const { return spray_; }
  void SetSpray(TSprayRange Value);
  bool Outline() const { return outline_; }
  void SetOutline(bool Value);
  bool HorzMirror() const { return horzMirror_; }
  void SetHorzMirror(bool Value);
  bool VertMirror() const { return vertMirror_; }
  void SetVertMirror(bool Value);

  // Reads the twenty keys of Section, each with the current value as its
  // default, into the fields (low bytes; invalid styles and modes become the
  // first value). Calls no Changed: the caller re-renders.
  virtual void LoadFromIni(const TCustomIniFile& Ini, const std::string& Section);
  // Writes the twenty keys into Section. The texture picture is not stored.
  virtual void SaveToIni(TCustomIniFile& Ini, const std::string& Section) const;

 private:
  TAlpha alpha_ = 100;
  TBlurStrength blur_ = 0;
  std::unique_ptr<TFxGradual> gradual_;
  std::unique_ptr<TFxShadow> shadow_;
  std::unique_ptr<TFxTexture> texture_;
  bool outline_ = false;
  std::uint8_t noise_ = 0;
  TSprayRange spray_ = 0;
  TAngle angle_ = 0;
  bool horzMirror_ = false;
  bool vertMirror_ = false;
};
