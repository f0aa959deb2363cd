// The symbol's settings as the document keeps them: read from the label
// (through its published properties), the style gallery and the texture box,
// and put back the same way, rendering once. Also the default effect that
// New applies, kept in the user's settings.

#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <stdexcept>

#include "app_settings.h"
#include "main_window.h"
#include "platform/properties.h"
#include "platform/scoped_flag.h"
#include "script_host.h"
#include "widgets/fx_label_widget.h"
#include "widgets/picture_box.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

// The rows of the symbol's settings: key and published path from the label.
struct TStateRow {
  const char* key;
  const char* path;
};

constexpr TStateRow kRows[] = {
    {"Text", "Caption"},
    {"FontName", "Font.Name"},
    {"Size", "Font.Height"},
    {"Color", "Font.Color"},
    {"BackColor", "Effect.BackColor"},
    {"Quality", "Effect.Quality"},
    {"Style", ""},
    {"TexturePicture", ""},
    {"Alpha", "Effect.FontEffect.Alpha"},
    {"Blur", "Effect.FontEffect.Blur"},
    {"Noise", "Effect.FontEffect.Noise"},
    {"Spray", "Effect.FontEffect.Spray"},
    {"Angle", "Effect.FontEffect.Angle"},
    {"Outline", "Effect.FontEffect.Outline"},
    {"HorzMirror", "Effect.FontEffect.HorzMirror"},
    {"VertMirror", "Effect.FontEffect.VertMirror"},
    {"Shadow", "Effect.FontEffect.Shadow.Enabled"},
    {"ShadowAlpha", "Effect.FontEffect.Shadow.Alpha"},
    {"ShadowBlur", "Effect.FontEffect.Shadow.Blur"},
    {"ShadowColor", "Effect.FontEffect.Shadow.Color"},
    {"ShadowOffsetX", "Effect.FontEffect.Shadow.OffsetX"},
    {"ShadowOffsetY", "Effect.FontEffect.Shadow.OffsetY"},
    {"Gradual", "Effect.FontEffect.Gradual.Enabled"},
    {"GradualStartColor", "Effect.FontEffect.Gradual.StartColor"},
    {"GradualEndColor", "Effect.FontEffect.Gradual.EndColor"},
    {"GradualStyle", "Effect.FontEffect.Gradual.Style"},
    {"Texture", "Effect.FontEffect.Texture.Enabled"},
    {"TextureMode", "Effect.FontEffect.Texture.Mode"},
};

// The rows that are not part of an effect: New keeps them (the text is
// emptied by New itself).
bool IsSymbolOnly(std::string_view key) {
  return key == "Text" || key == "FontName" || key == "Style" || key == "TexturePicture";
}

TStateValue ToStateValue(const TPropValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  throw std::logic_error("a setting of the symbol is no plain value");
}

TPropValue ToPropValue(const TStateValue& value) {
  return std::visit([](const auto& v) { return TPropValue(v); }, value);
}

// A value kept in the settings file, back in its kind.
std::optional<TStateValue> FromSettings(const QVariant& stored, const TStateValue& kind) {
  bool ok = false;
  if (std::holds_alternative<bool>(kind)) {
    const QString text = stored.toString();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return std::nullopt;
  }
  if (std::holds_alternative<std::int64_t>(kind)) {
    const qlonglong number = stored.toString().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return std::int64_t{number};
  }
  if (!stored.canConvert<QString>()) return std::nullopt;
  return stored.toString().toStdString();
}

QVariant ToSettings(const TStateValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return QString::number(*number);
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? QStringLiteral("true") : QStringLiteral("false");
  return QString::fromStdString(std::get<std::string>(value));
}

}  // namespace

// ------------------------------------------------------------- capture

TSymbolState TfrmTavix::CaptureState() {
  TSymbolState state;
  TFxLabel& label = fx_label_->Label();
  for (const TStateRow& row : kRows) {
    const std::string_view key = row.key;
    if (key == "Style") {
      state.values.emplace(row.key, std::int64_t{gallery_ ? gallery_->SelectedIndex() : 0});
    } else if (key == "TexturePicture") {
      auto* box = findChild<TPictureBox*>(QStringLiteral("imTexturePreview"));
      state.values.emplace(row.key, box ? box->fileName().toStdString() : std::string());
    } else {
      state.values.emplace(row.key, ToStateValue(GetPropertyPath(label, row.path)));
    }
  }
  return state;
}

// --------------------------------------------------------------- apply

void TfrmTavix::ApplyState(const TSymbolState& state) {
  TFxLabel& label = fx_label_->Label();
  const TSymbolState now = CaptureState();
  {
    // Every value, the picture and the style render once together.
    TScopedFlag once = HoldLabelUpdating(fx_label_);
    for (const TStateRow& row : kRows) {
      const auto wanted = state.values.find(row.key);
      if (wanted == state.values.end() || now.values.at(row.key) == wanted->second) continue;
      const std::string_view key = row.key;
      if (key == "Style") {
        const auto index = std::get_if<std::int64_t>(&wanted->second);
        if (!index || !gallery_ || *index < 0 || *index >= gallery_->Count()) continue;
        // The scripts' current style, the gallery and the tool bar's list;
        // nothing of it starts a cycle.
        TScopedFlag updating(Updating);
        if (Scripts()) host_->CallScript(ScriptFunction::GetFontName, {*index});
        SelectStyleThumbnail(*index);
        if (style_combo_) {
          const QSignalBlocker quiet(style_combo_);
          style_combo_->setCurrentIndex(static_cast<int>(*index));
          style_combo_->SetShownText(gallery_->Caption(static_cast<int>(*index)));
        }
      } else if (key == "TexturePicture") {
        auto* box = findChild<TPictureBox*>(QStringLiteral("imTexturePreview"));
        const auto* file = std::get_if<std::string>(&wanted->second);
        if (!box || !file) continue;
        try {
          if (file->empty())
            box->Clear();
          else
            box->LoadFromFile(QString::fromStdString(*file));
        } catch (const std::exception& e) {
          // The picture's file is gone: the symbol goes on without it.
          Note(QString::fromUtf8(e.what()));
          box->Clear();
        }
        // The scripts carry the box's picture to the label's texture.
        if (Scripts()) host_->Execute("UpdateTexturePicture()");
      } else {
        SetPropertyPath(label, row.path, ToPropValue(wanted->second));
      }
    }
    // The style's face where the controls show it (the label has it from
    // its FontName row).
    if (auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName")))
      font_name->setText(QString::fromStdString(fx_label_->FontName()));
  }
  // The panel, its groups and the tool bars show the values.
  RefreshControls();
  LabelReposition();
}

// ------------------------------------------------------- default effect

void TfrmTavix::dxbUseAsDefaultClick() {
  RunGuarded([this] {
    if (!Scripts()) return;
    host_->SaveCurrentEffectAsDefault();
    const TSymbolState state = CaptureState();
    const std::unique_ptr<QSettings> settings = OpenAppSettings();
    settings->remove(QStringLiteral("DefaultEffect"));
    settings->beginGroup(QStringLiteral("DefaultEffect"));
    for (const auto& [key, value] : state.values)
      if (!IsSymbolOnly(key)) settings->setValue(QString::fromStdString(key), ToSettings(value));
    settings->endGroup();
  });
}

void TfrmTavix::LoadDefaultEffect() {
  if (!Scripts()) return;
  const std::unique_ptr<QSettings> settings = OpenAppSettings();
  if (!settings->childGroups().contains(QStringLiteral("DefaultEffect"))) return;
  TSymbolState state = CaptureState();
  settings->beginGroup(QStringLiteral("DefaultEffect"));
  int taken = 0;
  for (auto& [key, value] : state.values) {
    if (IsSymbolOnly(key)) continue;
    const QVariant stored = settings->value(QString::fromStdString(key));
    if (!stored.isValid()) continue;
    if (const std::optional<TStateValue> read = FromSettings(stored, value)) {
      value = *read;
      ++taken;
    }
  }
  settings->endGroup();
  if (!taken) return;
  try {
    // The saved default onto the label, where the scripts take it from.
    ApplyState(state);
    host_->SaveCurrentEffectAsDefault();
  } catch (const std::exception& e) {
    Note(tr("The saved default effect was not usable: %1").arg(QString::fromUtf8(e.what())));
  }
}
