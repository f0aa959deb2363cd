#pragma once
// The settings controls of the panel and the tool bars, made from the rows of
// the settings table: each takes its name, caption, range, typing limit and
// start value from its row, so that the window arranges the controls but
// never spells out a setting.

#include <vector>

class ColorSwatch;
class QAction;
class QCheckBox;
class QLabel;
class QObject;
class QRadioButton;
class QSpinBox;
class QString;
class QWidget;
class TBarSpinEdit;
class TColorButton;
struct TSettingRow;

// The row of Key; Key must be one of the table's.
const TSettingRow& SettingRow(const char* Key);
// A caption of the table as the window shows it (translated).
QString SettingText(const char* Text);

// --- the settings panel
// A spin edit with the panel's range, typing limit and start value.
QSpinBox* MakePanelSpin(QWidget* Parent, const TSettingRow& Row);
// The label beside a panel control, with the control's caption; Buddy takes
// the focus on its mnemonic.
QLabel* MakePanelLabel(QWidget* Parent, const TSettingRow& Row, QWidget* Buddy = nullptr);
// A check box with its caption, checked when the start value is 1.
QCheckBox* MakePanelCheck(QWidget* Parent, const TSettingRow& Row);
// A colour swatch.
ColorSwatch* MakePanelSwatch(QWidget* Parent, const TSettingRow& Row);
// The radio buttons of an enumeration in ordinal order, the start value's
// one chosen.
std::vector<QRadioButton*> MakePanelRadios(QWidget* Parent, const TSettingRow& Row);

// --- the tool bars
// A number item with the tool bar's range and typing limit, its hint the
// caption, its value 0 brought into the range.
TBarSpinEdit* MakeBarSpin(QWidget* Parent, const TSettingRow& Row);
// A check button with its caption as text and hint, up.
QAction* MakeBarCheck(QObject* Parent, const TSettingRow& Row);
// The short caption a tool bar shows above a value item ("X Offset",
// "Blur", "Foreground") and the item's full name, its tool tip ("Shadow X
// Offset", "Shadow Blur", "Foreground Color").
QString BarShortCaption(const TSettingRow& Row);
QString BarFullName(const TSettingRow& Row);
// A colour combo with its caption.
TColorButton* MakeBarColor(QWidget* Parent, const TSettingRow& Row);
