/*
 * Implements the texture picture box. A TPicture read by the renderer's reader is kept alongside a
 * QImage made from it, and paintEvent stretches that image over the panel colour. setFileName is
 * the script entry point: an empty path clears the box, otherwise LoadFromFile runs and a failure
 * becomes loadError plus the loadFailed signal instead of an exception. pictureChanged follows a
 * load, and a clear that removed something.
 */
#include "picture_box.h"

#include <QPainter>
#include <exception>

#include "platform/bitmap.h"
#include "platform/graphic.h"
#include "bitmap_image.h"

namespace {

// The picture as shown: a bitmap as it is, an alpha picture with its alpha.
QImage GraphicToImage(const TGraphic* graphic) {
  // A bitmap goes through BitmapToImage; an alpha image is copied pixel by pixel, its four bytes
  // taken as blue, green, red, alpha; any other graphic gives a null image.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) return BitmapToImage(*bitmap);
  const auto* alpha = dynamic_cast<const TAlphaImage*>(graphic);
  if (!alpha || alpha->Empty()) return QImage();
  QImage image(alpha->Width(), alpha->Height(), QImage::Format_ARGB32);
  for (int y = 0; y < alpha->Height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint8_t* p = alpha->Pixel(0, y);
    for (int x = 0; x < alpha->Width(); ++x, p += 4) line[x] = qRgba(p[2], p[1], p[0], p[3]);
  }
  return image;
}

}  // namespace

QString TPictureBox::FileFilter() {
  // Upper-case patterns too: the desktop's own (GTK) dialog matches names
  // case-sensitively.
  return tr("Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.BMP *.PNG *.JPG *.JPEG *.GIF);;"
            "Windows bitmaps (*.bmp *.BMP);;PNG pictures (*.png *.PNG);;"
            "JPEG pictures (*.jpg *.jpeg *.JPG *.JPEG);;GIF pictures (*.gif *.GIF)");
}

TPictureBox::TPictureBox(QWidget* parent) : QFrame(parent), picture_(std::make_unique<TPicture>()) {
  setFrameShape(QFrame::StyledPanel);
}

TPictureBox::~TPictureBox() = default;

bool TPictureBox::isEmpty() const { return picture_->Graphic() == nullptr; }

void TPictureBox::LoadFromFile(const QString& path) {
  const std::string name = path.toStdString();
  TPicture loaded;
  // Reading and converting, the steps that can throw, happen before any member changes, so a
  // failure keeps the current picture, file name and error.
  loaded.LoadFromFile(name);  // raises before anything here changes
  QImage image = GraphicToImage(loaded.Graphic());
  picture_->Assign(&loaded);
  image_ = std::move(image);
  file_name_ = path;
  load_error_.clear();
  update();
  emit pictureChanged();
}

void TPictureBox::Clear() {
  // Taken before clearing, so clearing an already empty box emits nothing.
  const bool had = !isEmpty() || !file_name_.isEmpty();
  picture_->Clear();
  image_ = QImage();
  file_name_.clear();
  load_error_.clear();
  update();
  if (had) emit pictureChanged();
}

void TPictureBox::setFileName(const QString& path) {
  if (path.isEmpty()) {
    Clear();
    return;
  }
  try {
    LoadFromFile(path);
  } catch (const std::exception& e) {
    // The previous picture and file name stay; only the error text changes.
    load_error_ = QString::fromUtf8(e.what());
    emit loadFailed(load_error_);
  }
}

void TPictureBox::paintEvent(QPaintEvent* event) {
  {
    // The painter closes at the end of this scope, before QFrame paints the frame with its own
    // painter.
    QPainter painter(this);
    const QRect area = contentsRect();
    // The panel colour shows for an empty box and under transparent parts of an alpha picture; the
    // image is stretched to the contents rect regardless of its aspect ratio.
    painter.fillRect(area, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Window));
    if (!image_.isNull()) painter.drawImage(area, image_);
  }
  QFrame::paintEvent(event);
}
