// The window as a user sees it, with the real scripts: at the start size and
// at 1280 x 800 no caption is shortened and every tool bar item is on
// screen; the symbol field; the gallery and the style list in step;
// thumbnails of the symbol; zoom; the themes.

#include "cycle_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionDockWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include "theme.h"
#include "widgets/style_caption.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

// The user's configuration of this test program: a folder of its own.
QString ConfigFolder() {
  // Created on the first call and kept until the program exits, so every test shares one folder,
  // and it is removed at exit.
  static QTemporaryDir folder;
  return folder.path();
}

// Each test starts from the window at 791 x 590, the start size the elision test also checks.
class LookTest : public CycleTest {
 protected:
  // Points user-scope settings of both formats at the temporary folder before any test, so theme
  // choices are written there and not into the user's own configuration.
  static void SetUpTestSuite() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ConfigFolder());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ConfigFolder());
  }
  void SetUp() override {
    CycleTest::SetUp();
    // Earlier tests resize the window, so the start size is set again here.
    window().resize(791, 590);
    Settle();
  }
  static TfrmTavix& window() { return CycleWindow(); }
  // Lets posted layout and paint events run.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Runs the event loop until done() or two seconds have passed.
  static bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
};

// ------------------------------------------------------------ no elision

// The text as shown: a mnemonic's ampersand takes no room ("&&" shows one).
QString Shown(QString text) {
  // Pairs are first turned into a marker byte, so removing single ampersands spares them. Example:
  // "Save && &Quit" becomes "Save \x01 &Quit", then "Save \x01 Quit", then "Save & Quit".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Gives "class objectName "text"", so a failure message says which widget is cut.
std::string Describe(const QWidget* widget, const QString& text) {
  return (widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName() + QStringLiteral(" \"") +
          text + QStringLiteral("\""))
      .toStdString();
}

// Every caption on screen that its rectangle does not hold (so the style
// would shorten or cut it), as "class name "text"".
std::vector<std::string> CutCaptions(QMainWindow& window) {
  std::vector<std::string> cut;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    // Only visible widgets whose top-level window is this one; separate windows are not measured.
    if (!widget->isVisible() || widget->window() != &window) continue;
    QStyle* style = widget->style();
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      // A QLabel treats & as a mnemonic only when it has a buddy; otherwise the ampersand is shown
      // as text.
      const QString text = label->buddy() ? Shown(label->text()) : label->text();
      if (text.isEmpty()) continue;
      const QRect room = label->contentsRect();
      // A wrapping label must hold the wrapped text's height; a single-line label must hold its
      // width.
      const bool fits = label->wordWrap()
                            ? metrics.boundingRect(room, Qt::TextWordWrap, text).height() <= room.height()
                            : metrics.horizontalAdvance(text) <= room.width();
      if (!fits) cut.push_back(Describe(label, text));
    } else if (auto* tool = qobject_cast<QToolButton*>(widget)) {
      // Icon-only buttons and empty texts show no caption to cut.
      if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty()) continue;
      // A tool button narrower than its size hint has shortened its text.
      if (tool->width() < tool->sizeHint().width()) cut.push_back(Describe(tool, tool->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (button->text().isEmpty()) continue;
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      option.icon = button->icon();
      option.iconSize = button->iconSize();
      // The text area the style gives depends on the kind of button, so the matching sub-element
      // is measured.
      const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
                                          : qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                                                : QStyle::SE_PushButtonContents;
      if (metrics.horizontalAdvance(Shown(button->text())) > style->subElementRect(contents, &option, button).width())
        cut.push_back(Describe(button, button->text()));
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      // Tabs laid out across are compared by width, and side tabs by height.
      const bool across = tabs->shape() == QTabBar::RoundedNorth || tabs->shape() == QTabBar::RoundedSouth ||
                          tabs->shape() == QTabBar::TriangularNorth || tabs->shape() == QTabBar::TriangularSouth;
      const QSize wanted = tabs->sizeHint();
      const bool fits = across ? wanted.width() <= tabs->width() : wanted.height() <= tabs->height();
      // Every tab is reported when the bar is too small, or when that tab reaches outside it.
      for (int i = 0; i < tabs->count(); ++i)
        if (!fits || !tabs->rect().contains(tabs->tabRect(i))) cut.push_back(Describe(tabs, tabs->tabText(i)));
    } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
      if (dock->isFloating()) continue;
      QStyleOptionDockWidget option;
      option.initFrom(dock);
      option.title = dock->windowTitle();
      option.closable = dock->features().testFlag(QDockWidget::DockWidgetClosable);
      option.movable = dock->features().testFlag(QDockWidget::DockWidgetMovable);
      option.floatable = dock->features().testFlag(QDockWidget::DockWidgetFloatable);
      // The title bar's height is taken as the font's height plus 8.
      option.rect = QRect(0, 0, dock->width(), metrics.height() + 8);
      const QRect title = style->subElementRect(QStyle::SE_DockWidgetTitleBarText, &option, dock);
      if (metrics.horizontalAdvance(option.title) > title.width()) cut.push_back(Describe(dock, option.title));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      // The style list may show any style's name: the longest must fit.
      const bool styles = qobject_cast<TStyleCombo*>(combo) != nullptr;
      // For the style list, text becomes the widest StyleShortName among all items, because the
      // list may show any style.
      QString text = styles ? QString() : combo->currentText();
      if (styles)
        for (int i = 0; i < combo->count(); ++i)
          if (const QString name = StyleShortName(combo->itemText(i));
              metrics.horizontalAdvance(name) > metrics.horizontalAdvance(text))
            text = name;
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = combo->isEditable();
      option.currentText = text;
      const QRect field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
      if (metrics.horizontalAdvance(text) > field.width()) cut.push_back(Describe(combo, text));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      // A group box title is compared with the box's whole width.
      if (!group->title().isEmpty() && metrics.horizontalAdvance(Shown(group->title())) > group->width())
        cut.push_back(Describe(group, group->title()));
    }
  }
  // Menu titles all on the menu bar.
  QMenuBar* menus = window.menuBar();
  // A menu title with empty geometry, or one lying outside the bar, is not shown on it.
  for (QAction* menu : menus->actions()) {
    const QRect at = menus->actionGeometry(menu);
    if (at.isEmpty() || !menus->rect().contains(at)) cut.push_back(Describe(menus, menu->text()));
  }
  return cut;
}

// Tool bar items that are not wholly on screen (hidden behind an overflow
// button, or beyond the window's edge).
std::vector<std::string> HiddenBarItems(QMainWindow& window) {
  std::vector<std::string> hidden;
  for (QToolBar* bar : window.findChildren<QToolBar*>()) {
    // A tool bar reaching beyond the window is listed by its position and size.
    if (!window.rect().contains(bar->geometry()))
      hidden.push_back(bar->objectName().toStdString() + " at " + std::to_string(bar->x()) + "," +
                       std::to_string(bar->y()) + " " + std::to_string(bar->width()) + "x" +
                       std::to_string(bar->height()));
    // Qt gives this object name to the extension button a tool bar shows when its items do not
    // fit, so a visible one means items are hidden behind it.
    for (QToolButton* overflow : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
      if (overflow->isVisible()) hidden.push_back(bar->objectName().toStdString() + " overflow button");
    for (QAction* action : bar->actions()) {
      QWidget* item = bar->widgetForAction(action);
      // Separators, hidden actions and actions with no widget show nothing to check.
      if (action->isSeparator() || !item || !action->isVisible()) continue;
      if (!item->isVisible() || !bar->rect().contains(item->geometry()))
        hidden.push_back(bar->objectName().toStdString() + " " +
                         (action->objectName().isEmpty() ? item->objectName() : action->objectName()).toStdString());
    }
  }
  return hidden;
}

TEST_F(LookTest, NoCaptionIsCutAndEveryBarItemShowsAtBothSizes) {
  // When this environment variable names a folder, the grab at each size is saved there as a PNG.
  const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOTS");
  for (QSize size : {QSize(791, 590), QSize(1280, 800)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    window().resize(size);
    Settle();
    // The window really takes the size: its minimum is not larger.
    EXPECT_EQ(window().size(), size);
    const QImage shot = window().grab().toImage();
    ASSERT_EQ(shot.size(), size);
    if (!shots.isEmpty())
      shot.save(QStringLiteral("%1/window-%2x%3.png").arg(shots).arg(size.width()).arg(size.height()));
    // Compared with an empty vector, so a failure lists each cut caption.
    EXPECT_EQ(CutCaptions(window()), std::vector<std::string>{});
    EXPECT_EQ(HiddenBarItems(window()), std::vector<std::string>{});
    // The settings pages: all six tabs in reach.
    auto* pages = Find<QTabWidget>("pgcTexture");
    for (int i = 0; i < pages->count(); ++i) EXPECT_TRUE(pages->tabBar()->rect().contains(pages->tabBar()->tabRect(i)));
  }
}

// The minimum size hint is at most the start width, yet the scroll area still gets at least 240
// pixels.
TEST_F(LookTest, TheSmallestWindowKeepsTheSymbolAreaWide) {
  window().resize(window().minimumSizeHint());
  Settle();
  EXPECT_LE(window().width(), 791);
  EXPECT_GE(window().ScrollBox()->width(), 240);
}

// ------------------------------------------------------------ symbol field

// One key press per character, as a keyboard or an input method gives it.
void Type(QWidget* field, const QString& text) {
  // Sends one key press per character, with key code 0 and only the text, as an input method does.
  // A surrogate pair goes as one event of length 2, and i then skips its second half.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, length));
    QCoreApplication::sendEvent(field, &press);
    i += length - 1;
  }
}

void PressEnter(QWidget* field) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(field, &press);
}

// Every way of entering text sets the label's caption with exactly one render, and the field then
// shows the caption.
TEST_F(LookTest, SymbolFieldSetsTheLabelWithOneRendering) {
  QLineEdit* field = window().SymbolField();
  ASSERT_NE(field, nullptr);
  struct Case {
    const char* what;
    std::function<void(QLineEdit*)> input;
    std::u16string caption;  // the label's caption afterwards
    bool by_pause;           // shown only after the pause in typing
  };
  const Case cases[] = {
      {"typed, Enter", [](QLineEdit* f) { Type(f, QStringLiteral("永和")); PressEnter(f); }, u"永和", false},
      {"typed, pause", [](QLineEdit* f) { Type(f, QStringLiteral("福")); }, u"福", true},
      {"pasted with a line break and more than 16 characters",
       [](QLineEdit* f) {
         // The pasted text is 5 + 14 characters with a line break. The caption drops the break and
         // keeps the first 16: five, then eleven more.
         QApplication::clipboard()->setText(QStringLiteral("一二三四五\n六七八九十一二三四五六七八九"));
         f->paste();
         PressEnter(f);
       },
       u"一二三四五六七八九十一二三四五六", false},
      {"a character beyond the basic plane counts once",
       [](QLineEdit* f) { Type(f, QString::fromStdU16String(u"\U00020000国")); PressEnter(f); }, u"\U00020000国",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty field, and the render count is taken just before the input.
    field->clear();
    const std::int64_t before = Renders();
    c.input(field);
    if (c.by_pause) {
      // Checked before any events run: the caption must not have changed yet.
      EXPECT_NE(TheLabel().Caption(), c.caption);  // not at once: typing goes on first
      EXPECT_TRUE(WaitFor([&] { return TheLabel().Caption() == c.caption; }));
    }
    EXPECT_EQ(TheLabel().Caption(), c.caption);
    EXPECT_EQ(Renders() - before, 1);
    EXPECT_EQ(field->text().toStdU16String(), c.caption);
  }

  // An emptied field changes nothing.
  const std::u16string shown = TheLabel().Caption();
  const std::int64_t before = Renders();
  // Emptying the field and pressing Enter neither renders nor changes the caption.
  field->clear();
  PressEnter(field);
  EXPECT_EQ(Renders(), before);
  EXPECT_EQ(TheLabel().Caption(), shown);
  // The tree and the translation list fill the field (both change the
  // symbol through ChangeMainText), and so does a script.
  window().ChangeMainText(u"龙");
  EXPECT_EQ(field->text(), QStringLiteral("龙"));
  // A script assigning the label's caption also updates the field.
  host->Execute("spam.MainForm.FxLabel1.Caption = u'\u9f99\u98de'");
  EXPECT_EQ(field->text(), QStringLiteral("龙飞"));
}

// ------------------------------------------------------------ style choice

TEST_F(LookTest, GalleryAndListAlwaysShowTheSameStyle) {
  TThumbnailView* gallery = window().StyleGallery();
  TStyleCombo* combo = window().StyleCombo();
  ASSERT_GE(gallery->Count(), 4);
  // Wheel selection is turned off first; only a press is sent, and it is expected to select the
  // cell.
  auto click_thumbnail = [gallery](int index) {
    gallery->SetWheelSelects(false);
    const QPoint at = gallery->CellRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), gallery->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gallery->viewport(), &press);
  };
  struct Pick {
    const char* what;
    std::function<void()> act;
    int style;
    bool by_user;  // the user's pick applies the style's face
  };
  // Picks alternate between the list and the gallery. The scripts' pick goes through SetFontIndex,
  // then RefreshControls. The label's font is checked only for the user's picks.
  const Pick picks[] = {
      {"list 2", [combo] { combo->setCurrentIndex(2); }, 2, true},
      {"gallery 1", [&] { click_thumbnail(1); }, 1, true},
      {"gallery 3", [&] { click_thumbnail(3); }, 3, true},
      {"list 0", [combo] { combo->setCurrentIndex(0); }, 0, true},
      {"the scripts' style (a symbol file)", [this] {
         host->Execute("SetFontIndex(2)");
         window().RefreshControls();
       }, 2, false},
      {"gallery 0", [&] { click_thumbnail(0); }, 0, true},
  };
  for (const Pick& pick : picks) {
    SCOPED_TRACE(pick.what);
    // The thumbnail in view, as the user would have it.
    Find<QTabWidget>("pgcTexture")->setCurrentWidget(Find<QWidget>("tsSytles"));
    Settle();
    const std::int64_t before = Renders();
    pick.act();
    EXPECT_EQ(gallery->SelectedIndex(), pick.style);
    EXPECT_EQ(combo->currentIndex(), pick.style);
    EXPECT_EQ(combo->DisplayedText(), StyleShortName(gallery->Caption(pick.style)));
    // A pick may render once or not at all, never more.
    EXPECT_LE(Renders() - before, 1);
    if (pick.by_user) {
      // The label's font name must equal the first field of that style's STYLES entry in the
      // scripts.
      EXPECT_EQ(QString::fromStdString(TheLabel().Font().Name()),
                QString::fromStdString(host->Evaluate("STYLES[" + std::to_string(pick.style) + "][0]")));
    }
    // The window's Updating flag must be false again after each pick.
    EXPECT_FALSE(window().Updating);
  }
}

// ------------------------------------------------------------ thumbnails

TEST_F(LookTest, ThumbnailsShowTheSymbolAfterTheLabelAndComeFromTheCacheAgain) {
  TThumbnailView* gallery = window().StyleGallery();
  window().ChangeMainText(u"国");
  // Previews are made at once here, so guo holds each style's picture for this symbol.
  window().RenderPendingStylePreviews();
  std::vector<QImage> guo;
  for (int i = 0; i < gallery->Count(); ++i) guo.push_back(gallery->Picture(i));

  // The label first; the thumbnails afterwards, in the background.
  host->Execute(
      "_made = [0]\n_real_preview = FontManager.GetPreviewFilname\n"
      "def _counting(index):\n    _made[0] += 1\n    return _real_preview(index)\n"
      "FontManager.GetPreviewFilname = _counting\n");
  // The script above wraps the preview getter to count calls. Right after the change the label
  // shows the new text, but no preview has been made yet: they are made only while the event loop
  // runs.
  window().ChangeMainText(u"春眠");
  EXPECT_EQ(TheLabel().Caption(), u"春眠");
  EXPECT_TRUE(window().StylePreviewsPending());
  EXPECT_EQ(host->Evaluate("_made[0]"), "0");
  EXPECT_TRUE(WaitFor([] { return !CycleWindow().StylePreviewsPending(); }));
  // One preview call per style, no more.
  EXPECT_EQ(host->Evaluate("_made[0]"), std::to_string(gallery->Count()));
  for (int i = 0; i < gallery->Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(gallery->Picture(i), guo[i]);
    EXPECT_EQ(gallery->Picture(i).size(), TThumbnailView::InnerRect().size());
  }
  // What the first style's preview shows is the symbol drawn by the
  // program's renderer: the same picture the scripts' file holds.
  const QImage file(QString::fromStdString(host->Evaluate("FontManager._previews[0]")));
  EXPECT_EQ(gallery->Picture(0).convertToFormat(QImage::Format_RGB32), file.convertToFormat(QImage::Format_RGB32));

  // Back to a symbol shown before: from the cache, no preview is made.
  window().ChangeMainText(u"国");
  window().RenderPendingStylePreviews();
  EXPECT_EQ(host->Evaluate("_made[0]"), std::to_string(gallery->Count()));
  for (int i = 0; i < gallery->Count(); ++i) EXPECT_EQ(gallery->Picture(i), guo[i]) << i;
  // The original getter is put back, so later tests are not counted.
  host->Execute("FontManager.GetPreviewFilname = _real_preview\n");
}

// ------------------------------------------------------------ zoom

TEST_F(LookTest, ZoomScalesTheShownPictureWithoutRendering) {
  window().resize(1280, 800);
  Settle();
  window().ChangeMainText(u"国");
  TFxLabelWidget* label = window().FxLabel();
  // The label's own picture size; zoom must resize the widget, not the picture.
  const QSize picture(TheLabel().Width(), TheLabel().Height());
  struct Step {
    const char* what;
    std::function<void()> act;
    double zoom;
  };
  // Ctrl+wheel at the centre of the canvas viewport.
  auto wheel = [](int delta) {
    QWidget* view = CycleWindow().ScrollBox()->viewport();
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &event);
  };
  auto shortcut = [](const char* name) { Find<QAction>(name)->trigger(); };
  // The zoom moves in steps of 0.5 here: 2.0, out to 1.5, one notch forward to 2.0, two notches
  // back (-240) through 1.5 to 1.0, in to 1.5, and back to 1.0.
  const Step steps[] = {
      {"200%", [&] { shortcut("dxbZoom200"); }, 2.0},
      {"zoom out", [&] { shortcut("dxbZoomOut"); }, 1.5},
      {"Ctrl+wheel forward", [&] { wheel(120); }, 2.0},
      {"Ctrl+wheel back twice", [&] { wheel(-240); }, 1.0},
      {"zoom in", [&] { shortcut("dxbZoomIn"); }, 1.5},
      {"100%", [&] { shortcut("dxbZoom100"); }, 1.0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::int64_t before = Renders();
    step.act();
    Settle();
    EXPECT_DOUBLE_EQ(window().Zoom(), step.zoom);
    // Zooming never renders again.
    EXPECT_EQ(Renders(), before);
    // The widget takes picture size times zoom, while Snapshot keeps the unzoomed size.
    EXPECT_EQ(label->size(), picture * step.zoom);
    // Export and Copy stay at the picture's own size.
    EXPECT_EQ(label->Snapshot().size(), picture);
  }
  // The shortcuts are the usual ones.
  EXPECT_EQ(Find<QAction>("dxbZoom100")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
  EXPECT_EQ(Find<QAction>("dxbZoomIn")->shortcut(), QKeySequence(QKeySequence::ZoomIn));
  EXPECT_EQ(Find<QAction>("dxbZoomOut")->shortcut(), QKeySequence(QKeySequence::ZoomOut));

  // Fitting: a large picture shrinks into the view and stays fitted when
  // it changes; a settings change renders once, zoomed or not.
  Find<QSpinBox>("seFontSize")->setValue(280);
  window().ChangeMainText(u"永和九年");
  Find<QAction>("dxbZoomFit")->trigger();
  Settle();
  QWidget* view = window().ScrollBox()->viewport();
  EXPECT_TRUE(window().ZoomFits());
  EXPECT_LT(window().Zoom(), 1.0);
  // The label's geometry, mapped into viewport coordinates, must lie wholly inside the viewport.
  EXPECT_TRUE(view->rect().contains(label->geometry().translated(label->parentWidget()->mapTo(view, QPoint()))));
  const std::int64_t before = Renders();
  // Switching between 5 and 6 always changes the value, whatever it was before.
  Find<QSpinBox>("seNoise")->setValue(Find<QSpinBox>("seNoise")->value() == 5 ? 6 : 5);
  EXPECT_EQ(Renders() - before, 1);
  window().ChangeMainText(u"永");
  Settle();
  EXPECT_TRUE(window().ZoomFits());
  // A single character makes a smaller picture, so fit mode now zooms above 1.
  EXPECT_GT(window().Zoom(), 1.0);  // one character of 280 pixels fits larger
  EXPECT_TRUE(view->rect().contains(label->geometry().translated(label->parentWidget()->mapTo(view, QPoint()))));
  // An explicit zoom ends fit mode.
  window().ZoomTo(1.0);
  EXPECT_FALSE(window().ZoomFits());
  // The font size is set back to 133, so later tests do not start from 280.
  Find<QSpinBox>("seFontSize")->setValue(133);
}

// ------------------------------------------------------------ themes

TEST_F(LookTest, ThemesApplyAndAreRemembered) {
  // The desktop's Window colour, taken before any theme is applied; choosing System must bring it
  // back.
  const QColor system_window = QApplication::palette().color(QPalette::Window);
  struct Case {
    TTheme theme;
    const char* action;
    const char* key;
  };
  // Each theme with the action that applies it and the name stored for it.
  const Case cases[] = {{TTheme::Dark, "dxbThemeDark", "dark"},
                        {TTheme::Classic, "dxbThemeClassic", "classic"},
                        {TTheme::Light, "dxbThemeLight", "light"},
                        {TTheme::System, "dxbThemeSystem", "system"}};
  TThumbnailView* gallery = window().StyleGallery();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Find<QAction>(c.action)->trigger();
    EXPECT_EQ(CurrentTheme(), c.theme);
    EXPECT_TRUE(Find<QAction>(c.action)->isChecked());
    for (const Case& other : cases) {
      if (other.theme != c.theme) {
        // The theme actions are exclusive: only the triggered one stays checked.
        EXPECT_FALSE(Find<QAction>(other.action)->isChecked()) << other.key;
      }
    }
    // Remembered in the user's configuration.
    QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
    // The theme is stored under View/Theme by the name in the case.
    EXPECT_EQ(settings.value(QStringLiteral("View/Theme")).toString(), QLatin1String(c.key));
    EXPECT_EQ(StoredTheme(), c.theme);
    // The window's frame parts, the canvas and the gallery's selection
    // follow the palette.
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(window().palette().color(QPalette::Window), palette.color(QPalette::Window));
    EXPECT_EQ(Find<QToolBar>("Shadow")->palette().color(QPalette::Window), palette.color(QPalette::Window));
    EXPECT_EQ(window().ScrollBox()->viewport()->palette().color(QPalette::Base), palette.color(QPalette::Base));
    // The gallery's unselected card is the palette's Base colour, and the selected card differs
    // from it.
    EXPECT_EQ(gallery->FrameColor(false), gallery->palette().color(QPalette::Base));
    EXPECT_NE(gallery->FrameColor(true), gallery->FrameColor(false));
  }
  // Dark is dark, and System gives back the look the program started with.
  ApplyTheme(TTheme::Dark);
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
  EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 180);
  ApplyTheme(TTheme::System);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), system_window);
  // An unknown remembered name is the desktop's look.
  QSettings(QStringLiteral("Velmora"), QStringLiteral("Velmora")).setValue(QStringLiteral("View/Theme"), "neon");
  EXPECT_EQ(StoredTheme(), TTheme::System);
}

}  // namespace
