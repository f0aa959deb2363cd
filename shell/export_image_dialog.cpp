/*
 * Works out export sizes and memory needs, and runs the Export Image dialog. Every control change
 * ends in Update, which rebuilds the choice through Result (format, resolution, pixel height from
 * HeightInPixels and ExportSize, path), checks the height against LargestExportHeight, and sets
 * the size label, the Export button and the dialog's height. A change of unit goes through
 * UnitChanged, which converts the shown value and records keptPixels_ and keptValue_ so the pixel
 * height survives rounding. A change of format goes through FormatChanged, which swaps a picture
 * extension. Result reads every control, so all of them are built before the first call.
 */
#include "export_image_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "export_dialog_parts.h"
#include "label_picture.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr int kMinDpi = 72, kMaxDpi = 1200, kDefaultDpi = 300;
constexpr double kDefaultHeightMm = 100;
// Room the rest of the program and the rendering's bands take.
constexpr std::int64_t kExportOverheadBytes = std::int64_t{32} << 20;

// Inches per unit (pixels have none).
double InchesPer(TLengthUnit unit) {
  // Callers never divide by the 0 returned for Pixels: LengthInPixels and UnitChanged both test
  // for Pixels first.
  switch (unit) {
    case TLengthUnit::Millimetres: return 1 / kMmPerInch;
    case TLengthUnit::Centimetres: return 10 / kMmPerInch;
    case TLengthUnit::Inches: return 1;
    default: return 0;
  }
}

// Whole pixels, mm to 0.1, cm and inches to 0.01; UnitChanged also takes the box's minimum from
// this.
int DecimalsOf(TLengthUnit unit) {
  switch (unit) {
    case TLengthUnit::Pixels: return 0;
    case TLengthUnit::Millimetres: return 1;
    default: return 2;
  }
}

}  // namespace

// For example, 100 mm at 300 dpi is 100 / 25.4 * 300 = 1181.1, which rounds to 1181. The clamp
// keeps negative or huge values within int.
int LengthInPixels(double value, TLengthUnit unit, double dotsPerInch) {
  const double pixels = unit == TLengthUnit::Pixels ? value : value * InchesPer(unit) * dotsPerInch;
  return static_cast<int>(std::clamp<double>(std::round(pixels), 0, 1e9));
}

QSize ExportSize(QSize screen, int height) {
  // A 0x0 result is what Update reports as having no pixels.
  if (screen.height() <= 0 || height <= 0) return QSize(0, 0);
  const TSize size =
      ScaledPictureSize(TSize{screen.width(), screen.height()}, static_cast<double>(height) / screen.height());
  return QSize(size.cx, size.cy);
}

std::int64_t ExportBytes(QSize size, TExportFormat format) {
  // The product is taken in 64 bits, since width times height can overflow int.
  const std::int64_t pixels = std::int64_t{size.width()} * size.height();
  const int picture = format == TExportFormat::TransparentPng ? 4 : 3;
  const int file = format == TExportFormat::Png || format == TExportFormat::TransparentPng ? 2 : 3;
  // For 1000 x 1000 PNG: 1e6 * (3 + 2 + 2) = 7,000,000, plus 33,554,432 of overhead.
  return pixels * (picture + 2 + file) + kExportOverheadBytes;
}

// A binary search that assumes a height that fits means every smaller one fits too. It returns 0
// when even 1 pixel high does not fit, which makes Update refuse every size.
int LargestExportHeight(QSize screen, TExportFormat format, std::int64_t memoryBytes) {
  auto fits = [&](int height) {
    const QSize size = ExportSize(screen, height);
    if (std::int64_t{size.width()} * size.height() > MaxPicturePixels) return false;
    // A negative memoryBytes means the memory is unknown, so only the pixel limit applies.
    return memoryBytes < 0 || ExportBytes(size, format) <= memoryBytes;
  };
  if (!fits(1)) return 0;
  int lo = 1, hi = 1 << 20;  // fits(lo), and no picture this high can
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

std::int64_t AvailableMemoryBytes() {
  // The value is in kilobytes: "MemAvailable:  8000000 kB" gives 8000000 * 1024. An unreadable
  // file or a missing line gives -1, which LargestExportHeight treats as no memory limit.
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (!meminfo.open(QIODevice::ReadOnly)) return -1;
  while (!meminfo.atEnd()) {
    const QByteArray line = meminfo.readLine();
    if (!line.startsWith("MemAvailable:")) continue;
    bool ok = false;
    // 13 is the length of "MemAvailable:".
    const std::int64_t kilobytes = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? kilobytes * 1024 : -1;
  }
  return -1;
}

bool TiffWritable() { return QImageWriter::supportedImageFormats().contains("tiff"); }

QString FormatExtension(TExportFormat format) {
  switch (format) {
    case TExportFormat::Bmp: return QStringLiteral("bmp");
    case TExportFormat::Tiff: return QStringLiteral("tif");
    // Png and TransparentPng both end here.
    default: return QStringLiteral("png");
  }
}

TExportImageDialog::TExportImageDialog(const TExportImageSetup& setup, QWidget* parent)
    : QDialog(parent), setup_(setup) {
  setObjectName(QStringLiteral("dlgExportImage"));
  setWindowTitle(tr("Export Image"));

  format_ = new QComboBox(this);
  format_->setObjectName(QStringLiteral("cbExportFormat"));
  // Item data holds the enum value, which Result casts back.
  format_->addItem(tr("PNG"), int(TExportFormat::Png));
  format_->addItem(tr("PNG with transparent background"), int(TExportFormat::TransparentPng));
  format_->addItem(tr("BMP"), int(TExportFormat::Bmp));
  if (setup.TiffAvailable) format_->addItem(tr("TIFF"), int(TExportFormat::Tiff));

  height_ = new QDoubleSpinBox(this);
  height_->setObjectName(QStringLiteral("seExportHeight"));
  unit_ = new QComboBox(this);
  unit_->setObjectName(QStringLiteral("cbExportUnit"));
  unit_->addItem(tr("pixels"), int(TLengthUnit::Pixels));
  unit_->addItem(tr("mm"), int(TLengthUnit::Millimetres));
  unit_->addItem(tr("cm"), int(TLengthUnit::Centimetres));
  unit_->addItem(tr("inches"), int(TLengthUnit::Inches));
  // The units are added in enum order, so the index equals the enum value; this matches
  // shownUnit_'s default. No signal is connected yet, so UnitChanged does not run.
  unit_->setCurrentIndex(int(TLengthUnit::Millimetres));
  height_->setDecimals(DecimalsOf(TLengthUnit::Millimetres));
  // The range is set before the value so that the default of 100 is not clamped.
  height_->setRange(0.1, 100000);
  height_->setValue(kDefaultHeightMm);
  auto* heightRow = new QHBoxLayout;
  heightRow->addWidget(height_, 1);
  heightRow->addWidget(unit_);

  dpi_ = new QSpinBox(this);
  dpi_->setObjectName(QStringLiteral("seExportDpi"));
  dpi_->setRange(kMinDpi, kMaxDpi);
  dpi_->setValue(kDefaultDpi);
  dpi_->setSuffix(tr(" dpi"));

  size_ = new QLabel(this);
  size_->setObjectName(QStringLiteral("lblExportSize"));
  size_->setWordWrap(true);
  // Wide enough for the size on one line; a refusal wraps.
  size_->setMinimumWidth(size_->fontMetrics().horizontalAdvance(tr("%1 x %2 pixels, %3 x %4 mm")
                                                                      .arg(99999)
                                                                      .arg(99999)
                                                                      .arg(9999.9, 0, 'f', 1)
                                                                      .arg(9999.9, 0, 'f', 1)));

  file_ = new QLineEdit(setup.Path, this);
  file_->setObjectName(QStringLiteral("edExportFile"));
  // The filter and suffix are read from Result at each press, so they follow the format chosen
  // then.
  auto* fileRow = MakeSaveFileRow(this, file_, QStringLiteral("btnExportBrowse"), [this] {
    const TExportFormat format = Result().Format;
    const QString filter = format == TExportFormat::Bmp    ? tr("BMP Pictures (*.bmp)")
                           : format == TExportFormat::Tiff ? tr("TIFF Pictures (*.tif *.tiff)")
                                                           : tr("PNG Pictures (*.png)");
    return TSaveDialogSetup{tr("Export Image"), QStringLiteral("dlgExportImageFile"), filter, FormatExtension(format)};
  });

  auto* form = new QFormLayout;
  form->addRow(tr("Format:"), format_);
  form->addRow(tr("Height:"), heightRow);
  form->addRow(tr("Resolution:"), dpi_);
  form->addRow(tr("Picture:"), size_);
  form->addRow(tr("File:"), fileRow);

  buttons_ = AddExportButtons(this, form);

  connect(unit_, &QComboBox::currentIndexChanged, this, &TExportImageDialog::UnitChanged);
  connect(format_, &QComboBox::currentIndexChanged, this, &TExportImageDialog::FormatChanged);
  connect(height_, &QDoubleSpinBox::valueChanged, this, &TExportImageDialog::Update);
  // A new resolution makes a length another number of pixels.
  connect(dpi_, &QSpinBox::valueChanged, this, [this] {
    // In pixels the kept height is still exact, so it is kept.
    if (shownUnit_ != TLengthUnit::Pixels) keptPixels_ = 0;
    Update();
  });
  connect(file_, &QLineEdit::textChanged, this, &TExportImageDialog::Update);
  // Fills the label and the button state for the first time.
  FormatChanged();
}

// Without the kept value, 1181 px shown in inches at 300 dpi is 3.94 (1181 / 300 = 3.937), and
// 3.94 * 300 would export 1182 px.
int TExportImageDialog::HeightInPixels() const {
  // After a change of unit the height stays the one it was, to the pixel,
  // until the value is edited (the new unit's decimals may not say it).
  if (keptPixels_ > 0 && height_->value() == keptValue_) return keptPixels_;
  return LengthInPixels(height_->value(), static_cast<TLengthUnit>(unit_->currentData().toInt()), dpi_->value());
}

// The pixel height is worked out in the old unit, so shownUnit_ changes only after it.
void TExportImageDialog::UnitChanged() {
  // The same height, said in the new unit.
  const int pixels = keptPixels_ > 0 && height_->value() == keptValue_
                         ? keptPixels_
                         : LengthInPixels(height_->value(), shownUnit_, dpi_->value());
  shownUnit_ = static_cast<TLengthUnit>(unit_->currentData().toInt());
  {
    // Blocking keeps setDecimals and setValue from calling Update while keptValue_ is stale;
    // Update runs once at the end.
    const QSignalBlocker quiet(height_);
    height_->setDecimals(DecimalsOf(shownUnit_));
    // The minimum is one step of the shown precision: 1 px, 0.1 mm, 0.01 cm or 0.01 inches.
    height_->setMinimum(shownUnit_ == TLengthUnit::Pixels ? 1 : std::pow(10.0, -DecimalsOf(shownUnit_)));
    height_->setValue(shownUnit_ == TLengthUnit::Pixels ? pixels : pixels / (InchesPer(shownUnit_) * dpi_->value()));
  }
  keptPixels_ = pixels;
  // This is read after setValue, so it is the rounded value the box shows, the value
  // HeightInPixels compares against.
  keptValue_ = height_->value();
  Update();
}

void TExportImageDialog::FormatChanged() {
  // A file name with a picture extension takes the new format's.
  const QString path = file_->text();
  const QFileInfo info(path);
  const QString suffix = info.suffix().toLower();
  // Only the four picture extensions are replaced; a name with any other extension, or none, is
  // left alone.
  if (!path.isEmpty() && (suffix == "png" || suffix == "bmp" || suffix == "tif" || suffix == "tiff")) {
    const QSignalBlocker quiet(file_);
    // "a.tiff" becomes "a.png" when PNG is chosen. The blocker above keeps textChanged from
    // calling Update twice.
    file_->setText(path.left(path.size() - suffix.size()) + FormatExtension(Result().Format));
  }
  Update();
}

TExportImageResult TExportImageDialog::Result() const {
  TExportImageResult result;
  result.Format = static_cast<TExportFormat>(format_->currentData().toInt());
  result.DotsPerInch = dpi_->value();
  result.Size = ExportSize(setup_.ScreenSize, HeightInPixels());
  result.Scale = setup_.ScreenSize.height() > 0 ? double(result.Size.height()) / setup_.ScreenSize.height() : 1;
  result.Path = file_->text().trimmed();
  // An extension is added only when the name has none and it does not end in "/".
  if (!result.Path.isEmpty() && QFileInfo(result.Path).suffix().isEmpty() && !result.Path.endsWith(QLatin1Char('/')))
    result.Path += QLatin1Char('.') + FormatExtension(result.Format);
  return result;
}

void TExportImageDialog::Update() {
  const TExportImageResult result = Result();
  const QSize size = result.Size;
  const int largest = LargestExportHeight(setup_.ScreenSize, result.Format, setup_.MemoryBytes);
  // When largest is 0, every size is refused.
  refused_ = size.height() < 1 || size.height() > largest;
  // Millimetres per pixel at the chosen resolution.
  const double mm = kMmPerInch / result.DotsPerInch;
  if (size.height() < 1) {
    size_->setText(tr("The picture would have no pixels."));
  } else if (refused_) {
    size_->setText(tr("%1 x %2 pixels is too large to render here. The largest picture is %3 pixels high "
                      "(%4 mm at %5 dpi).")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(largest)
                       .arg(largest * mm, 0, 'f', 1)
                       .arg(result.DotsPerInch));
  } else {
    size_->setText(tr("%1 x %2 pixels, %3 x %4 mm")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(size.width() * mm, 0, 'f', 1)
                       .arg(size.height() * mm, 0, 'f', 1));
  }
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(!refused_ && !result.Path.isEmpty());
  // A refusal takes more lines: the dialog grows to show them, and goes
  // back to its height when the lines are gone.
  if (layout()) layout()->activate();
  const int needed = heightForWidth(width());
  if (needed > height()) {
    // Only the first growth records a height, so growing further still returns to the original.
    if (height_before_growing_ == 0) height_before_growing_ = height();
    resize(width(), needed);
  } else if (height_before_growing_ > 0 && !refused_) {
    resize(width(), std::max(needed, height_before_growing_));
    height_before_growing_ = 0;
  }
}

