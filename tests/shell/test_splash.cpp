// The start-up picture and the About box.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <set>

#include "platform/bitmap.h"
#include "qt_app.h"
#include "splash.h"
#include "splash_picture.h"

namespace {

// Every fourth pixel in both directions is sampled; more than 50 distinct colours means the
// picture is not flat.
TEST(SplashPicture, IsTheDesignedSizeAndNotBlank) {
  TestApp();
  const QImage picture = RenderSplashPicture();
  ASSERT_EQ(picture.size(), QSize(500, 288));
  std::set<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 4)
    for (int x = 0; x < picture.width(); x += 4) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 50u);
  // The glyph is drawn in a light colour over the dark background.
  int light = 0;
  // In the area x 40 to 259, y 20 to 269, more than 2000 pixels must have a grey level above 150.
  for (int y = 20; y < 270; ++y)
    for (int x = 40; x < 260; ++x)
      if (qGray(picture.pixel(x, y)) > 150) ++light;
  EXPECT_GT(light, 2000);
}

// As the start-up screen the window is frameless, 495 by 289, and keeps its lower panel hidden.
TEST(Splash, StartUpShowsThePictureOnly) {
  TestApp();
  TfrmSplash splash;
  splash.PrepareAsStartUp();
  splash.show();
  EXPECT_EQ(splash.objectName(), QStringLiteral("frmSplash"));
  EXPECT_EQ(splash.size(), QSize(495, 289));
  EXPECT_FALSE(splash.LowerPanel()->isVisible());
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// As the About box it is 499 by 460 and shows the lower panel with the links tab; OK hides it with
// result Accepted.
TEST(Splash, AboutShowsTheLowerPanelWithLinksAndOk) {
  TestApp();
  TfrmSplash about;
  about.PrepareAsAbout();
  about.show();
  EXPECT_EQ(about.size(), QSize(499, 460));
  EXPECT_TRUE(about.LowerPanel()->isVisible());
  EXPECT_EQ(about.LowerPanel()->objectName(), QStringLiteral("GroupBox1"));
  auto* tabs = about.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Links / Acknowledgements"));
  QStringList texts;
  for (QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Read latest news, info, tutorials \non programs:")));
  // value(0) gives an empty string when no label matches, so the two checks below fail instead of
  // reading past the list.
  const QString link = texts.filter(QStringLiteral("Click here to visit Website:")).value(0);
  EXPECT_TRUE(link.contains(QLatin1String("underline")));
  EXPECT_TRUE(link.contains(QLatin1String("#0000ff")));
  QPushButton* ok = nullptr;
  for (QPushButton* button : about.findChildren<QPushButton*>())
    if (button->text() == QLatin1String("OK")) ok = button;
  ASSERT_NE(ok, nullptr);
  ok->click();
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace
