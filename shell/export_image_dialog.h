#pragma once
// The dialog of File > "Export Image...": the symbol's picture at a chosen
// size. The size is the picture's height, in pixels or as a length (mm, cm
// or inches) at a resolution of 72 to 1200 dpi; the width follows the
// picture's proportions, and both are shown as they change, in pixels and
// in millimetres. A size that cannot be rendered - above MaxPicturePixels
// or beyond the memory free for it - is refused here, naming the largest
// that can. The window opens the dialog and acts on its plain result.

#include <QDialog>
#include <QSize>
#include <QString>
#include <cstdint>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

#include "output_commands.h"

enum class TLengthUnit { Pixels, Millimetres, Centimetres, Inches };

// What the dialog starts from.
struct TExportImageSetup {
  QSize ScreenSize;               // the label's picture
  QString Path;                   // a suggested file name, may be empty
  std::int64_t MemoryBytes = -1;  // memory free for the rendering; < 0: not known
  bool TiffAvailable = false;     // offer TIFF
};

// What the user chose.
struct TExportImageResult {
  QString Path;  // with the format's extension when it had none
  TExportFormat Format = TExportFormat::Png;
  QSize Size;         // the picture's, in pixels
  double Scale = 1;   // of the label's picture: Size's height / the screen height
  double DotsPerInch = 300;
};

// Pixels of a length at a resolution, rounded; Pixels stays as it is.
int LengthInPixels(double value, TLengthUnit unit, double dotsPerInch);
// The picture's size for a height in pixels: the width in the screen
// picture's proportions, rounded as the renderer rounds it.
QSize ExportSize(QSize screen, int height);
// Bytes an export of a picture of `size` needs at its height: the picture
// (3 or, transparent, 4 bytes a pixel), the text's and the shadow's masks
// (1 each) and the encoded file (BMP and TIFF 3, PNG 2), and 32 MB.
std::int64_t ExportBytes(QSize size, TExportFormat format);
// The largest height that can be exported: a picture of at most
// MaxPicturePixels and, when memoryBytes >= 0, ExportBytes within it.
int LargestExportHeight(QSize screen, TExportFormat format, std::int64_t memoryBytes);
// The memory the system has free for new allocations, or -1 when it does
// not say.
std::int64_t AvailableMemoryBytes();
// True when Qt can write TIFF files (its image format plug-ins are there).
bool TiffWritable();
// The file extension of a format: "png", "bmp" or "tif".
QString FormatExtension(TExportFormat format);

class TExportImageDialog : public QDialog {
  Q_OBJECT

 public:
  // Controls (object names): cbExportFormat, seExportHeight,
  // cbExportUnit, seExportDpi, lblExportSize, edExportFile,
  // btnExportBrowse; the Export button is enabled while the size and the
  // file name can be used.
  explicit TExportImageDialog(const TExportImageSetup& setup, QWidget* parent = nullptr);

  // The choice as it stands.
  TExportImageResult Result() const;
  // True while the size is refused; lblExportSize says why.
  bool Refused() const { return refused_; }

 private:
  void UnitChanged();
  void FormatChanged();
  void Update();
  int HeightInPixels() const;

  TExportImageSetup setup_;
  QComboBox* format_ = nullptr;
  QDoubleSpinBox* height_ = nullptr;
  QComboBox* unit_ = nullptr;
  QSpinBox* dpi_ = nullptr;
  QLabel* size_ = nullptr;
  QLineEdit* file_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  TLengthUnit shownUnit_ = TLengthUnit::Millimetres;
  // The height in pixels kept across a change of unit, and the value shown
  // for it then (0: none kept).
  int keptPixels_ = 0;
  double keptValue_ = 0;
  bool refused_ = false;
  // The height the dialog had before a refusal's lines made it grow (0: it
  // did not grow), so that it goes back once the size is accepted again.
  int height_before_growing_ = 0;
};
