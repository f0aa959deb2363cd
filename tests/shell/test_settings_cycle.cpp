// The settings cycle with the real scripts: every panel control and tool
// bar item reaches the label with exactly one rendering, the refresh shows
// the label back, groups switch as a whole, colour and picture dialogs,
// typed tool bar numbers, the Updating guard and script failures.

#include "cycle_window.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>

#include "platform/bitmap.h"
#include "platform/bmp_io.h"
#include "platform/graphic.h"
#include "widgets/color_swatch.h"
#include "widgets/picture_box.h"

namespace {

// Input as the user makes it (events to the widget with the focus).
void KeyClick(QWidget* widget, int key, const QString& text = QString()) {
  // Sends a press and then a matching release straight to widget, so it sees one whole key stroke
  // without going through the event queue; text is the character a spin box editor inserts.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

void KeyClicks(QWidget* widget, const QString& text) {
  // Each digit is sent as Qt::Key_0 plus its value and any other character as Key_Minus, so "-50"
  // goes out as minus, five, zero; only digits and a leading minus are typed in these tests.
  for (QChar c : text) KeyClick(widget, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Minus, QString(c));
}

void MouseClick(QWidget* widget, Qt::MouseButton button) {
  // Clicks at the widget's centre, so the point is inside it whatever its size; the release
  // reports no buttons still held, as after a real click.
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

// Shorthand for the font effect held by the label's effect; the cases read the label's current
// values through it after each change.
TFxEffect& Fx() { return *TheLabel().Effect()->FontEffect(); }

// Tries a check box of that name first, then a radio button; a name that is neither records a
// failure carrying the name instead of dereferencing null.
void SetChecked(const char* name, bool on) {
  if (auto* check = Find<QCheckBox>(name)) check->setChecked(on);
  else if (auto* radio = Find<QRadioButton>(name)) radio->setChecked(on);
  else ADD_FAILURE() << name;
}

// Counts the update cycles the scripts run (calls of UpdateControl).
struct CycleCounter {
  // Replaces the scripts' UpdateControl with a wrapper that counts each call and then runs the
  // saved one, and has the host resolve its script functions again so the window calls the
  // wrapper.
  explicit CycleCounter(ScriptHost* host) : host_(host) {
    host_->Execute(
        "_cycles = [0]\n_real_update = UpdateControl\n"
        "def UpdateControl():\n    _cycles[0] += 1\n    _real_update()\n");
    host_->ResolveScriptFunctions();
  }
  // Puts the saved UpdateControl back and resolves again, so the wrapping lasts for exactly this
  // object's scope.
  ~CycleCounter() {
    host_->Execute("UpdateControl = _real_update\n");
    host_->ResolveScriptFunctions();
  }
  // Reads the count on the script side as text and parses it; a counter made inside a loop
  // therefore starts at zero on each pass.
  int Count() const { return static_cast<int>(std::stoi(host_->Evaluate("_cycles[0]"))); }

 private:
  ScriptHost* host_;
};

// In a fresh window all five shadow items on the tool bar accept input, and starting up showed no
// script error.
TEST_F(CycleTest, AtStartTheShadowBarItemsAreEnabledAndNothingIsUpdating) {
  for (const char* name : {"dxbShadowColor", "dxbBlur", "dxbAlpha", "dxbXOffset", "dxbYOffset"})
    EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(Dialogs().errors.empty());
}

// One user change of a panel control: the label takes the value and renders
// exactly once; the tool bar follows.
TEST_F(CycleTest, EveryPanelControlReachesTheLabelWithOneRendering) {
  // Switch the groups on first, so their values show in the picture.
  SetChecked("cbShadow", true);
  SetChecked("cbGradual", true);
  // One row of the table: how to make the change, how to see it on the label, and which tool bar
  // spin box must then show which number; bar is null for controls with no tool bar item.
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> label_has_it;
    const char* bar;  // the tool bar item that must follow, or null
    int bar_value;
  };
  // Builds a change that sets a panel spin box in code; setValue emits the change signal as a user
  // edit does, so one cycle starts.
  auto spin = [](const char* name, int value) { return [=] { Find<QSpinBox>(name)->setValue(value); }; };
  // Rows run in order on one window, each from the state earlier rows left. Font size shows as a
  // negative height on the label (97 gives -97) while both spin boxes show 97. Swatches set in
  // code start no cycle of their own, so those rows run OnUpdateControlExecute afterwards. Turning
  // the shadow off comes last so the shadow rows still see it on, and the refresh below finds it
  // off.
  const Case cases[] = {
      {"seFontSize", spin("seFontSize", 97), [] { return TheLabel().Font().Height() == -97; }, "dxbSize", 97},
      {"seShadowBlur", spin("seShadowBlur", 21), [] { return Fx().Shadow()->Blur() == 21; }, "dxbBlur", 21},
      {"seShadowAlpha", spin("seShadowAlpha", 64), [] { return Fx().Shadow()->Alpha() == 64; }, "dxbAlpha", 64},
      {"seOffsetX", spin("seOffsetX", -7), [] { return Fx().Shadow()->OffsetX() == -7; }, "dxbXOffset", -7},
      {"seOffsetY", spin("seOffsetY", 9), [] { return Fx().Shadow()->OffsetY() == 9; }, "dxbYOffset", 9},
      {"seBlur", spin("seBlur", 3), [] { return Fx().Blur() == 3; }, "dxbOtherBlur", 3},
      {"seAlpha", spin("seAlpha", 80), [] { return Fx().Alpha() == 80; }, "dxbOtherAlpha", 80},
      {"seAngle", spin("seAngle", -30), [] { return Fx().Angle() == -30; }, "dxbOtherAngle", -30},
      {"seNoise", spin("seNoise", 40), [] { return Fx().Noise() == 40; }, "dxbNoise", 40},
      {"seSpray", spin("seSpray", 5), [] { return Fx().Spray() == 5; }, "dxbSpray", 5},
      {"cbOutline", [] { SetChecked("cbOutline", true); }, [] { return Fx().Outline(); }, nullptr, 0},
      {"cbHorzMirror", [] { SetChecked("cbHorzMirror", true); }, [] { return Fx().HorzMirror(); }, nullptr, 0},
      {"cbVertMirror", [] { SetChecked("cbVertMirror", true); }, [] { return Fx().VertMirror(); }, nullptr, 0},
      {"rbLow", [] { SetChecked("rbLow", true); }, [] { return TheLabel().Effect()->Quality() == aqLow; }, nullptr, 0},
      {"rbTopToBottom", [] { SetChecked("rbTopToBottom", true); },
       [] { return Fx().Gradual()->Style() == gsTopToBottom; }, nullptr, 0},
      {"spShadow", [] { Find<ColorSwatch>("spShadow")->setColor(0x0000FF); CycleWindow().OnUpdateControlExecute(); },
       [] { return Fx().Shadow()->Color() == 0x0000FF; }, nullptr, 0},
      {"spStartColor", [] { Find<ColorSwatch>("spStartColor")->setColor(0x00FF00); CycleWindow().OnUpdateControlExecute(); },
       [] { return Fx().Gradual()->StartColor() == 0x00FF00; }, nullptr, 0},
      {"spBackground", [] { Find<ColorSwatch>("spBackground")->setColor(0xE0F0FF); CycleWindow().OnUpdateControlExecute(); },
       [] { return TheLabel().Color() == 0xE0F0FF; }, nullptr, 0},
      {"cbShadow off", [] { SetChecked("cbShadow", false); }, [] { return !Fx().Shadow()->Enabled(); }, nullptr, 0},
  };
  // For every row: no error shown, the label holds the value, exactly one more rendering, a
  // picture that differs from before, and the tool bar item, if any, showing the same number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage before = LabelPicture();
    const std::int64_t renders = Renders();
    c.change();
    // The message is streamed only when the check fails, so back() is read only when errors holds
    // an entry.
    EXPECT_TRUE(Dialogs().errors.empty()) << Dialogs().errors.back().toStdString();
    EXPECT_TRUE(c.label_has_it());
    EXPECT_EQ(Renders() - renders, 1);
    EXPECT_NE(LabelPicture(), before);
    if (c.bar) { EXPECT_EQ(Find<QSpinBox>(c.bar)->value(), c.bar_value); }
  }

  // The refresh shows the label back: scramble the panel quietly, refresh.
  CycleWindow().Updating = true;
  // Updating is raised around these changes, so none reaches the label; each spin box goes to its
  // minimum plus one, a value no row above used.
  for (const char* name : {"seFontSize", "seShadowBlur", "seAngle", "seNoise", "seOffsetX"})
    Find<QSpinBox>(name)->setValue(Find<QSpinBox>(name)->minimum() + 1);
  SetChecked("cbOutline", false);
  SetChecked("rbHigh", true);
  Find<ColorSwatch>("spShadow")->setColor(0x123456);
  CycleWindow().Updating = false;
  const std::int64_t renders = Renders();
  // RefreshControls copies the label's values into the panel; the label was never touched, so
  // nothing renders and each control shows the value the rows above gave it.
  CycleWindow().RefreshControls();
  EXPECT_EQ(Renders(), renders);  // the label already is what the panel shows
  EXPECT_EQ(Find<QSpinBox>("seFontSize")->value(), 97);
  EXPECT_EQ(Find<QSpinBox>("seShadowBlur")->value(), 21);
  EXPECT_EQ(Find<QSpinBox>("seAngle")->value(), -30);
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 40);
  EXPECT_EQ(Find<QSpinBox>("seOffsetX")->value(), -7);
  EXPECT_TRUE(Find<QCheckBox>("cbOutline")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("rbLow")->isChecked());
  EXPECT_EQ(Find<ColorSwatch>("spShadow")->color(), 0x0000FF);
  EXPECT_FALSE(Find<QCheckBox>("cbShadow")->isChecked());
  // The last row switched the shadow group off, so its blur spin box stays disabled after the
  // refresh.
  EXPECT_FALSE(Find<QWidget>("seShadowBlur")->isEnabled());

  // Queues Discard as the answer to a question box, runs the tool bar's New action and sets the
  // caption, leaving a new label for the tests that follow.
  Dialogs().answers.push_back(QMessageBox::Discard);
  CycleWindow().dxBarNewClick();
  TheLabel().SetCaption(u"国");
}

TEST_F(CycleTest, ShowShadowSwitchesItsWholeGroupAndRunsOneCycle) {
  const char* const group[] = {"laShadowColor", "laShadowBlur", "laShadowAlpha", "laOffsetX", "laOffsetY",
                               "spShadow",      "seShadowBlur", "seShadowAlpha", "seOffsetX", "seOffsetY"};
  // Starting checked makes the first pass, to false, a real change.
  SetChecked("cbShadow", true);
  // The states alternate, so every pass toggles the box and must run exactly one UpdateControl and
  // one rendering.
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    // A counter per pass starts at zero and restores UpdateControl before the next pass wraps it
    // again.
    CycleCounter cycles(host);
    const std::int64_t renders = Renders();
    SetChecked("cbShadow", on);
    EXPECT_EQ(cycles.Count(), 1);
    EXPECT_EQ(Renders() - renders, 1);
    EXPECT_EQ(Fx().Shadow()->Enabled(), on);
    for (const char* name : group) EXPECT_EQ(Find<QWidget>(name)->isEnabled(), on) << name;
    // The check box itself stays enabled, or the group could never be switched back on.
    EXPECT_TRUE(Find<QWidget>("cbShadow")->isEnabled());
  }
  // The texture group takes its picture box and buttons along.
  SetChecked("cbTexture", true);
  // Checking and then unchecking texture leaves its radio buttons, picture box and open and clear
  // buttons disabled.
  SetChecked("cbTexture", false);
  for (const char* name : {"rbTile", "rbStretched", "imTexturePreview", "btnOpenPic", "btnClearPic"})
    EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
}

TEST_F(CycleTest, ColourSwatchesAskOnlyOnTheLeftButton) {
  auto* swatch = Find<ColorSwatch>("spForeground");
  const int before = swatch->color();
  const std::int64_t renders = Renders();
  Dialogs().colorAnswer = 0x3366CC;
  // Right and middle clicks open no dialog, keep the colour and render nothing.
  for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) MouseClick(swatch, button);
  EXPECT_EQ(Dialogs().colorRequests, 0);
  EXPECT_EQ(swatch->color(), before);
  EXPECT_EQ(Renders(), renders);

  // Cancelled: nothing changes, nothing renders.
  Dialogs().colorAnswer.reset();
  MouseClick(swatch, Qt::LeftButton);
  // The cancelled dialog was still opened, so the request count is already 1.
  EXPECT_EQ(Dialogs().colorRequests, 1);
  EXPECT_EQ(swatch->color(), before);
  EXPECT_EQ(Renders(), renders);

  // With a colour to answer, one left click sets the swatch, the font colour and the tool bar
  // colour item's property, with one rendering.
  Dialogs().colorAnswer = 0x3366CC;
  MouseClick(swatch, Qt::LeftButton);
  EXPECT_EQ(Dialogs().colorRequests, 2);
  EXPECT_EQ(swatch->color(), 0x3366CC);
  EXPECT_EQ(TheLabel().Font().Color(), 0x3366CC);
  EXPECT_EQ(Renders() - renders, 1);
  EXPECT_EQ(Find<QWidget>("dxbForegroundColor")->property("color").toInt(), 0x3366CC);
}

// Typed numbers past an item's range are clamped on Return; the panel twin follows, and where the
// panel's range is narrower the bar is clamped again to the panel.
TEST_F(CycleTest, TypedToolBarNumbersAreLimitedToTheItemsRange) {
  auto* size = Find<QSpinBox>("dxbSize");
  struct Case {
    const char* item;
    const char* typed;
    int expected;
    const char* panel;
    int panel_expected;
  };
  // Worked values: 300 in the size item ends at 280 and 0 at 1. For blur, 255 stops at the panel's
  // 100 and the bar then shows 100 rather than its own limit, which the check in the loop allows
  // for.
  const Case cases[] = {
      {"dxbSize", "300", 280, "seFontSize", 280},
      {"dxbSize", "0", 1, "seFontSize", 1},  // the panel's size starts at 1; the bar follows
      {"dxbSize", "120", 120, "seFontSize", 120},
      {"dxbBlur", "255", 255, "seShadowBlur", 100},  // the label's blur ends at 100
      {"dxbXOffset", "-50", -20, "seOffsetX", -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.typed);
    auto* spin = Find<QSpinBox>(c.item);
    // Focus and select all so the typed digits replace the old text instead of joining it; Return
    // then commits it.
    spin->setFocus();
    spin->selectAll();
    KeyClicks(spin, QString::fromLatin1(c.typed));
    KeyClick(spin, Qt::Key_Return);
    EXPECT_EQ(Find<QSpinBox>(c.panel)->value(), c.panel_expected);
    EXPECT_EQ(spin->value(), std::string(c.item) == "dxbBlur" ? 100 : c.expected);
  }
  // The last size row typed 120, so the label's height ends at -120.
  EXPECT_EQ(TheLabel().Font().Height(), -120);
  EXPECT_EQ(size->value(), 120);
  EXPECT_TRUE(Dialogs().errors.empty());
}

TEST_F(CycleTest, AToolBarChangeWhileUpdatingCommitsNothing) {
  auto* size = Find<QSpinBox>("dxbSize");
  size->setValue(100);
  ASSERT_EQ(Find<QSpinBox>("seFontSize")->value(), 100);
  const std::int64_t renders = Renders();
  // While Updating is raised, the committed text is refused outright: the bar keeps 100 instead of
  // 300 or its clamp 280, the panel and label stay at 100, and nothing renders.
  CycleWindow().Updating = true;
  size->setFocus();
  size->selectAll();
  KeyClicks(size, QStringLiteral("300"));
  KeyClick(size, Qt::Key_Return);
  EXPECT_EQ(size->value(), 100);  // not even the typed value
  CycleWindow().Updating = false;
  EXPECT_EQ(Find<QSpinBox>("seFontSize")->value(), 100);
  EXPECT_EQ(TheLabel().Font().Height(), -100);
  EXPECT_EQ(Renders(), renders);
}

TEST_F(CycleTest, TheShadowButtonSwitchesTheShadowItems) {
  auto* shadow = CycleWindow().findChild<QAction*>(QStringLiteral("dxbShadowEnabled"));
  ASSERT_NE(shadow, nullptr);
  const char* const items[] = {"dxbShadowColor", "dxbBlur", "dxbAlpha", "dxbXOffset", "dxbYOffset"};
  for (bool down : {true, false, true}) {
    // When the button already has the wanted state it is triggered once to the other state, so the
    // next trigger is a real change into down.
    if (shadow->isChecked() == down) shadow->trigger();  // to the other state first
    shadow->trigger();
    ASSERT_EQ(shadow->isChecked(), down);
    // The five shadow items follow the button, and so do the panel's Show Shadow box and the
    // label's shadow.
    for (const char* name : items) EXPECT_EQ(Find<QWidget>(name)->isEnabled(), down) << name;
    // The button is a tool bar view of "Show Shadow".
    EXPECT_EQ(Find<QCheckBox>("cbShadow")->isChecked(), down);
    EXPECT_EQ(Fx().Shadow()->Enabled(), down);
  }
}

// Tool bar spin boxes, the colour item's property and the mirror action each reach the label with
// one rendering; the shadow is switched on first for the shadow rows.
TEST_F(CycleTest, ToolBarItemsReachTheLabelWithOneRendering) {
  SetChecked("cbShadow", true);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::function<bool()> label_has_it;
  };
  const Case cases[] = {
      {"dxbNoise", [] { Find<QSpinBox>("dxbNoise")->setValue(33); }, [] { return Fx().Noise() == 33; }},
      {"dxbOtherAngle", [] { Find<QSpinBox>("dxbOtherAngle")->setValue(15); }, [] { return Fx().Angle() == 15; }},
      {"dxbAlpha", [] { Find<QSpinBox>("dxbAlpha")->setValue(55); }, [] { return Fx().Shadow()->Alpha() == 55; }},
      {"dxbShadowColor", [] { Find<QWidget>("dxbShadowColor")->setProperty("color", 0x00AA00); },
       [] { return Fx().Shadow()->Color() == 0x00AA00; }},
      {"dxbHorzMirror", [] { CycleWindow().findChild<QAction*>(QStringLiteral("dxbHorzMirror"))->trigger(); },
       [] { return Fx().HorzMirror(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t renders = Renders();
    c.change();
    EXPECT_TRUE(c.label_has_it());
    EXPECT_EQ(Renders() - renders, 1);
  }
  // The mirror action toggles, so a second trigger turns horizontal mirroring off again.
  CycleWindow().findChild<QAction*>(QStringLiteral("dxbHorzMirror"))->trigger();
  EXPECT_FALSE(Fx().HorzMirror());
}

TEST_F(CycleTest, TexturePictureComesFromTheBoxAndAnUnreadableFileChangesNothing) {
  QTemporaryDir dir;
  // An 8 by 8 picture of one colour saved as a 24-bit BMP is the readable file; the other starts
  // with the BMP signature but holds no bitmap.
  TBitmap bitmap(8, 8, pf24bit);
  bitmap.Canvas().Brush.Color = 0x0000FF;
  bitmap.Canvas().FillRect(TRect{0, 0, 8, 8});
  const QString good = dir.filePath(QStringLiteral("wood.bmp"));
  SaveBmp24File(bitmap, good.toStdString());
  const QString bad = dir.filePath(QStringLiteral("broken.bmp"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM not really a bitmap");
  }
  SetChecked("cbTexture", true);
  auto* box = Find<TPictureBox>("imTexturePreview");
  // The texture's picture pointer is read once and checked after each load below, so loads must
  // change this same picture object.
  TPicture* texture = Fx().Texture()->Picture();

  // Cancelled: nothing happens.
  CycleWindow().btnOpenPicClick();
  ASSERT_EQ(Dialogs().fileRequests.size(), 1u);
  const QString filter = Dialogs().fileRequests[0].filter;
  EXPECT_TRUE(filter.startsWith(QStringLiteral("Pictures ("))) << filter.toStdString();
  for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.gif"}) {
    // Filters are separated by ;; and the first one must list every pattern, so all picture kinds
    // are offered together.
    EXPECT_TRUE(filter.section(QStringLiteral(";;"), 0, 0).contains(QLatin1String(pattern))) << pattern;
  }
  EXPECT_EQ(Dialogs().fileRequests[0].name, QStringLiteral("TntOpenPictureDialog1"));

  // A good file sets the box's file name, gives the texture its width of 8 and renders once.
  std::int64_t renders = Renders();
  Dialogs().fileAnswers.push_back(good);
  CycleWindow().btnOpenPicClick();
  EXPECT_EQ(box->fileName(), good);
  EXPECT_EQ(texture->Width(), 8);
  EXPECT_EQ(Renders() - renders, 1);

  // An unreadable file: the error is shown; box, label and panel unchanged.
  renders = Renders();
  Dialogs().fileAnswers.push_back(bad);
  // RunGuarded catches the load failure and shows it as one error naming the file; the box keeps
  // the good file and nothing renders.
  CycleWindow().RunGuarded([] { CycleWindow().btnOpenPicClick(); });
  ASSERT_EQ(Dialogs().errors.size(), 1u);
  EXPECT_TRUE(Dialogs().errors[0].contains(QStringLiteral("broken.bmp"))) << Dialogs().errors[0].toStdString();
  EXPECT_EQ(box->fileName(), good);
  EXPECT_EQ(Renders(), renders);
  // The same through the scripts' property: refused, reported, unchanged.
  host->Execute("spam.MainForm.imTexturePreview.fileName = " + ("'" + bad.toStdString() + "'") + "\n");
  EXPECT_EQ(box->fileName(), good);
  EXPECT_FALSE(box->loadError().isEmpty());

  // PNG (with alpha, shown with it) and JPEG pictures.
  const QString pictures = QStringLiteral(VELMORA_SOURCE_DIR "/tests/renderer/pictures/");
  Dialogs().fileAnswers.push_back(pictures + QStringLiteral("pattern-alpha.png"));
  CycleWindow().btnOpenPicClick();
  EXPECT_EQ(box->fileName(), pictures + QStringLiteral("pattern-alpha.png"));
  // A PNG loads as an alpha image, and the box keeps its alpha channel; the pixel checked in row
  // 16 is fully transparent.
  EXPECT_NE(dynamic_cast<const TAlphaImage*>(texture->Graphic()), nullptr);
  EXPECT_TRUE(box->Image().hasAlphaChannel());
  EXPECT_EQ(qAlpha(box->Image().pixel(0, 16)), 0);  // the bottom row is transparent
  Dialogs().fileAnswers.push_back(pictures + QStringLiteral("pattern.jpg"));
  CycleWindow().btnOpenPicClick();
  // A JPEG then replaces it, 23 by 17 in both texture and box, and adds no error.
  EXPECT_EQ(texture->Width(), 23);
  EXPECT_EQ(box->Image().size(), QSize(23, 17));
  EXPECT_EQ(Dialogs().errors.size(), 1u);  // only the broken file's

  renders = Renders();
  // Clearing empties the file name and the texture's graphic with one rendering; texture off and
  // cleared errors restore the window for later tests.
  CycleWindow().btnClearPicClick();
  EXPECT_TRUE(box->fileName().isEmpty());
  EXPECT_EQ(texture->Graphic(), nullptr);
  EXPECT_EQ(Renders() - renders, 1);
  SetChecked("cbTexture", false);
  Dialogs().errors.clear();
}

TEST_F(CycleTest, AScriptErrorEndsTheCycleShowsItAndTheControlsKeepWorking) {
  // UpdateControl fails after switching the label's batching on.
  host->Execute(
      "_saved_update = UpdateControl\n"
      "def UpdateControl():\n"
      "    spam.MainForm.FxLabel1.Updating = True\n"
      "    raise RuntimeError('mapping is broken')\n");
  host->ResolveScriptFunctions();
  // One spin box change starts a cycle that fails mid-batch; the error appears once as type and
  // message, and both the window's guard and the label's batching are down again afterwards.
  Find<QSpinBox>("seNoise")->setValue(77);
  ASSERT_EQ(Dialogs().errors.size(), 1u);
  EXPECT_EQ(Dialogs().errors[0], QStringLiteral("RuntimeError: mapping is broken"));
  EXPECT_FALSE(CycleWindow().Updating);
  EXPECT_FALSE(CycleWindow().FxLabel()->Updating());

  // With the saved UpdateControl restored and resolved, the same spin box reaches the label with
  // one rendering; setting noise back to 0 and clearing errors tidy up.
  host->Execute("UpdateControl = _saved_update\n");
  host->ResolveScriptFunctions();
  const std::int64_t renders = Renders();
  Find<QSpinBox>("seNoise")->setValue(78);
  EXPECT_EQ(Fx().Noise(), 78);
  EXPECT_EQ(Renders() - renders, 1);
  Find<QSpinBox>("seNoise")->setValue(0);
  Dialogs().errors.clear();
}

TEST_F(CycleTest, TheLabelsUpdatingStateRendersOnceAndOnlyAfterChanges) {
  TFxLabelWidget* widget = CycleWindow().FxLabel();
  std::int64_t renders = Renders();
  // Raising and lowering Updating with nothing changed in between renders nothing.
  widget->SetUpdating(true);
  widget->SetUpdating(false);
  EXPECT_EQ(Renders(), renders);  // nothing changed: no rendering
  // Four changes made while Updating is on render nothing until it is lowered, then exactly once.
  widget->SetUpdating(true);
  Fx().SetNoise(12);
  Fx().SetAngle(10);
  TheLabel().Font().SetHeight(-60);
  TheLabel().SetColor(0x00FFFF);
  EXPECT_EQ(Renders(), renders);
  widget->SetUpdating(false);
  EXPECT_EQ(Renders() - renders, 1);
  // The refresh shows the batched values: noise 12, and font size 60 from height -60.
  CycleWindow().RefreshControls();
  EXPECT_EQ(Find<QSpinBox>("seNoise")->value(), 12);
  EXPECT_EQ(Find<QSpinBox>("seFontSize")->value(), 60);
  // Same reset as after the panel test: Discard queued, New run, caption set.
  Dialogs().answers.push_back(QMessageBox::Discard);
  CycleWindow().dxBarNewClick();
  TheLabel().SetCaption(u"国");
}

}  // namespace
