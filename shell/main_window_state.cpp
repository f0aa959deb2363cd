// The symbol's settings as the document keeps them: read from the label
// (through its published properties), the style gallery and the texture box,
// and put back the same way, rendering once. Also the default effect that
// New applies, kept in the user's settings.

#include <QLineEdit>
#include <QSettings>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "app_settings.h"
#include "effect_schema.h"
#include "main_window.h"
#include "platform/properties.h"
#include "platform/scoped_flag.h"
#include "script_host.h"
#include "widgets/fx_label_widget.h"
#include "widgets/picture_box.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

// The settings of an effect (what New applies and Use as Default Effect
// keeps): every published value but the text, the font face and the
// texture picture, as the scripts' default effect has them.
bool IsEffectSetting(const TSettingRow& row) {
  return row.HasPath() && row.Kind != TSettingKind::Text && row.Kind != TSettingKind::Picture;
}

// A value read back from the settings file that its row can hold.
bool Acceptable(const TSettingRow& row, const TStateValue& value) {
  const auto* number = std::get_if<std::int64_t>(&value);
  switch (row.Kind) {
    case TSettingKind::Integer: {
      if (!number) return false;
      // The height is kept as the property holds it: negated.
      const std::int64_t shown = row.Transform == TSettingTransform::NegatedHeight ? -*number : *number;
      const TSettingRange range = row.FileLimits();
      return shown >= range.Min && shown <= range.Max;
    }
    case TSettingKind::Color:
      return number && *number >= INT32_MIN && *number <= UINT32_MAX;
    case TSettingKind::Enumeration: {
      const auto* name = std::get_if<std::string>(&value);
      return name && std::any_of(row.Choices.begin(), row.Choices.end(),
                                 [name](const TSettingChoice& choice) { return *name == choice.Name; });
    }
    default:
      return true;
  }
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
  if (!fx_label_) return state;
  TFxLabel& label = fx_label_->Label();
  for (const TSettingRow& row : SettingRows()) {
    if (row.Kind == TSettingKind::Picture) {
      // The picture as the file it came from: the texture box keeps it.
      auto* box = findChild<TPictureBox*>(QStringLiteral("imTexturePreview"));
      state.values.emplace(row.Key, box ? box->fileName().toStdString() : std::string());
    } else if (!row.HasPath()) {
      // The style: the gallery's choice, which the scripts follow.
      state.values.emplace(row.Key, std::int64_t{gallery_ ? gallery_->SelectedIndex() : 0});
    } else {
      state.values.emplace(row.Key, ToStateValue(GetPropertyPath(label, row.Path)));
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
    for (const TSettingRow& row : SettingRows()) {
      const auto wanted = state.values.find(row.Key);
      if (wanted == state.values.end() || now.values.at(row.Key) == wanted->second) continue;
      if (row.Kind == TSettingKind::Picture) {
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
      } else if (!row.HasPath()) {
        const auto* index = std::get_if<std::int64_t>(&wanted->second);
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
      } else {
        SetPropertyPath(label, row.Path, ToPropValue(wanted->second));
      }
    }
    // The style's face where the controls show it (the label has it from
    // its font row).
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
    for (const TSettingRow& row : SettingRows())
      if (IsEffectSetting(row)) settings->setValue(QString::fromLatin1(row.Key), ToSettings(state.values.at(row.Key)));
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
  QStringList refused;
  for (const TSettingRow& row : SettingRows()) {
    if (!IsEffectSetting(row)) continue;
    const QVariant stored = settings->value(QString::fromLatin1(row.Key));
    if (!stored.isValid()) continue;
    TStateValue& value = state.values.at(row.Key);
    const std::optional<TStateValue> read = FromSettings(stored, value);
    if (!read || !Acceptable(row, *read)) {
      refused << QString::fromLatin1(row.Key);
      continue;
    }
    value = *read;
    ++taken;
  }
  settings->endGroup();
  if (!refused.isEmpty())
    Note(tr("The saved default effect has unusable values, which are left as they were: %1").arg(refused.join(QStringLiteral(", "))));
  if (!taken) return;
  try {
    // The saved default onto the label, where the scripts take it from.
    ApplyState(state);
    host_->SaveCurrentEffectAsDefault();
  } catch (const std::exception& e) {
    Note(tr("The saved default effect was not usable: %1").arg(QString::fromUtf8(e.what())));
  }
}
