#pragma once
// The symbol label of the main window: a QWidget that shows a TFxLabel. The
// label renders into its own 24-bit picture at every settings change; the
// widget follows the label's size and paints by copying the picture, scaled
// by the view's zoom (zooming never renders the label again).

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "graphic_control.h"
#include "label.h"
#include "platform/bitmap.h"
#include "platform/scoped_flag.h"

class TFxLabelWidget : public QWidget {
  Q_OBJECT
  // While true the label ignores render requests (component state
  // csUpdating), so that a script can set several values at once; switching
  // it off renders once if anything changed meanwhile.
  Q_PROPERTY(bool Updating READ Updating WRITE SetUpdating)

 public:
  // Made with the main window label's stored settings (caption "国",
  // character height 133, high quality, soft shadow, white back colour).
  explicit TFxLabelWidget(QWidget* parent = nullptr);
  ~TFxLabelWidget() override;

  TFxLabel& Label() { return *label_; }
  const TFxLabel& Label() const { return *label_; }

  const std::u16string& Caption() const { return label_->Caption(); }
  void SetCaption(const std::u16string& caption);
  const std::string& FontName() const { return label_->Font().Name(); }
  void SetFontName(const std::string& name);

  bool Updating() const { return updating_; }
  void SetUpdating(bool on);

  // The picture as shown: the label's picture (opaque), or the label painted
  // over the scroll box's white (transparent). Always at the picture's own
  // size, whatever the zoom.
  QImage Snapshot();

  // How large the picture is shown: 1 is one picture pixel per logical
  // pixel of the screen. Limited to kMinZoom..kMaxZoom; the widget's
  // size follows, the label is not rendered again.
  static constexpr double kMinZoom = 0.1;
  static constexpr double kMaxZoom = 8.0;
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  // Device pixels per logical pixel of the screen the widget is on. Above 1
  // the widget shows the label rendered again at that scale (sharp, not the
  // picture enlarged); Export and Copy keep the picture's own size.
  double DeviceScale() const { return devicePixelRatioF(); }
  // The widget's size for the label's picture at the current zoom.
  QSize DisplaySize() const;

 signals:
  // The widget's size changed (the label follows its text, or the zoom).
  void sizeChanged();
  // The caption was set (by the program or a script), before it renders.
  void captionChanged();
  // The label rendered its picture again (a setting or its text changed).
  void pictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Host : public TControlHost {
   public:
    explicit Host(TFxLabelWidget& widget) : widget_(widget), surface_(pf24bit) {}
    void Invalidate() override;
    TCanvas& Canvas() override { return surface_.Canvas(); }
    void SizeChanged(std::int32_t width, std::int32_t height) override;
    TBitmap& Surface() { return surface_; }

   private:
    TFxLabelWidget& widget_;
    TBitmap surface_;
  };

  // Paints the label onto the surface and returns it.
  TBitmap& PaintSurface();
  // The label's picture at Scale for the screen, rendered when the label
  // has rendered since the last one (or the scale changed); a null image
  // when it cannot be rendered (too large), so that the picture is shown
  // enlarged instead.
  QImage DevicePicture(double scale);

  Host host_;
  std::unique_ptr<TFxLabel> label_;
  // Updating: the caption at its start, and whether a render request was
  // held back since.
  bool updating_ = false;
  bool changed_while_updating_ = false;
  std::u16string caption_before_update_;
  TColor color_before_update_ = 0;
  // Set while the widget follows a size the label chose, so that Qt's
  // resize notification does not hand the same size back to the label.
  bool following_label_ = false;
  double zoom_ = 1.0;
  // Counts the label's requests to be shown again; the picture for the
  // screen's device scale belongs to one count.
  std::int64_t generation_ = 0;
  QImage device_picture_;
  std::int64_t device_generation_ = -1;
  double device_scale_ = 0;

  void FollowLabelSize();
};

// Holds a label's Updating for a scope. Switched on (value true),
// everything set meanwhile renders once when the scope ends, unless an outer
// scope holds it too; with nullopt only an Updating the scope leaves
// switched on is switched off again. A null label holds nothing.
TScopedFlag HoldLabelUpdating(TFxLabelWidget* label, std::optional<bool> value = true);
