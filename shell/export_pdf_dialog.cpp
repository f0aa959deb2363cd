/*
 * Runs the Export PDF dialog. The page, orientation, sizing, height and file controls each call
 * Update, which rebuilds the choice through Result, caps the height box at what fits the printable
 * area, and shows the printed size in millimetres and pixels. Page geometry comes from
 * PrintableArea and PrintedSize and from the constants kPrintMarginMm, kPrintUnitsPerMm and
 * kPdfDotsPerInch.
 */
#include "export_pdf_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "export_dialog_parts.h"
#include "output_commands.h"

namespace {

// The same margin on all four sides, in millimetres.
QPageLayout LayoutOf(const TPdfPage& page) {
  return QPageLayout(QPageSize(page.PageSize), page.Orientation,
                     QMarginsF(kPrintMarginMm, kPrintMarginMm, kPrintMarginMm, kPrintMarginMm), QPageLayout::Millimeter);
}

}  // namespace

TExportPdfDialog::TExportPdfDialog(const TExportPdfSetup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
  setObjectName(QStringLiteral("dlgExportPdf"));
  setWindowTitle(tr("Export PDF"));

  page_ = new QComboBox(this);
  page_->setObjectName(QStringLiteral("cbPdfPage"));
  // Item data holds the QPageSize id that Result casts back.
  page_->addItem(tr("A4"), int(QPageSize::A4));
  page_->addItem(tr("Letter"), int(QPageSize::Letter));
  orientation_ = new QComboBox(this);
  orientation_->setObjectName(QStringLiteral("cbPdfOrientation"));
  orientation_->addItem(tr("Portrait"), int(QPageLayout::Portrait));
  orientation_->addItem(tr("Landscape"), int(QPageLayout::Landscape));

  fit_ = new QRadioButton(tr("Fit to page"), this);
  fit_->setObjectName(QStringLiteral("rbPdfFit"));
  fit_->setChecked(true);
  sized_ = new QRadioButton(tr("Size"), this);
  sized_->setObjectName(QStringLiteral("rbPdfSize"));
  height_ = new QDoubleSpinBox(this);
  height_->setObjectName(QStringLiteral("sePdfHeight"));
  height_->setDecimals(1);
  height_->setSuffix(tr(" mm"));
  height_->setRange(1, 1000);
  // The picture's height in print units, converted to millimetres and rounded to 0.1.
  height_->setValue(std::round(setup.ScreenSize.height() / kPrintUnitsPerMm * 10) / 10);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(fit_);
  sizeRow->addWidget(sized_);
  sizeRow->addWidget(height_, 1);

  size_ = new QLabel(this);
  size_->setObjectName(QStringLiteral("lblPdfSize"));
  file_ = new QLineEdit(setup.Path, this);
  file_->setObjectName(QStringLiteral("edPdfFile"));
  auto* fileRow = MakeSaveFileRow(this, file_, QStringLiteral("btnPdfBrowse"), [this] {
    return TSaveDialogSetup{tr("Export PDF"), QStringLiteral("dlgExportPdfFile"), tr("PDF Documents (*.pdf)"),
                            QStringLiteral("pdf")};
  });

  auto* form = new QFormLayout;
  form->addRow(tr("Page:"), page_);
  form->addRow(tr("Orientation:"), orientation_);
  form->addRow(tr("Symbol:"), sizeRow);
  form->addRow(tr("Picture:"), size_);
  form->addRow(tr("File:"), fileRow);
  buttons_ = AddExportButtons(this, form);

  // Connected after every control exists; the Update call below fills the label and the button
  // state.
  for (QComboBox* box : {page_, orientation_}) connect(box, &QComboBox::currentIndexChanged, this, &TExportPdfDialog::Update);
  connect(sized_, &QRadioButton::toggled, this, &TExportPdfDialog::Update);
  connect(height_, &QDoubleSpinBox::valueChanged, this, &TExportPdfDialog::Update);
  connect(file_, &QLineEdit::textChanged, this, &TExportPdfDialog::Update);
  Update();
}

TExportPdfResult TExportPdfDialog::Result() const {
  TExportPdfResult result;
  result.Page.PageSize = static_cast<QPageSize::PageSizeId>(page_->currentData().toInt());
  result.Page.Orientation = static_cast<QPageLayout::Orientation>(orientation_->currentData().toInt());
  result.Page.Size.Sizing = sized_->isChecked() ? TPrintSizing::Height : TPrintSizing::FitToPage;
  result.Page.Size.HeightMm = height_->value();
  result.Path = file_->text().trimmed();
  if (!result.Path.isEmpty() && QFileInfo(result.Path).suffix().isEmpty() && !result.Path.endsWith(QLatin1Char('/')))
    result.Path += QStringLiteral(".pdf");
  return result;
}

void TExportPdfDialog::Update() {
  const TExportPdfResult result = Result();
  // The symbol keeps to the printable area of the page.
  const QSizeF area = PrintableArea(LayoutOf(result.Page));
  // The tallest height that keeps the symbol inside the area: the smaller of the area's height and
  // the height its width allows at the picture's proportions. It is floored to 0.1 mm so it never
  // overshoots, and max(1, width) keeps a zero width from dividing.
  const double maxHeightMm = std::floor(
      std::min(area.height(), area.width() * setup_.ScreenSize.height() / std::max(1, setup_.ScreenSize.width())) /
      kPrintUnitsPerMm * 10) / 10;
  {
    // setMaximum can clamp the value and emit valueChanged, which would otherwise re-enter Update.
    const QSignalBlocker quiet(height_);
    // Held at 1 or more, so the range stays valid against its minimum of 1.
    height_->setMaximum(std::max(1.0, maxHeightMm));
  }
  height_->setEnabled(sized_->isChecked());
  // Result is read again because setMaximum may have lowered the height since it was first taken.
  const QSizeF printed = PrintedSize(setup_.ScreenSize, Result().Page.Size, area);
  const double pixels = kPdfDotsPerInch / 96;
  size_->setText(tr("%1 x %2 mm, %3 x %4 pixels at %5 dpi")
                     .arg(printed.width() / kPrintUnitsPerMm, 0, 'f', 1)
                     .arg(printed.height() / kPrintUnitsPerMm, 0, 'f', 1)
                     .arg(std::lround(printed.width() * pixels))
                     .arg(std::lround(printed.height() * pixels))
                     .arg(kPdfDotsPerInch));
  // Export also needs a picture with some height.
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(!result.Path.isEmpty() && setup_.ScreenSize.height() > 0);
}

