#pragma once
// How the main window is made: where its scripts come from and which
// dialogs it uses.

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QImage;
class QWidget;
struct TExportImageResult;
struct TExportImageSetup;
struct TExportPdfResult;
struct TExportPdfSetup;
struct TPrintSymbol;

// How the window is made. The defaults are the program's: the scripts come
// from the executable's own folder and errors, messages and input go
// through dialogs. Tests swap the dialogs and point at a folder of their own.
struct TfrmTavixOptions {
  // false: the window without the script host (nothing is run).
  bool startScripts = true;
  // The program file the interpreter is told of (sys.argv[0]); its folder
  // holds the scripts "crypto" and "gui", "Libs" and the data. Empty: this
  // executable.
  std::string programPath;
  // The error box (an error that left a handler, or a failed start).
  std::function<void(const QString& text)> showError;
  // The message box of spam.foo.
  std::function<void(const QString& text)> showMessage;
  // A line for the interpreter's stdin; nothing when cancelled.
  std::function<std::optional<QString>(const QString& title, const QString& prompt)> queryInput;
  // Settings cycle and document commands: the file dialogs (the chosen
  // path, nothing when cancelled), the colour dialog (0x00BBGGRR), the
  // modal print preview (its result) and the export dialogs (the choice,
  // nothing when cancelled).
  std::function<std::optional<QString>(const struct TFileDialogRequest& request)> chooseFile;
  std::function<std::optional<int>(int color)> chooseColor;
  std::function<int(QWidget* parent, const TPrintSymbol& symbol)> printPreview;
  std::function<std::optional<TExportImageResult>(QWidget* parent, const TExportImageSetup& setup)> exportImage;
  std::function<std::optional<TExportPdfResult>(QWidget* parent, const TExportPdfSetup& setup)> exportPdf;
  // Questions (unsaved changes, a recovery copy, a file changed on disk):
  // the QMessageBox::StandardButton chosen among buttons.
  std::function<int(const QString& text, int buttons, int default_button)> ask;
  // The private folder of this run's temporary files; empty: the system's.
  std::string tempFolder;
  // Where recovery copies are kept; empty: the user's state folder.
  std::string recoveryFolder;
  // How often a recovery copy of unsaved changes is written; 0: every 30
  // seconds, or VELMORA_RECOVERY_INTERVAL milliseconds when that is set.
  int recoveryIntervalMs = 0;
};

// What a file dialog of the window is asked for.
struct TFileDialogRequest {
  QString name;           // "dlgOpen1", "dlgSave1", "dlgSavePicture", "TntOpenPictureDialog1"
  bool save = false;      // a save dialog (else an open dialog)
  QString filter;         // e.g. "Symbol Files (*.sym)"
  QString defaultSuffix;  // without the dot; empty for none
};
