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

#include "platform/scoped_flag.h"
#include "script_host.h"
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

// The tool bar's value items that follow the "Shadow" button.
constexpr const char* kShadowBarItems[] = {"dxbShadowColor", "dxbBlur", "dxbAlpha", "dxbXOffset", "dxbYOffset"};

// Spin edits and check boxes of the panel whose change runs an update.
constexpr const char* kPanelSpins[] = {"seFontSize", "seShadowBlur", "seShadowAlpha", "seOffsetX", "seOffsetY",
                                       "seBlur",     "seAlpha",      "seAngle",       "seNoise",   "seSpray"};
constexpr const char* kPanelChecks[] = {"cbOutline", "cbHorzMirror", "cbVertMirror"};
constexpr const char* kGroupSwitches[] = {"cbShadow", "cbTexture", "cbGradual"};
constexpr const char* kPanelRadios[] = {
    "rbHigh",        "rbqNormal",     "rbLow",         "rbNone",        "rbLeftToRight", "rbRightToLeft",
    "rbTopToBottom", "rbBottomToTop", "rbCenterToLR",  "rbCenterToTB",  "rbTile",        "rbStretched",
    "rbCenter",      "rbNormal"};
constexpr const char* kSwatches[] = {"spForeground", "spBackground", "spShadow", "spStartColor", "spEndColor"};
constexpr const char* kBarSpins[] = {"dxbSize",      "dxbBlur",       "dxbAlpha",      "dxbXOffset", "dxbYOffset",
                                     "dxbOtherBlur", "dxbOtherAlpha", "dxbOtherAngle", "dxbNoise",   "dxbSpray"};
constexpr const char* kBarColors[] = {"dxbForegroundColor", "dxbBackgroundColor", "dxbShadowColor"};
constexpr const char* kBarChecks[] = {"dxbShadowEnabled", "dxbHorzMirror", "dxbVertMirror", "dxbOuline"};

}  // namespace

// ------------------------------------------------------------------ wiring

void TfrmTavix::WireSettingsCycle() {
  auto named = [this](const char* name) { return findChild<QObject*>(QString::fromLatin1(name)); };
  // Every entry from a control runs guarded: an error ends that handler,
  // is shown, and the window goes on.
  auto guarded = [this](auto body) { return [this, body](auto&&...) { RunGuarded(body); }; };

  for (const char* name : kPanelSpins)
    if (auto* spin = qobject_cast<QSpinBox*>(named(name)))
      connect(spin, &QSpinBox::valueChanged, this, guarded([this, spin] { OnUpdateControlExecute(spin); }));
  for (const char* name : kPanelChecks)
    if (auto* check = qobject_cast<QCheckBox*>(named(name)))
      connect(check, &QCheckBox::toggled, this, guarded([this, check] { OnUpdateControlExecute(check); }));
  for (const char* name : kGroupSwitches)
    if (auto* check = qobject_cast<QCheckBox*>(named(name)))
      connect(check, &QCheckBox::toggled, this, guarded([this, check] { cbShadowClick(check); }));
  // A radio button that gets chosen notifies; the one that loses the choice
  // does not, so one click is one cycle. The texture placement takes effect
  // at once like every other setting.
  for (const char* name : kPanelRadios)
    if (auto* radio = qobject_cast<QRadioButton*>(named(name)))
      connect(radio, &QRadioButton::toggled, this, [this, radio](bool checked) {
        if (checked) RunGuarded([this, radio] { OnUpdateControlExecute(radio); });
      });
  for (const char* name : kSwatches)
    if (auto* swatch = qobject_cast<ColorSwatch*>(named(name)))
      connect(swatch, &ColorSwatch::mousePressed, this, [this, swatch](Qt::MouseButton button) {
        RunGuarded([this, swatch, button] { spShadowMouseDown(swatch, button); });
      });
  if (auto* button = qobject_cast<QPushButton*>(named("btnOpenPic")))
    connect(button, &QPushButton::clicked, this, guarded([this] { btnOpenPicClick(); }));
  if (auto* button = qobject_cast<QPushButton*>(named("btnClearPic")))
    connect(button, &QPushButton::clicked, this, guarded([this] { btnClearPicClick(); }));

  for (const char* name : kBarSpins) {
    auto* spin = qobject_cast<QSpinBox*>(named(name));
    if (!spin) continue;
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
  }
  for (const char* name : kBarColors)
    if (auto* button = qobject_cast<TColorButton*>(named(name)))
      connect(button, &TColorButton::colorChanged, this, guarded([this, button] { OnToolbarSettingsChanged(button); }));
  for (const char* name : kBarChecks)
    if (auto* action = qobject_cast<QAction*>(named(name)))
      connect(action, &QAction::toggled, this, guarded([this, action] { OnToolbarSettingsChanged(action); }));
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
    auto* size = findChild<QSpinBox*>(QStringLiteral("dxbSize"));
    auto* font_size = findChild<QSpinBox*>(QStringLiteral("seFontSize"));
    if (size && font_size) size->setValue(font_size->value());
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

void TfrmTavix::RefreshControls() {
  if (!Scripts() || Updating) return;
  {
    TCycleScope cycle{HoldLabelUpdating(fx_label_, std::nullopt), TScopedFlag(Updating)};
    host_->CallScript(ScriptFunction::RefreshControl);
    SelectStyleThumbnail(ToInteger(host_->CallScript(ScriptFunction::GetFontIndex)));
  }
  // Each group's switch, each followed by an update cycle (which finds the
  // label already as the panel shows it, so nothing renders).
  for (const char* name : kGroupSwitches) cbShadowClick(findChild<QCheckBox*>(QString::fromLatin1(name)));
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
  auto* box = findChild<TPictureBox*>(QStringLiteral("imTexturePreview"));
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
  auto* box = findChild<TPictureBox*>(QStringLiteral("imTexturePreview"));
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
  for (const char* name : kShadowBarItems)
    if (auto* item = findChild<QWidget*>(QString::fromLatin1(name))) item->setEnabled(value);
}
