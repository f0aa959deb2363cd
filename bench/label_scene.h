#pragma once
// The label the rendering benchmarks measure: the main window label's
// stored settings at character height 280, aqHigh, black on white; `full`
// switches on the shadow (blur 88), the gradient, blur 50 and alpha 80.

#include "effect_settings.h"
#include "label.h"

struct LabelScene {
  explicit LabelScene(bool full) {
    label.IncludeState(csUpdating);
    ApplyMainLabelSettings(label);
    label.Font().SetHeight(-280);
    label.Font().SetColor(clBlack);
    TFxEffect& fx = *label.Effect()->FontEffect();
    if (full) {
      fx.Shadow()->SetEnabled(true);
      fx.Gradual()->SetEnabled(true);
      fx.SetBlur(50);
      fx.SetAlpha(80);
    }
    label.ExcludeState(csUpdating);
    label.Reset();
  }
  TFxLabel label;
};
