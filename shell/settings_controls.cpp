// The settings controls made from the rows of the settings table.

#include "settings_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "effect_schema.h"
#include "main_window_p.h"
#include "widgets/bar_spin_edit.h"
#include "widgets/color_button.h"
#include "widgets/color_swatch.h"

namespace {

// v brought into the range.
int Limit(int v, TSettingRange range) { return std::clamp(v, range.Min, range.Max); }

// The panel's caption without the colon of a label ("X Offset:" -> "X Offset").
QString PanelName(const TSettingRow& Row) {
  QString name = SettingText(Row.PanelCaption).trimmed();
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  return name;
}

// The group switch (shadow, gradient, texture) whose values Row belongs to.
const TSettingRow* GroupOf(const TSettingRow& Row) {
  for (const TSettingRow& other : SettingRows())
    if (Row.IsInGroupOf(other)) return &other;
  return nullptr;
}

}  // namespace

const TSettingRow& SettingRow(const char* Key) {
  const TSettingRow* row = FindSetting(Key);
  if (!row) throw std::logic_error(std::string("no setting \"") + Key + "\" in the settings table");
  return *row;
}

QString SettingText(const char* Text) { return QCoreApplication::translate("TfrmTavix", Text); }

QSpinBox* MakePanelSpin(QWidget* Parent, const TSettingRow& Row) {
  auto* spin = Named(new QSpinBox(Parent), Row.PanelControl);
  const TSettingRange range = Row.PanelLimits();
  spin->setRange(range.Min, range.Max);
  spin->setValue(Limit(Row.PanelStart, range));
  LimitTyping(spin, Row.PanelChars);
  return spin;
}

QLabel* MakePanelLabel(QWidget* Parent, const TSettingRow& Row, QWidget* Buddy) {
  return MakeLabel(Parent, Row.PanelLabel, SettingText(Row.PanelCaption), Buddy);
}

QCheckBox* MakePanelCheck(QWidget* Parent, const TSettingRow& Row) {
  auto* check = Named(new QCheckBox(SettingText(Row.PanelCaption), Parent), Row.PanelControl);
  check->setChecked(Row.PanelStart != 0);
  return check;
}

ColorSwatch* MakePanelSwatch(QWidget* Parent, const TSettingRow& Row) {
  return Named(new ColorSwatch(Parent), Row.PanelControl);
}

std::vector<QRadioButton*> MakePanelRadios(QWidget* Parent, const TSettingRow& Row) {
  std::vector<QRadioButton*> radios;
  for (const TSettingChoice& choice : Row.Choices)
    radios.push_back(Named(new QRadioButton(SettingText(choice.PanelCaption), Parent), choice.PanelControl));
  if (Row.PanelStart >= 0 && static_cast<std::size_t>(Row.PanelStart) < radios.size())
    radios[static_cast<std::size_t>(Row.PanelStart)]->setChecked(true);
  return radios;
}

TBarSpinEdit* MakeBarSpin(QWidget* Parent, const TSettingRow& Row) {
  // A tool bar number may be typed beyond its range; the window limits it.
  auto* spin = Named(new TBarSpinEdit(Parent), Row.BarItem);
  const TSettingRange range = Row.BarLimits();
  spin->setRange(range.Min, range.Max);
  spin->setValue(Limit(0, range));
  LimitTyping(spin, Row.BarChars);
  spin->setToolTip(SettingText(Row.BarCaption));
  return spin;
}

QAction* MakeBarCheck(QObject* Parent, const TSettingRow& Row) {
  QAction* action = MakeAction(Parent, Row.BarItem, SettingText(Row.BarCaption));
  action->setCheckable(true);
  action->setChecked(false);
  return action;
}

QString BarShortCaption(const TSettingRow& Row) {
  // A number is named as on the panel (the bar's own captions "X ", "Y"
  // say too little); a colour as on the bar.
  if (Row.Kind == TSettingKind::Integer && *Row.PanelCaption) return PanelName(Row);
  return SettingText(Row.BarCaption).trimmed();
}

QString BarFullName(const TSettingRow& Row) {
  QString name = *Row.PanelCaption ? PanelName(Row) : SettingText(Row.BarCaption).trimmed();
  // A value of a group says whose it is: "Shadow Blur", not "Blur".
  if (const TSettingRow* group = GroupOf(Row)) {
    const QString owner = SettingText(group->BarCaption).trimmed();
    if (!owner.isEmpty() && !name.startsWith(owner)) name = owner + QLatin1Char(' ') + name;
  }
  return name;
}

TColorButton* MakeBarColor(QWidget* Parent, const TSettingRow& Row) {
  return Named(new TColorButton(SettingText(Row.BarCaption), Parent), Row.BarItem);
}
