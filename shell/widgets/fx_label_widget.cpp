#include "fx_label_widget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "bitmap_image.h"
#include "label_picture.h"

namespace {

// The scroll box behind the label is white.
constexpr TColor kSurfaceBackground = 0x00FFFFFF;

// Largest picture rendered again for a high-density screen; a larger label
// is shown enlarged, as on other screens, so that a change stays quick.
constexpr std::int64_t kMaxDevicePicturePixels = std::int64_t{16} << 20;

}  // namespace

void TFxLabelWidget::Host::Invalidate() {
  ++widget_.generation_;
  widget_.update();
  emit widget_.pictureChanged();
}

void TFxLabelWidget::Host::SizeChanged(std::int32_t width, std::int32_t height) {
  surface_.SetSize(width, height);
  widget_.FollowLabelSize();
}

QSize TFxLabelWidget::DisplaySize() const {
  if (!label_) return QSize();
  return QSize(static_cast<int>(std::lround(label_->Width() * zoom_)),
               static_cast<int>(std::lround(label_->Height() * zoom_)));
}

void TFxLabelWidget::FollowLabelSize() {
  // The label reports while it is being made, before label_ holds it.
  if (!label_) return;
  const QSize size = DisplaySize();
  if (this->size() != size) {
    following_label_ = true;
    resize(size);
    following_label_ = false;
  }
  // Also when hidden (Qt then delivers the resize event only at show).
  emit sizeChanged();
}

void TFxLabelWidget::SetZoom(double zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  FollowLabelSize();
  update();
}

TFxLabelWidget::TFxLabelWidget(QWidget* parent) : QWidget(parent), host_(*this) {
  setObjectName(QStringLiteral("FxLabel1"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  label_ = std::make_unique<TFxLabel>(&host_);
  // Every effect change climbs to the effect's handler and every font
  // change to the font's: note them while updating. (The colour and the
  // caption are compared when updating ends.)
  TFxFontEffect* effect = label_->Effect();
  effect->OnChanged = [this, forward = std::move(effect->OnChanged)](TNotifyClass* sender) {
    if (updating_) changed_while_updating_ = true;
    if (forward) forward(sender);
  };
  // The text effect (Effect.FontEffect) is the engine's and reports to the
  // label directly.
  TFxEffect* text_effect = label_->TextEngine()->Effect();
  text_effect->OnChanged = [this, forward = std::move(text_effect->OnChanged)](TNotifyClass* sender) {
    if (updating_) changed_while_updating_ = true;
    if (forward) forward(sender);
  };
  TFont& font = label_->Font();
  font.OnChange = [this, forward = std::move(font.OnChange)] {
    if (updating_) changed_while_updating_ = true;
    if (forward) forward();
  };
  host_.SizeChanged(label_->Width(), label_->Height());
  ApplyMainLabelSettings(*label_);
  label_->OnCaptionChange = [this](TFxGraphicControl*) { emit captionChanged(); };
}

void TFxLabelWidget::SetUpdating(bool on) {
  if (on == updating_) return;
  updating_ = on;
  if (on) {
    changed_while_updating_ = false;
    caption_before_update_ = label_->Caption();
    color_before_update_ = label_->Color();
    label_->IncludeState(csUpdating);
    return;
  }
  const bool changed = changed_while_updating_ || caption_before_update_ != label_->Caption() ||
                       color_before_update_ != label_->Color();
  changed_while_updating_ = false;
  caption_before_update_.clear();
  // The one rendering, still in the updating state: the label's resizing to
  // a new text size then asks for no nested renderings (the outer one goes
  // on with the final size and gives the same picture).
  constexpr TComponentState kOtherBlocks = csLoading | csReading | csWriting | csDestroying;
  if (changed && label_->Ready() && (label_->ComponentState() & kOtherBlocks) == 0) label_->Redraw();
  label_->ExcludeState(csUpdating);
}

TFxLabelWidget::~TFxLabelWidget() = default;

TScopedFlag HoldLabelUpdating(TFxLabelWidget* label, std::optional<bool> value) {
  if (!label) return TScopedFlag(nullptr, nullptr, value);
  return TScopedFlag([label] { return label->Updating(); }, [label](bool on) { label->SetUpdating(on); }, value);
}

void TFxLabelWidget::SetCaption(const std::u16string& caption) { label_->SetCaption(caption); }

void TFxLabelWidget::SetFontName(const std::string& name) { label_->Font().SetName(name); }

TBitmap& TFxLabelWidget::PaintSurface() {
  TBitmap& surface = host_.Surface();
  if (surface.Width() != label_->Width() || surface.Height() != label_->Height())
    surface.SetSize(label_->Width(), label_->Height());
  if (label_->Effect()->Transparent()) {
    TCanvas& canvas = surface.Canvas();
    canvas.Brush.Color = kSurfaceBackground;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect{0, 0, surface.Width(), surface.Height()});
  }
  label_->Paint();
  return surface;
}

QImage TFxLabelWidget::Snapshot() { return BitmapView(PaintSurface()).copy(); }

QImage TFxLabelWidget::DevicePicture(double scale) {
  if (device_generation_ == generation_ && device_scale_ == scale) return device_picture_;
  device_generation_ = generation_;
  device_scale_ = scale;
  device_picture_ = QImage();
  const TSize size = LabelPictureSize(*label_, scale);
  if (size.cx <= 0 || size.cy <= 0 || std::int64_t{size.cx} * size.cy > kMaxDevicePicturePixels) return device_picture_;
  try {
    TLabelPictureOptions options;
    options.Scale = scale;
    options.Transparent = label_->Effect()->Transparent();
    device_picture_ = BitmapImage(RenderLabelPicture(*label_, options));
  } catch (const std::exception&) {
    device_picture_ = QImage();
  }
  device_picture_.setDevicePixelRatio(scale);
  return device_picture_;
}

void TFxLabelWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  const QSize shown = DisplaySize();
  // On a high-density screen the label rendered at the device's scale.
  const double device = DeviceScale();
  // The label brings its own picture up to date first.
  QImage image = BitmapView(PaintSurface());
  if (device > 1 && !image.isNull()) {
    const QImage sharp = DevicePicture(device);
    if (!sharp.isNull()) image = sharp;
  }
  if (image.isNull()) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  if (image.hasAlphaChannel()) painter.fillRect(QRect(QPoint(0, 0), shown), Qt::white);
  if (zoom_ == 1.0) {
    painter.drawImage(QRectF(0, 0, shown.width(), shown.height()), image);
  } else {
    // Shrunk or enlarged by a fraction: smoothed. Whole multiples show the
    // picture's pixels as crisp squares, as design programs do.
    const bool whole = zoom_ >= 2.0 && zoom_ == std::floor(zoom_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
    painter.drawImage(QRectF(0, 0, shown.width(), shown.height()), image);
  }
  // A widget a layout stretched beyond the picture shows white there.
  if (shown.width() < width()) painter.fillRect(shown.width(), 0, width() - shown.width(), height(), Qt::white);
  if (shown.height() < height()) painter.fillRect(0, shown.height(), shown.width(), height() - shown.height(), Qt::white);
}

void TFxLabelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A size from outside (not one the label chose) goes to the label, in
  // picture pixels; it renders for it and reports back through the host.
  if (following_label_) return;
  label_->SetBounds(static_cast<std::int32_t>(std::lround(width() / zoom_)),
                    static_cast<std::int32_t>(std::lround(height() / zoom_)));
}
