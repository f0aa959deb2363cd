// Help and About: F1 opens the help shipped beside the program in the
// program's own help window; the page describes every command of the menus
// and every setting, and its pictures (made by the build with the program's
// renderer) are there; About names the version.

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>
#include <memory>

#include "document/symbol_state.h"
#include "effect_schema.h"
#include "help_window.h"
#include "main_window.h"
#include "qt_app.h"
#include "splash.h"

namespace {

const QString kProgram = QStringLiteral(VELMORA_BINARY_DIR "/shell/velmora");

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    if (!QFileInfo::exists(HelpPagePath(QFileInfo(kProgram).absolutePath())))
      GTEST_SKIP() << "the help is not built beside velmora";
    TfrmTavixOptions options;
    options.startScripts = false;
    options.programPath = kProgram.toStdString();
    options.ask = [](const QString&, int, int) { return int(QMessageBox::Discard); };
    window = std::make_unique<TfrmTavix>(nullptr, options);
    window->show();
  }
  // Help > Help, the command of F1.
  THelpWindow* OpenHelp() {
    auto* command = window->findChild<QAction*>(QStringLiteral("dxBarButton1"));
    EXPECT_TRUE(command && command->shortcuts().contains(QKeySequence(Qt::Key_F1)));
    if (command) command->trigger();
    return window->findChild<THelpWindow*>();
  }
  std::unique_ptr<TfrmTavix> window;
};

// A menu entry as the user reads it: "Save &As..." is "Save As...",
// "Pronunciation && Meaning" is "Pronunciation & Meaning".
QString Plain(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

TEST_F(HelpTest, HelpShowsTheShippedPageThatDescribesEveryCommandAndSetting) {
  THelpWindow* help = OpenHelp();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->Browser()->source().toLocalFile(),
            QFileInfo(HelpPagePath(QFileInfo(kProgram).absolutePath())).absoluteFilePath());
  const QString page = help->Browser()->toPlainText();

  // Every entry of every menu (the recent files are the user's own).
  std::vector<QMenu*> menus;
  for (QAction* action : window->menuBar()->actions())
    if (action->menu()) menus.push_back(action->menu());
  int entries = 0;
  for (std::size_t i = 0; i < menus.size(); ++i) {
    for (QAction* action : menus[i]->actions()) {
      if (action->isSeparator()) continue;
      if (action->menu() && action->menu()->objectName() != QLatin1String("dxBarOpenRecent"))
        menus.push_back(action->menu());
      ++entries;
      EXPECT_TRUE(page.contains(Plain(action->text()))) << Plain(action->text()).toStdString();
    }
  }
  EXPECT_GE(entries, 40);

  // Every setting under the name the Undo entry gives it.
  for (const TSettingRow& row : SettingRows())
    EXPECT_TRUE(page.contains(SettingName(row.Key))) << SettingName(row.Key).toStdString();

  // Help again raises the same window.
  EXPECT_EQ(OpenHelp(), help);
  EXPECT_EQ(window->findChildren<THelpWindow*>().size(), 1);
  help->close();
}

TEST_F(HelpTest, EveryPictureOfThePageIsThereAndWasDrawnByTheProgram) {
  const QString page_path = HelpPagePath(QFileInfo(kProgram).absolutePath());
  QFile file(page_path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
  THelpWindow* help = OpenHelp();
  ASSERT_NE(help, nullptr);
  int pictures = 0;
  for (QRegularExpressionMatchIterator it = image.globalMatch(html); it.hasNext();) {
    const QString name = it.next().captured(1);
    SCOPED_TRACE(name.toStdString());
    ++pictures;
    EXPECT_TRUE(name.startsWith(QLatin1String("pictures/")));
    const QImage picture(QFileInfo(page_path).absolutePath() + QLatin1Char('/') + name);
    ASSERT_FALSE(picture.isNull());
    // The symbol on its background: not one flat colour.
    bool varied = false;
    for (int y = 0; y < picture.height() && !varied; ++y)
      for (int x = 0; x < picture.width() && !varied; ++x) varied = picture.pixel(x, y) != picture.pixel(0, 0);
    EXPECT_TRUE(varied);
    // The help window shows it.
    const QVariant shown = help->Browser()->document()->resource(QTextDocument::ImageResource, QUrl(name));
    EXPECT_TRUE(shown.isValid());
  }
  EXPECT_GE(pictures, 12);
  help->close();
}

TEST(About, NamesTheVersion) {
  TestApp();
  TfrmSplash about;
  about.PrepareAsAbout();
  bool named = false;
  for (QLabel* label : about.findChildren<QLabel*>())
    named = named || (label->isVisibleTo(&about) && label->text().contains(QStringLiteral(VELMORA_VERSION)));
  EXPECT_TRUE(named);
}

}  // namespace
