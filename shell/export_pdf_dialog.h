#pragma once
// The dialog of File > "Export PDF...": one page, A4 or Letter, portrait or
// landscape, with the symbol fitted to the page or at a height in
// millimetres (at most the page's printable height), rendered at
// kPdfDotsPerInch (print_page.h). The window opens the dialog and acts on
// its plain result.

#include <QDialog>
#include <QSize>
#include <QString>

#include "print_page.h"

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;

struct TExportPdfSetup {
  QSize ScreenSize;  // the label's picture
  QString Path;      // a suggested file name, may be empty
};

struct TExportPdfResult {
  QString Path;  // ends in ".pdf" when it had no extension
  TPdfPage Page;
};

class TExportPdfDialog : public QDialog {
  Q_OBJECT

 public:
  // Controls (object names): cbPdfPage, cbPdfOrientation, rbPdfFit
  // ("Fit to page"), rbPdfSize ("Size") with sePdfHeight, lblPdfSize,
  // edPdfFile, btnPdfBrowse.
  explicit TExportPdfDialog(const TExportPdfSetup& setup, QWidget* parent = nullptr);
  TExportPdfResult Result() const;

 private:
  void Update();

  TExportPdfSetup setup_;
  QComboBox* page_ = nullptr;
  QComboBox* orientation_ = nullptr;
  QRadioButton* fit_ = nullptr;
  QRadioButton* sized_ = nullptr;
  QDoubleSpinBox* height_ = nullptr;
  QLabel* size_ = nullptr;
  QLineEdit* file_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};
