#include "picture_box.h"

#include <QPainter>
#include <exception>

#include "platform/bitmap.h"
#include "platform/graphic.h"
#include "bitmap_image.h"

TPictureBox::TPictureBox(QWidget* parent) : QFrame(parent), picture_(std::make_unique<TPicture>()) {
  setFrameShape(QFrame::StyledPanel);
}

TPictureBox::~TPictureBox() = default;

bool TPictureBox::isEmpty() const { return picture_->Graphic() == nullptr; }

void TPictureBox::LoadFromFile(const QString& path) {
  const std::string name = path.toStdString();
  TPicture loaded;
  loaded.LoadFromFile(name);  // raises before anything here changes
  const auto* bitmap = dynamic_cast<const TBitmap*>(loaded.Graphic());
  QImage image = bitmap ? BitmapToImage(*bitmap) : QImage();
  picture_->Assign(&loaded);
  image_ = std::move(image);
  file_name_ = path;
  load_error_.clear();
  update();
  emit pictureChanged();
}

void TPictureBox::Clear() {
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
    load_error_ = QString::fromUtf8(e.what());
    emit loadFailed(load_error_);
  }
}

void TPictureBox::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.fillRect(area, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Window));
    if (!image_.isNull()) painter.drawImage(area, image_);
  }
  QFrame::paintEvent(event);
}
