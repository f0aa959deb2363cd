#pragma once
// The reference stack of the output benchmarks: "国" in the main window
// label's stored settings with every effect on - shadow (blur 88 at 8, 1),
// outline, spray 2, horizontal mirror, rotation 15, blur 50, alpha 80,
// noise 30, a gradient and a tiled 48 x 48 texture over it - at a given
// character height, aqHigh, black on white.

#include <memory>

#include "effect_settings.h"
#include "label.h"
#include "platform/bitmap.h"

// A 48 x 48 picture of diagonal colour bands.
inline std::unique_ptr<TBitmap> ReferenceTexture() {
  auto picture = std::make_unique<TBitmap>(48, 48, pf24bit);
  for (int y = 0; y < 48; ++y) {
    std::uint8_t* row = picture->ScanLine(y);
    for (int x = 0; x < 48; ++x, row += 3) {
      row[0] = static_cast<std::uint8_t>((x + y) * 5);
      row[1] = static_cast<std::uint8_t>(x * 5);
      row[2] = static_cast<std::uint8_t>(255 - y * 5);
    }
  }
  return picture;
}

inline void ApplyReferenceStack(TFxLabel& label, int characterHeight) {
  label.IncludeState(csUpdating);
  ApplyMainLabelSettings(label);
  label.IncludeState(csUpdating);
  label.Font().SetHeight(-characterHeight);
  label.Font().SetColor(clBlack);
  TFxEffect& fx = *label.Effect()->FontEffect();
  fx.Shadow()->SetEnabled(true);
  fx.SetOutline(true);
  fx.SetSpray(2);
  fx.SetHorzMirror(true);
  fx.SetAngle(15);
  fx.SetBlur(50);
  fx.SetAlpha(80);
  fx.SetNoise(30);
  fx.Gradual()->SetEnabled(true);
  fx.Gradual()->SetStartColor(clRed);
  fx.Gradual()->SetEndColor(clBlue);
  fx.Texture()->SetEnabled(true);
  fx.Texture()->SetMode(tmTiled);
  fx.Texture()->Picture()->SetGraphic(ReferenceTexture());
  label.ExcludeState(csUpdating);
  label.Reset();
}
