// The symbol label on a screen with two device pixels per logical pixel: the
// screen shows the label rendered at twice its size (sharp), while the
// picture that Export and Copy take keeps its own size.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <string>

#include "label_picture.h"
#include "qt_app.h"
#include "widgets/bitmap_image.h"
#include "widgets/fx_label_widget.h"

namespace {

// Qt reads the scale factor when the application is made (on first use).
const bool kScaledScreen = qputenv("QT_SCALE_FACTOR", "2");

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB888); }

// What the widget puts on the screen, in device pixels.
QImage Shown(TFxLabelWidget& widget) { return Rgb(widget.grab().toImage()); }

// The label rendered at Scale, as the screen shows it (over white).
QImage Rendered(const TFxLabel& label, double scale) {
  TLabelPictureOptions options;
  options.Scale = scale;
  options.Transparent = label.Effect()->Transparent();
  QImage picture = BitmapImage(RenderLabelPicture(label, options));
  QImage over_white(picture.size(), QImage::Format_RGB888);
  over_white.fill(Qt::white);
  {
    QPainter painter(&over_white);
    painter.drawImage(0, 0, picture);
  }
  return over_white;
}

struct Change {
  std::string name;
  std::function<void(TFxLabelWidget&)> apply;
};

}  // namespace

TEST(LabelDeviceScaleTest, TheScreenShowsTheLabelRenderedAtTheDeviceScale) {
  ASSERT_TRUE(kScaledScreen);
  TestApp();
  TFxLabelWidget widget;
  widget.show();
  ASSERT_DOUBLE_EQ(widget.DeviceScale(), 2.0);
  // Showing it again renders neither the label nor the sharp picture anew.
  Shown(widget);
  const auto renders = widget.Label().RenderCount();
  Shown(widget);
  EXPECT_EQ(widget.Label().RenderCount(), renders);

  const Change changes[] = {
      {"start", [](TFxLabelWidget&) {}},
      {"new caption", [](TFxLabelWidget& w) { w.SetCaption(u"龍"); }},
      {"two characters", [](TFxLabelWidget& w) { w.SetCaption(u"福寿"); }},
      {"transparent", [](TFxLabelWidget& w) { w.Label().Effect()->SetTransparent(true); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    change.apply(widget);
    const TFxLabel& label = widget.Label();
    const QImage shown = Shown(widget);
    ASSERT_EQ(shown.size(), QSize(2 * label.Width(), 2 * label.Height()));
    EXPECT_EQ(shown, Rendered(label, 2));
    // Sharp: not the picture of the label's own size enlarged.
    const QImage enlarged = Rendered(label, 1).scaled(shown.size());
    EXPECT_NE(shown, enlarged);
    // Export and Copy: the picture's own size.
    EXPECT_EQ(widget.Snapshot().size(), QSize(label.Width(), label.Height()));
  }
}

TEST(LabelDeviceScaleTest, ZoomShowsTheSharpPictureEnlarged) {
  TestApp();
  TFxLabelWidget widget;
  widget.show();
  widget.SetZoom(2.0);
  const TFxLabel& label = widget.Label();
  const QImage shown = Shown(widget);
  const QImage sharp = Rendered(label, 2);
  ASSERT_EQ(shown.size(), 2 * sharp.size());
  // Whole zoom steps show each pixel of the sharp picture as a square.
  EXPECT_EQ(shown, sharp.scaled(shown.size()));
  EXPECT_EQ(widget.Snapshot().size(), QSize(label.Width(), label.Height()));
}
