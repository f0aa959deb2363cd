// The settings cycle: the settings panel and the tool bars' value items on
// one side, the label on the other, with the scripts mapping between them.
// The window decides when the scripts are asked (update: controls to label;
// refresh: label to controls), keeps cycles from nesting with `Updating`,
// switches whole groups on and off, runs the colour and picture dialogs and
// commits numbers typed into the tool bar.

#include "main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <string>
#include <vector>

#include "effect_schema.h"
#include "platform/scoped_flag.h"
#include "script_host.h"
#include "settings_controls.h"
#include "widgets/bar_spin_edit.h"
#include "widgets/color_button.h"
#include "widgets/color_swatch.h"
#include "widgets/color_value.h"
#include "widgets/fx_label_widget.h"
#include "widgets/picture_box.h"
#include "widgets/thumbnail_view.h"

namespace {

// Holds the window's Updating for a guarded section and gives it back on
// every way out, a script error included: a failed cycle must not leave the
// controls deaf. A label the scripts left in its updating state (a script
// that failed between switching it on and off) is switched off again, so it
// renders again; that happens after Updating is given back.
struct TCycleScope {
  TScopedFlag label;
  TScopedFlag updating;
};

// The rows of the settings table that the panel and the tool bar show for
// the label: the ones with a published path (the style has its own wiring).
std::vector<const TSettingRow*> LabelSettings() {
  std::vector<const TSettingRow*> rows;
  for (const TSettingRow& row : SettingRows())
    if (row.HasPath()) rows.push_back(&row);
  return rows;
}

}  // namespace

// ------------------------------------------------------------------ wiring

void TfrmTavix::WireSettingsCycle() {
  // A control by name; none for a row without one.
  auto named = [this](const char* name) -> QObject* {
    return *name ? findChild<QObject*>(QString::fromLatin1(name)) : nullptr;
  };
  // Every entry from a control runs guarded: an error ends that handler,
  // is shown, and the window goes on.
  auto guarded = [this](auto body) { return [this, body](auto&&...) { RunGuarded(body); }; };

  // Each setting's panel control runs an update; a group's switch first
  // switches its group. A radio button that gets chosen notifies; the one
  // that loses the choice does not, so one click is one cycle. The texture
  // placement takes effect at once like every other setting.
  for (const TSettingRow* row : LabelSettings()) {
    QObject* control = named(row->PanelControl);
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      connect(spin, &QSpinBox::valueChanged, this, guarded([this, spin] { OnUpdateControlExecute(spin); }));
    } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
      if (row->IsGroupSwitch())
        connect(check, &QCheckBox::toggled, this, guarded([this, check] { cbShadowClick(check); }));
      else
        connect(check, &QCheckBox::toggled, this, guarded([this, check] { OnUpdateControlExecute(check); }));
    } else if (auto* swatch = qobject_cast<ColorSwatch*>(control)) {
      connect(swatch, &ColorSwatch::mousePressed, this, [this, swatch](Qt::MouseButton button) {
        RunGuarded([this, swatch, button] { spShadowMouseDown(swatch, button); });
      });
    }
    for (const TSettingChoice& choice : row->Choices)
      if (auto* radio = qobject_cast<QRadioButton*>(named(choice.PanelControl)))
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool checked) {
          if (checked) RunGuarded([this, radio] { OnUpdateControlExecute(radio); });
        });
  }
  if (auto* button = qobject_cast<QPushButton*>(named("btnOpenPic")))
    connect(button, &QPushButton::clicked, this, guarded([this] { btnOpenPicClick(); }));
  if (auto* button = qobject_cast<QPushButton*>(named("btnClearPic")))
    connect(button, &QPushButton::clicked, this, guarded([this] { btnClearPicClick(); }));

  // Each setting's tool bar item runs the tool bar's handler.
  for (const TSettingRow* row : LabelSettings()) {
    QObject* item = named(row->BarItem);
    if (auto* spin = qobject_cast<QSpinBox*>(item)) {
      connect(spin, &QSpinBox::valueChanged, this, guarded([this, spin] { OnToolbarSettingsChanged(spin); }));
      // A number typed while a cycle runs is not committed, not even into
      // the field.
      if (auto* bar_spin = qobject_cast<TBarSpinEdit*>(spin))
        connect(bar_spin, &TBarSpinEdit::typedCommit, this, guarded([this, bar_spin] {
                  if (Updating)
                    bar_spin->RevertTyped();
                  else
                    OnToolbarSettingsChanged(bar_spin);
                }));
    } else if (auto* button = qobject_cast<TColorButton*>(item)) {
      connect(button, &TColorButton::colorChanged, this, guarded([this, button] { OnToolbarSettingsChanged(button); }));
    } else if (auto* action = qobject_cast<QAction*>(item)) {
      connect(action, &QAction::toggled, this, guarded([this, action] { OnToolbarSettingsChanged(action); }));
    }
  }
}

// ------------------------------------------------------------------ cycles

void TfrmTavix::OnUpdateControlExecute(QObject* /*sender*/) {
  if (Updating) return;
  UpdateFromControls();
}

void TfrmTavix::UpdateFromControls() {
  if (Updating || !Scripts()) return;
  {
    // The scripts set the tool bar from the panel. Guarded: the tool bar's
    // own notifications would copy its other, not yet updated items back
    // onto the panel.
    TCycleScope cycle{HoldLabelUpdating(fx_label_, std::nullopt), TScopedFlag(Updating)};
    host_->CallScript(ScriptFunction::SyncSettingsPanelToToolBar);
    SizeToToolBar();
  }
  TThumbnailView* gallery = StyleGallery();
  int index = gallery ? gallery->SelectedIndex() : 0;
  if (gallery && index < 0) {
    SelectStyleThumbnail(0);
    index = 0;
  }
  auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName"));
  const std::string name = ToString8(host_->CallScript(ScriptFunction::GetFontName, {std::int64_t{std::max(index, 0)}}));
  if (font_name) {
    font_name->setText(QString::fromStdString(name));
    if (auto* words = findChild<QListWidget*>(QStringLiteral("lbWordInfos"))) {
      QFont font = words->font();
      font.setFamily(font_name->text());
      words->setFont(font);
    }
  }
  TCycleScope cycle{HoldLabelUpdating(fx_label_, std::nullopt), TScopedFlag(Updating)};
  host_->CallScript(ScriptFunction::UpdateControl);
  LabelReposition();
}

void TfrmTavix::SizeToToolBar() {
  const TSettingRow& setting = SettingRow("Size");
  auto* size = findChild<QSpinBox*>(QString::fromLatin1(setting.BarItem));
  auto* font_size = findChild<QSpinBox*>(QString::fromLatin1(setting.PanelControl));
  if (size && font_size) size->setValue(font_size->value());
}

void TfrmTavix::RefreshControls() {
  if (!Scripts() || Updating) return;
  {
    TCycleScope cycle{HoldLabelUpdating(fx_label_, std::nullopt), TScopedFlag(Updating)};
    host_->CallScript(ScriptFunction::RefreshControl);
    SelectStyleThumbnail(ToInteger(host_->CallScript(ScriptFunction::GetFontIndex)));
  }
  // Each group's switch, each followed by an update cycle (which finds the
  // label already as the panel shows it, so nothing renders).
  for (const TSettingRow* row : LabelSettings())
    if (row->IsGroupSwitch()) cbShadowClick(findChild<QCheckBox*>(QString::fromLatin1(row->PanelControl)));
  auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName"));
  auto* words = findChild<QListWidget*>(QStringLiteral("lbWordInfos"));
  if (font_name && words) {
    QFont font = words->font();
    font.setFamily(font_name->text());
    words->setFont(font);
  }
}

// ---------------------------------------------------------------- handlers

void TfrmTavix::cbShadowClick(QObject* sender) {
  auto* check = qobject_cast<QCheckBox*>(sender);
  auto* group = check ? qobject_cast<QGroupBox*>(check->parentWidget()) : nullptr;
  if (!group) return;
  const bool on = check->isChecked();
  for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control != check) control->setEnabled(on);
  OnUpdateControlExecute(sender);
}

void TfrmTavix::spShadowMouseDown(QObject* sender, Qt::MouseButton button) {
  auto* swatch = qobject_cast<ColorSwatch*>(sender);
  if (!swatch || button != Qt::LeftButton) return;
  std::optional<int> chosen;
  if (options_.chooseColor) {
    chosen = options_.chooseColor(swatch->color());
  } else {
    const QColor colour = QColorDialog::getColor(QColorFromColorValue(swatch->color()), this, tr("Color"));
    if (colour.isValid()) chosen = ColorValueFromQColor(colour);
  }
  if (!chosen) return;
  swatch->setColor(*chosen);
  OnUpdateControlExecute(sender);
}

void TfrmTavix::btnOpenPicClick() {
  auto* box = findChild<TPictureBox*>(QString::fromLatin1(SettingRow("TexturePicture").PanelControl));
  if (!box) return;
  const std::optional<QString> path =
      ChooseFile({QStringLiteral("TntOpenPictureDialog1"), false, TPictureBox::FileFilter(), QString()});
  if (!path) return;
  // A file that cannot be read raises here: the box, the label and the
  // panel stay as they were.
  box->LoadFromFile(*path);
  OnUpdateControlExecute(box);
}

void TfrmTavix::btnClearPicClick() {
  auto* box = findChild<TPictureBox*>(QString::fromLatin1(SettingRow("TexturePicture").PanelControl));
  if (!box) return;
  box->Clear();
  OnUpdateControlExecute(box);
}

void TfrmTavix::OnToolbarSettingsChanged(QObject* sender) {
  if (Updating || !Scripts()) return;
  if (auto* spin = qobject_cast<QSpinBox*>(sender)) {
    // The number typed, limited to the item's range, becomes its value.
    bool ok = false;
    const int typed = spin->cleanText().trimmed().toInt(&ok);
    if (ok) {
      const int limited = std::clamp(typed, spin->minimum(), spin->maximum());
      if (limited != spin->value()) {
        // This handler goes on with the value: no second notification.
        const QSignalBlocker quiet(spin);
        spin->setValue(limited);
      }
          // The field shows the value, not the number typed beyond the range.
      auto* edit = spin->findChild<QLineEdit*>();
      const QString shown = spin->locale().toString(spin->value());
      if (edit && spin->cleanText().trimmed() != shown) edit->setText(spin->prefix() + shown + spin->suffix());
    }
  }
  host_->CallScript(ScriptFunction::SyncToolBarToSettingsPanel);
  LabelReposition();
  if (sender == dxbShadowEnabled_) EnableShadowBarItems(dxbShadowEnabled_->isChecked());
}

void TfrmTavix::EnableShadowBarItems(bool value) {
  // The tool bar's items of the values the "Shadow" button switches.
  const TSettingRow& shadow = SettingRow("Shadow");
  for (const TSettingRow& row : SettingRows())
    if (row.OnBar() && row.IsInGroupOf(shadow))
      if (auto* item = findChild<QWidget*>(QString::fromLatin1(row.BarItem))) item->setEnabled(value);
}
