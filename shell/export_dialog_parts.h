#pragma once
// The parts the export dialogs share: the file row (a name to write and a
// Browse button that asks for it in a save dialog) and the Export and
// Cancel buttons under the dialog's form.

#include <QString>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;

// What the save dialog behind a file row offers.
struct TSaveDialogSetup {
  QString Title;
  QString ObjectName;
  QString Filter;
  QString DefaultSuffix;  // added to a name given without one
};

// A row of Edit and a "Browse..." button (named button_name) whose save
// dialog, set up by setup() when pressed, puts the chosen name into Edit.
QHBoxLayout* MakeSaveFileRow(QDialog* dialog, QLineEdit* edit, const QString& button_name,
                             std::function<TSaveDialogSetup()> setup);

// Lays out form above an "Export" and a "Cancel" button that accept and
// reject the dialog; returns the buttons.
QDialogButtonBox* AddExportButtons(QDialog* dialog, QFormLayout* form);
