#pragma once
// The label's settings groups: TFxFontEffect (presentation: placement,
// transparency, background, plus the quality, effect and colour of the
// control it belongs to), TDrag and TParentEffect (the control's drag and
// parent-inheritance properties under a sub-object). Every group acts on the
// control that created it and never on another one.

#include <cstdint>
#include <memory>

#include "effect_settings.h"
#include "fx_quality.h"
#include "platform/graphic.h"

class TFxGraphicControl;

// Label presentation settings (unpublished base of TFxFontEffect).
class TCustomParam : public TNotifyClass {
 public:
  // Control (not owned) is the label these settings belong to; ChangedProc
  // is its refresh handler. The background picture's changes call Changed.
  TCustomParam(TFxGraphicControl* Control, TChangedProc ChangedProc);
  ~TCustomParam() override;
  const char* ClassName() const override { return "TCustomParam"; }
  // From another TCustomParam: Alignment, Transparent, Layout, the picture
  // (its change event notifies), BackGroundMode. Control stays this one's.
  void Assign(const TPersistent* Source) override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout Value);
  TFxGraphicControl* Control() const { return control_; }
  TPicture* BackGround() const { return backGround_.get(); }
  // Copies Value into the owned picture (null clears it).
  void SetBackGround(const TPicture* Value);
  TBackGroundMode BackGroundMode() const { return backGroundMode_; }
  void SetBackGroundMode(TBackGroundMode Value);

  // True when the background holds no graphic or an empty one.
  bool IsBackGroundEmpty() const;

 private:
  TAlignment alignment_ = taLeftJustify;
  bool transparent_ = false;
  TTextLayout layout_ = tlTop;
  TFxGraphicControl* control_;
  std::unique_ptr<TPicture> backGround_;
  TBackGroundMode backGroundMode_ = bmCenter;
};

// The published label settings; Quality, FontEffect and BackColor live in
// the control (its text engine and its colour).
class TFxFontEffect : public TCustomParam {
 public:
  using TCustomParam::TCustomParam;
  const char* ClassName() const override { return "TFxFontEffect"; }

  // The quality of the control's text engine; a different value is set
  // there, then Changed.
  TFxQuality Quality() const;
  void SetQuality(TFxQuality Value);
  // The effect of the control's text engine; setting assigns into it (a
  // related settings object gives what the classes share), then Changed.
  TFxEffect* FontEffect() const;
  void SetFontEffect(const TPersistent* Value);
  // The control's colour; the control re-renders on its colour notification.
  TColor BackColor() const;
  void SetBackColor(TColor Value);
};

// A property group bound to one control (not owned); it stores no value.
class TPackParam : public TPersistent {
 public:
  explicit TPackParam(TFxGraphicControl* Control) : control_(Control) {}
  TPackParam(const TPackParam&) = delete;
  TPackParam& operator=(const TPackParam&) = delete;
  const char* ClassName() const override { return "TPackParam"; }
  TFxGraphicControl* Control() const { return control_; }

 private:
  TFxGraphicControl* control_;
};

class TDrag : public TPackParam {
 public:
  using TPackParam::TPackParam;
  const char* ClassName() const override { return "TDrag"; }
  // From another TDrag: its control's drag values are set on this group's
  // control. Any other source fails with the assignment error.
  void Assign(const TPersistent* Source) override;

  TDragKind DragKind() const;
  void SetDragKind(TDragKind Value);
  std::int16_t DragCursor() const;
  void SetDragCursor(std::int16_t Value);
  TDragMode DragMode() const;
  void SetDragMode(TDragMode Value);
};

class TParentEffect : public TPackParam {
 public:
  using TPackParam::TPackParam;
  const char* ClassName() const override { return "TParentEffect"; }
  // From another TParentEffect: its control's flags are set on this group's
  // control. Any other source fails with the assignment error.
  void Assign(const TPersistent* Source) override;

  bool ParentColor() const;
  void SetParentColor(bool Value);
  bool ParentFont() const;
  void SetParentFont(bool Value);
  bool ParentShowHint() const;
  void SetParentShowHint(bool Value);
};
