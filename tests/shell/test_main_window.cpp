// The main window's named controls, their captions, ranges and start
// values (also as the settings table gives them), the label centring and
// the panel toggles.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidgetAction>
#include <algorithm>
#include <memory>
#include <optional>

#include "effect_schema.h"
#include "widgets/bar_field.h"
#include "widgets/color_button.h"
#include "widgets/color_swatch.h"
#include "widgets/color_value.h"
#include "widgets/fx_label_widget.h"
#include "label_layout.h"
#include "main_window.h"
#include "qt_app.h"
#include "settings_controls.h"

namespace {

// One row of the control table: the first test looks the control up by its object name and checks
// it against the row. Each optional member left empty skips that check, so only the values a row
// spells out are pinned.
struct Expected {
  const char* name;
  const char* kind;                 // class the object must be (or derive from)
  std::optional<QString> caption;   // text, title or tool tip as shown
  // For spin boxes only: expected minimum, maximum and start value. An explicit 0 is checked,
  // while `{}` leaves the bound unchecked; dxbSize, for example, pins its range 0..280 but not its
  // value.
  std::optional<int> minimum, maximum, value;
};

// Text the user sees on a control.
QString CaptionOf(QObject* object) {
  // The tests are in a fixed order. QMenu and QDockWidget are QWidgets, so they must be matched
  // before the generic widget branch; otherwise their tool tip would be compared instead of their
  // title.
  if (auto* action = qobject_cast<QAction*>(object)) return action->text();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(object)) return group->title();
  if (auto* menu = qobject_cast<QMenu*>(object)) return menu->title();
  if (auto* dock = qobject_cast<QDockWidget*>(object)) return dock->windowTitle();
  // Any other widget, such as a spin box, combo box or tree, is identified by its tool tip,
  // because it has no text of its own.
  if (auto* widget = qobject_cast<QWidget*>(object)) return widget->toolTip();
  // Non-widget objects such as the dialogs and the timer have no caption, so they yield an empty
  // string.
  return QString();
}

// The exact hint the status bar's first panel must show when the window starts. It is compared in
// WindowStartsAsDesigned.
const QString kTip = QStringLiteral(
    "tips: You can press \"Ctrl-C\" to copy the symbols and use \"Ctrl-V\" to paste the symbols in image process "
    "software like \"GIMP\", \"Krita\"");

// Every named control the window must create, with its class and, where given, its caption and
// spin range. The order of the rows does not matter, because each row is looked up by name on its
// own.
const Expected kControls[] = {
    {"frmTavix", "QMainWindow", std::nullopt, {}, {}, {}},
    {"MenuBar", "QMenuBar", std::nullopt, {}, {}, {}},
    {"FastBar", "QToolBar", std::nullopt, {}, {}, {}},
    {"Other", "QToolBar", std::nullopt, {}, {}, {}},
    {"Shadow", "QToolBar", std::nullopt, {}, {}, {}},
    {"Effect", "QToolBar", std::nullopt, {}, {}, {}},
    // Menus and commands
    {"dxBarSubItem1", "QMenu", "&File", {}, {}, {}},
    {"View", "QMenu", "&View", {}, {}, {}},
    {"dxBarEdit", "QMenu", "&Edit", {}, {}, {}},
    {"dxBarSubSettings", "QMenu", "Effe&ct", {}, {}, {}},
    {"dxbHelp", "QMenu", "&Help", {}, {}, {}},
    {"dxBarNew", "QAction", "&New", {}, {}, {}},
    {"dxBarOpen", "QAction", "&Open", {}, {}, {}},
    {"dxBarSaveSymFile", "QAction", "&Save", {}, {}, {}},
    {"dxBarSaveToBmp", "QAction", "&Export BMP", {}, {}, {}},
    {"dxBarSaveAs", "QAction", "Save &As...", {}, {}, {}},
    {"dxBarUndo", "QAction", "&Undo", {}, {}, {}},
    {"dxBarRedo", "QAction", "&Redo", {}, {}, {}},
    {"dxbUseAsDefault", "QAction", "Use as &Default Effect", {}, {}, {}},
    {"dxBarOpenRecent", "QMenu", "Open &Recent", {}, {}, {}},
    {"dxBarPrint", "QAction", "&Print", {}, {}, {}},
    {"dxBarExit", "QAction", "E&xit", {}, {}, {}},
    {"dxBarShowDictionary", "QAction", "T&ranslation Panel", {}, {}, {}},
    {"dxBarShowSymbolLibrary", "QAction", "Symbol &Library", {}, {}, {}},
    {"dxBarSettings", "QAction", "&Settings Panel", {}, {}, {}},
    {"dxBarShowInfo", "QAction", "&Pronunciation && Meaning", {}, {}, {}},
    {"dxBarButton1", "QAction", "&Help", {}, {}, {}},
    {"dxbAbout", "QAction", "&About", {}, {}, {}},
    {"dxBCopyClipBoard", "QAction", "&Copy To ClipBoard", {}, {}, {}},
    // Tool bar items
    {"dxbOuline", "QAction", "&Outline", {}, {}, {}},
    {"dxbStyle", "QComboBox", "Style", {}, {}, {}},
    {"dxbForegroundColor", "TColorButton", "Foreground", {}, {}, {}},
    {"dxbBackgroundColor", "TColorButton", "Background", {}, {}, {}},
    {"dxbSize", "QSpinBox", "Size", 0, 280, {}},
    {"dxbVertMirror", "QAction", "VertMirror", {}, {}, {}},
    {"dxbHorzMirror", "QAction", "HorzMirror", {}, {}, {}},
    {"dxbShadowEnabled", "QAction", "Shadow", {}, {}, {}},
    {"dxbYOffset", "QSpinBox", "Shadow Y Offset", -20, 20, {}},
    {"dxbXOffset", "QSpinBox", "Shadow X Offset", -20, 20, {}},
    {"dxbBlur", "QSpinBox", "Shadow Blur", 0, 255, {}},
    {"dxbAlpha", "QSpinBox", "Shadow Alpha", 0, 100, {}},
    {"dxbShadowColor", "TColorButton", "Shadow Color", {}, {}, {}},
    {"dxBarCombo1", "QComboBox", "New Item", {}, {}, {}},
    {"edSymbol", "QLineEdit", "The symbol: type or paste up to 16 characters", {}, {}, {}},
    {"dxbOtherAngle", "QSpinBox", "Angle", -360, 360, {}},
    {"dxbOtherAlpha", "QSpinBox", "Alpha", 0, 100, {}},
    {"dxbOtherBlur", "QSpinBox", "Blur", 0, 100, {}},
    {"dxbNoise", "QSpinBox", "Noise", 0, 255, {}},
    {"dxbSpray", "QSpinBox", "Spray", 0, 255, {}},
    // Central area
    {"dxDockSite1", "QWidget", std::nullopt, {}, {}, {}},
    {"dxDockPanel1", "QWidget", std::nullopt, {}, {}, {}},
    {"ScrollBox1", "QScrollArea", std::nullopt, {}, {}, {}},
    {"FxLabel1", "TFxLabelWidget", std::nullopt, {}, {}, {}},
    {"StatusBar1", "QStatusBar", std::nullopt, {}, {}, {}},
    // Symbol library, translation, info
    {"dpSymbolLibrary", "QDockWidget", "Symbols Library", {}, {}, {}},
    {"vtrDictTree", "QTreeView", std::nullopt, {}, {}, {}},
    {"dpDictionary", "QDockWidget", "Translation", {}, {}, {}},
    {"GroupBox2", "QGroupBox", std::nullopt, {}, {}, {}},
    {"labDictionary", "QLabel", "Input english here to translate:", {}, {}, {}},
    {"edWord", "QLineEdit", std::nullopt, {}, {}, {}},
    {"SpeedButton1", "QAbstractButton", "GO", {}, {}, {}},
    {"laDictResult", "QLabel", "", {}, {}, {}},
    {"lbWordInfos", "QListWidget", std::nullopt, {}, {}, {}},
    {"dxCInfo", "QDockWidget", std::nullopt, {}, {}, {}},
    {"dxDockPanel4", "QWidget", std::nullopt, {}, {}, {}},
    {"Memo1", "QPlainTextEdit", std::nullopt, {}, {}, {}},
    {"Edit1", "QLineEdit", std::nullopt, {}, {}, {}},
    {"dxpInfo", "QWidget", std::nullopt, {}, {}, {}},
    {"lvInfo", "QTreeWidget", std::nullopt, {}, {}, {}},
    // Settings panel
    {"dpSettings", "QDockWidget", "Settings", {}, {}, {}},
    {"pgcTexture", "QTabWidget", std::nullopt, {}, {}, {}},
    {"GroupBox1", "QGroupBox", std::nullopt, {}, {}, {}},
    {"seFontSize", "QSpinBox", std::nullopt, 1, 280, 50},
    {"spForeground", "ColorSwatch", std::nullopt, {}, {}, {}},
    {"spBackground", "ColorSwatch", std::nullopt, {}, {}, {}},
    {"TntGroupBox1", "QGroupBox", "Quality", {}, {}, {}},
    {"rbHigh", "QRadioButton", "High", {}, {}, {}},
    {"rbqNormal", "QRadioButton", "Normal", {}, {}, {}},
    {"rbLow", "QRadioButton", "Low", {}, {}, {}},
    {"rbNone", "QRadioButton", "None", {}, {}, {}},
    {"edFontName", "QLineEdit", std::nullopt, {}, {}, {}},
    {"btntestbtn", "QAbstractButton", std::nullopt, {}, {}, {}},
    {"ievPreviewBox", "TThumbnailView", std::nullopt, {}, {}, {}},
    {"gbShadow", "QGroupBox", std::nullopt, {}, {}, {}},
    {"cbShadow", "QCheckBox", "Show Shadow", {}, {}, {}},
    {"spShadow", "ColorSwatch", std::nullopt, {}, {}, {}},
    {"seShadowBlur", "QSpinBox", std::nullopt, 0, 100, 0},
    {"seShadowAlpha", "QSpinBox", std::nullopt, 0, 100, 0},
    {"seOffsetX", "QSpinBox", std::nullopt, -20, 20, 0},
    {"seOffsetY", "QSpinBox", std::nullopt, -20, 20, 0},
    {"gbTexture", "QGroupBox", std::nullopt, {}, {}, {}},
    {"cbTexture", "QCheckBox", "Enabled", {}, {}, {}},
    {"rbTile", "QRadioButton", "Tile", {}, {}, {}},
    {"rbStretched", "QRadioButton", "Stretched", {}, {}, {}},
    {"rbCenter", "QRadioButton", "Center", {}, {}, {}},
    {"rbNormal", "QRadioButton", "Normal", {}, {}, {}},
    {"imTexturePreview", "TPictureBox", std::nullopt, {}, {}, {}},
    {"btnOpenPic", "QPushButton", "Select &Picture", {}, {}, {}},
    {"btnClearPic", "QPushButton", "&Clear Picture", {}, {}, {}},
    {"gbGradual", "QGroupBox", std::nullopt, {}, {}, {}},
    {"cbGradual", "QCheckBox", "Enable", {}, {}, {}},
    {"spStartColor", "ColorSwatch", std::nullopt, {}, {}, {}},
    {"spEndColor", "ColorSwatch", std::nullopt, {}, {}, {}},
    {"rbLeftToRight", "QRadioButton", "Left To Right", {}, {}, {}},
    {"rbRightToLeft", "QRadioButton", "Right To Left", {}, {}, {}},
    {"rbTopToBottom", "QRadioButton", "Top To Bottom", {}, {}, {}},
    {"rbBottomToTop", "QRadioButton", "Bottom To Top", {}, {}, {}},
    {"rbCenterToLR", "QRadioButton", "Center To Left Right", {}, {}, {}},
    {"rbCenterToTB", "QRadioButton", "Center To Top Bottom", {}, {}, {}},
    {"gbOther", "QGroupBox", std::nullopt, {}, {}, {}},
    {"seBlur", "QSpinBox", std::nullopt, 0, 100, 0},
    {"seAlpha", "QSpinBox", std::nullopt, 0, 100, 0},
    {"seAngle", "QSpinBox", std::nullopt, -360, 360, 0},
    {"seNoise", "QSpinBox", std::nullopt, 0, 255, 0},
    {"seSpray", "QSpinBox", std::nullopt, 0, 255, 0},
    {"cbOutline", "QCheckBox", "Outline", {}, {}, {}},
    {"cbHorzMirror", "QCheckBox", "HorzMirror", {}, {}, {}},
    {"cbVertMirror", "QCheckBox", "VertMirror", {}, {}, {}},
    // Non-visual components
    {"ColorDialog", "QObject", std::nullopt, {}, {}, {}},
    {"TntOpenPictureDialog1", "QObject", std::nullopt, {}, {}, {}},
    {"dlgOpen1", "QObject", std::nullopt, {}, {}, {}},
    {"dlgSave1", "QObject", std::nullopt, {}, {}, {}},
    {"dlgSavePicture", "QObject", std::nullopt, {}, {}, {}},
    {"frxReport1", "QObject", std::nullopt, {}, {}, {}},
    {"ImageList1", "QObject", std::nullopt, {}, {}, {}},
    {"Images", "QObject", std::nullopt, {}, {}, {}},
    {"JvApplicationHotKey1", "QObject", std::nullopt, {}, {}, {}},
    {"tmrClearMem", "QTimer", std::nullopt, {}, {}, {}},
};

// Each test gets a freshly built window, so no test sees checks, resizes or text changes made by
// another.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs before the window is built, since Qt requires an application object to exist
    // before any widget is created.
    TestApp();
    // The layout alone: these tests run no scripts (one interpreter per
    // process; the scripted window has tests of its own).
    TfrmTavixOptions options;
    options.startScripts = false;
    // Any question the window would ask is answered Discard at once, so no test waits on a user's
    // choice.
    options.ask = [](const QString&, int, int) { return int(QMessageBox::Discard); };
    // The window has no parent, so it is a top-level window, and the unique_ptr deletes it after
    // each test.
    window = std::make_unique<TfrmTavix>(nullptr, options);
  }
  // findChild searches only descendants, never the object itself, so the window's own name
  // ("frmTavix") has to be matched first.
  QObject* Find(const char* name) {
    if (window->objectName() == QLatin1String(name)) return window.get();
    return window->findChild<QObject*>(QString::fromLatin1(name));
  }
  // The lookup returns nullptr when no descendant has the name or when the named object is not a
  // T. Unlike Find, it never returns the window itself.
  template <typename T>
  T* Get(const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  std::unique_ptr<TfrmTavix> window;
};

// The test walks kControls and checks each named object's existence, uniqueness, class, caption
// and spin range.
TEST_F(MainWindowTest, EveryNamedControlExistsWithItsKindCaptionAndRange) {
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    // This counts every descendant with the name, to catch duplicates. The window itself is not
    // among its own children, so the count is 0 for "frmTavix"; the check is "at most one" rather
    // than "exactly one" for that reason.
    const QList<QObject*> all = window->findChildren<QObject*>(QString::fromLatin1(e.name));
    QObject* object = Find(e.name);
    ASSERT_NE(object, nullptr);
    // Scripts look controls up by name: a name must not be taken twice.
    EXPECT_LE(all.size(), 1);
    // inherits() compares class names through the meta-object, so a row whose kind is "QObject"
    // accepts any object, and "QWidget" accepts any widget.
    EXPECT_TRUE(object->inherits(e.kind)) << object->metaObject()->className();
    if (e.caption) { EXPECT_EQ(CaptionOf(object), *e.caption); }
    // Range and value checks apply only when the object really is a QSpinBox; for other classes
    // those members are ignored.
    if (auto* spin = qobject_cast<QSpinBox*>(object)) {
      if (e.minimum) { EXPECT_EQ(spin->minimum(), *e.minimum); }
      if (e.maximum) { EXPECT_EQ(spin->maximum(), *e.maximum); }
      if (e.value) { EXPECT_EQ(spin->value(), *e.value); }
    }
  }
}

// The test checks the title, modified flag, size, timer, status text and the initial label size of
// a fresh window.
TEST_F(MainWindowTest, WindowStartsAsDesigned) {
  // An untitled symbol without changes.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled[*] - Velmora"));
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_EQ(window->CaptionText, "Untitled - Velmora");
  // This is the designed start size in pixels, before the window is shown.
  EXPECT_EQ(window->size(), QSize(791, 590));
  EXPECT_FALSE(window->Updating);
  auto* timer = Get<QTimer>("tmrClearMem");
  // The timer fires every 10000 ms, that is every 10 seconds, and is already running before the
  // window is shown.
  EXPECT_EQ(timer->interval(), 10000);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"))->text(), kTip);
  // The widget has the size the label chose for "国" at character height 133.
  const TFxLabel& label = window->FxLabel()->Label();
  EXPECT_EQ(label.Caption(), std::u16string(u"国"));
  // The font height is held negated: -133 stands for the character height 133 named in the comment
  // above.
  EXPECT_EQ(label.Font().Height(), -133);
  EXPECT_GE(label.Width(), 100);
  EXPECT_GE(label.Height(), 133);
  // The widget takes exactly the width and height the label measured, so the two never disagree.
  EXPECT_EQ(window->FxLabel()->size(), QSize(label.Width(), label.Height()));
  // There is one widget between the label and the scroll area's viewport: the label sits inside
  // it, and it sits inside the viewport.
  EXPECT_EQ(window->FxLabel()->parentWidget()->parentWidget(), window->ScrollBox()->viewport());
}

// One expected spin edit of the settings panel: the text of the label that is its buddy, the group
// box it sits in, and its typing limit.
struct SettingsLabel {
  const char* spin;
  const char* label_text;
  const char* group;
  int max_length;  // most characters that can be typed
};

// The test checks that each settings spin edit has a buddy label beside it in its own group and a
// typing limit that fits its range.
TEST_F(MainWindowTest, SettingsSpinEditsHaveTheirLabelInTheirGroupAndTypingLimit) {
  // 32767 is QLineEdit's default maxLength, so the font size edit keeps the default, while the
  // others are cut to the width of their range. Angle gets 4 characters so that "-360" fits.
  const SettingsLabel rows[] = {
      {"seFontSize", "Size:", "GroupBox1", 32767}, {"seShadowBlur", "Blur:", "gbShadow", 3},
      {"seShadowAlpha", "Alpha:", "gbShadow", 3},  {"seOffsetX", "X Offset:", "gbShadow", 3},
      {"seOffsetY", "Y Offset:", "gbShadow", 3},   {"seBlur", "Blur:", "gbOther", 3},
      {"seAlpha", "Alpha:", "gbOther", 3},         {"seAngle", "Angle:", "gbOther", 4},
      {"seNoise", "Noise:", "gbOther", 3},         {"seSpray", "Spray:", "gbOther", 3},
  };
  for (const SettingsLabel& row : rows) {
    SCOPED_TRACE(row.spin);
    auto* spin = Get<QSpinBox>(row.spin);
    ASSERT_NE(spin, nullptr);
    auto* group = Get<QGroupBox>(row.group);
    EXPECT_EQ(spin->parentWidget(), group);
    QLabel* beside = nullptr;
    // Only labels placed directly in the group are searched. If several labels point at the same
    // spin, the last one found wins.
    for (QLabel* label : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->buddy() == spin) beside = label;
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->text(), QString::fromUtf8(row.label_text));
    EXPECT_FALSE(beside->objectName().isEmpty());
    // The whole range stays typeable, the minimum included.
    auto* edit = spin->findChild<QLineEdit*>();
    EXPECT_EQ(edit->maxLength(), row.max_length);
    // The minimum must fit in the field: -20 gives "-20", which is 3 characters and within the
    // limit of 3.
    EXPECT_GE(edit->maxLength(), QString::number(spin->minimum()).size());
  }
}

// The test checks the six settings pages, their order, text and icons, and the radio buttons and
// check boxes chosen at start.
TEST_F(MainWindowTest, SettingsPagesAndStartChoices) {
  auto* pages = Get<QTabWidget>("pgcTexture");
  const std::pair<const char*, const char*> tabs[] = {{"tsGeneral", "&General"}, {"tsSytles", "&Styles"},
                                                      {"tsShadow", "S&hadow"},   {"tsTexture", "&Texture"},
                                                      {"tsGradual", "G&radual"}, {"tsOther", "&Other"}};
  // This is an ASSERT rather than an EXPECT, because the loop below indexes pages 0 to 5 and would
  // read past the end if there were fewer.
  ASSERT_EQ(pages->count(), 6);
  // The pages stand in a list at the side, each with its icon.
  EXPECT_EQ(pages->tabPosition(), QTabWidget::West);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pages->widget(i)->objectName(), QLatin1String(tabs[i].first));
    // The tab texts keep their '&' mnemonic markers exactly as set.
    EXPECT_EQ(pages->tabText(i), QLatin1String(tabs[i].second));
    EXPECT_FALSE(pages->tabIcon(i).isNull());
  }
  EXPECT_EQ(pages->currentIndex(), 0);
  // These are the one chosen button in each of the quality, texture placement and gradient
  // direction groups. The two lists below cover other buttons of those groups.
  for (const char* chosen : {"rbHigh", "rbTile", "rbLeftToRight"}) EXPECT_TRUE(Get<QRadioButton>(chosen)->isChecked()) << chosen;
  for (const char* other : {"rbqNormal", "rbLow", "rbNone", "rbStretched", "rbCenter", "rbNormal", "rbRightToLeft",
                            "rbCenterToTB"})
    EXPECT_FALSE(Get<QRadioButton>(other)->isChecked()) << other;
  for (const char* box : {"cbShadow", "cbTexture", "cbGradual", "cbOutline", "cbHorzMirror", "cbVertMirror"})
    EXPECT_FALSE(Get<QAbstractButton>(box)->isChecked()) << box;
  // Choosing another quality releases "High": the radio buttons of a group exclude each other.
  Get<QRadioButton>("rbLow")->click();
  // Qt makes radio buttons that share a parent exclusive automatically, so clicking rbLow must
  // release rbHigh.
  EXPECT_FALSE(Get<QRadioButton>("rbHigh")->isChecked());
  Get<QRadioButton>("rbCenter")->click();
  EXPECT_FALSE(Get<QRadioButton>("rbTile")->isChecked());
  EXPECT_TRUE(Get<QRadioButton>("rbLeftToRight")->isChecked());  // another group
  // isHidden() is true only for a widget hidden explicitly. The window is not shown yet, so this
  // proves the two widgets were hidden on purpose and are not merely not yet visible.
  EXPECT_TRUE(Get<QWidget>("edFontName")->isHidden());
  EXPECT_TRUE(Get<QWidget>("btntestbtn")->isHidden());
  auto* preview = Get<QWidget>("imTexturePreview");
  // The texture preview has a fixed size of 169 by 161 pixels, even before the window is shown.
  EXPECT_EQ(preview->size(), QSize(169, 161));
}

// Names of the items of a bar, left to right ("|" for a separator); a value
// item is named by its control, not by the field that shows its caption.
QStringList BarItems(QToolBar* bar) {
  // The result lists one entry per action of the bar, in the bar's own order.
  QStringList items;
  // bar->actions() includes separators and the widget actions that hold embedded fields, so each
  // kind is mapped separately.
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) {
      items << QStringLiteral("|");
    } else if (auto* field = qobject_cast<TBarField*>(bar->widgetForAction(action))) {
      // A TBarField wraps the real item together with its caption. Its Item() is the control the
      // scripts refer to, so that control's name is recorded instead of the action's name.
      items << field->Item()->objectName();
    } else {
      items << action->objectName();
    }
  }
  return items;
}

TEST_F(MainWindowTest, ToolBarsHoldTheirItemsInOrderUnderTheirCaptions) {
  // FastBar's list includes dxBarSaveToPng, which is not a row of kControls; this test pins it on
  // its own.
  EXPECT_EQ(BarItems(Get<QToolBar>("FastBar")), QStringList({"dxBarOpen", "dxBarSaveSymFile", "dxBarSaveToBmp", "dxBarSaveToPng"}));
  // The "Symbol" bar holds only the symbol edit, and its order relative to the other bars is
  // checked by the layout checks below.
  EXPECT_EQ(BarItems(Get<QToolBar>("Symbol")), QStringList({"edSymbol"}));
  EXPECT_EQ(BarItems(Get<QToolBar>("Other")),
            QStringList({"dxbOuline", "dxbStyle", "dxbForegroundColor", "dxbBackgroundColor", "dxbSize", "|",
                         "dxbVertMirror", "dxbHorzMirror"}));
  EXPECT_EQ(BarItems(Get<QToolBar>("Shadow")),
            QStringList({"dxbShadowEnabled", "dxbYOffset", "dxbXOffset", "dxbBlur", "dxbAlpha", "dxbShadowColor"}));
  EXPECT_EQ(BarItems(Get<QToolBar>("Effect")),
            QStringList({"dxbOtherAngle", "dxbOtherAlpha", "dxbOtherBlur", "dxbNoise", "dxbSpray"}));
  // The item without a function is kept for the scripts but not shown.
  EXPECT_TRUE(Get<QComboBox>("dxBarCombo1")->isHidden());
  // The hidden combo box has no entries at all.
  EXPECT_EQ(Get<QComboBox>("dxBarCombo1")->count(), 0);

  // Each value item under its short caption, its full name the tip of both.
  struct Caption {
    const char* item;
    const char* shown;
    const char* tip;
  };
  // For each value item: the text of its caption label and the tip that both the label and the
  // item carry. Where the short caption differs from the full name, as in "Y Offset" versus
  // "Shadow Y Offset", the tip holds the full name.
  const Caption captions[] = {
      {"edSymbol", "S&ymbol", "The symbol: type or paste up to 16 characters"},
      {"dxbForegroundColor", "Foreground", "Foreground Color"},
      {"dxbBackgroundColor", "Background", "Background Color"},
      {"dxbSize", "Size", "Size"},
      {"dxbYOffset", "Y Offset", "Shadow Y Offset"},
      {"dxbXOffset", "X Offset", "Shadow X Offset"},
      {"dxbBlur", "Blur", "Shadow Blur"},
      {"dxbAlpha", "Alpha", "Shadow Alpha"},
      {"dxbShadowColor", "Shadow Color", "Shadow Color"},
      {"dxbOtherAngle", "Angle", "Angle"},
      {"dxbOtherAlpha", "Alpha", "Alpha"},
      {"dxbOtherBlur", "Blur", "Blur"},
      {"dxbNoise", "Noise", "Noise"},
      {"dxbSpray", "Spray", "Spray"},
  };
  // For each value item, the test finds the caption label named after the item plus "Caption" and
  // checks its buddy, text and tip.
  for (const Caption& c : captions) {
    SCOPED_TRACE(c.item);
    auto* item = Get<QWidget>(c.item);
    // The label's name is built by appending "Caption" to the item's name, for example "dxbSize"
    // becomes "dxbSizeCaption".
    auto* label = Get<QLabel>((QByteArray(c.item) + "Caption").constData());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), item);
    EXPECT_EQ(label->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(label->toolTip(), QString::fromUtf8(c.tip));
    EXPECT_EQ(item->toolTip(), QString::fromUtf8(c.tip));
  }
  // The style combo box also has a buddy caption label, but its text and tip are not pinned here.
  EXPECT_EQ(Get<QLabel>("dxbStyleCaption")->buddy(), Get<QComboBox>("dxbStyle"));

  // At the start size the bars take two rows: the symbol's, the effect's.
  window->show();
  // Showing the window only queues the layout work. Processing events lets the bars receive their
  // final geometry before their y positions are read.
  QCoreApplication::processEvents();
  auto* fast = Get<QToolBar>("FastBar");
  auto* shadow = Get<QToolBar>("Shadow");
  EXPECT_EQ(Get<QToolBar>("Symbol")->y(), fast->y());
  EXPECT_EQ(Get<QToolBar>("Other")->y(), fast->y());
  // Shadow starts below FastBar's bottom edge, so it begins a second row of bars.
  EXPECT_GE(shadow->y(), fast->y() + fast->height());
  EXPECT_EQ(Get<QToolBar>("Effect")->y(), shadow->y());
  // A break before the Shadow bar is what forces that second row at the 791-pixel start width.
  EXPECT_TRUE(window->toolBarBreak(shadow));
  // Wide enough for everything, one row.
  window->resize(2400, 700);
  QCoreApplication::processEvents();
  // After widening to 2400 pixels the break is gone, so the window removes it depending on the
  // available width, and the Effect bar joins the first row.
  EXPECT_FALSE(window->toolBarBreak(shadow));
  EXPECT_EQ(Get<QToolBar>("Effect")->y(), fast->y());

  // The style combo box is at least 100 pixels wide and accepts no typed text.
  EXPECT_GE(Get<QComboBox>("dxbStyle")->width(), 100);
  EXPECT_FALSE(Get<QComboBox>("dxbStyle")->isEditable());
  for (const char* check : {"dxbOuline", "dxbVertMirror", "dxbHorzMirror", "dxbShadowEnabled"}) {
    auto* action = Get<QAction>(check);
    EXPECT_TRUE(action->isCheckable()) << check;
    EXPECT_FALSE(action->isChecked()) << check;
    // remove() edits the string in place, so it works on a copy of the text. "&Outline" must yield
    // the tip "Outline".
    EXPECT_EQ(action->toolTip(), QString(action->text()).remove(QLatin1Char('&'))) << check;
    EXPECT_FALSE(action->icon().isNull()) << check;
  }
  for (const char* colour : {"dxbForegroundColor", "dxbBackgroundColor", "dxbShadowColor"})
    EXPECT_EQ(Get<TColorButton>(colour)->property("color").toInt(), 0) << colour;
}

// Separators are skipped, and the entries that open submenus, such as "Open &Recent" and "&Theme",
// are listed by their text like any other entry.
QStringList MenuTexts(QMenu* menu) {
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text();
  return texts;
}

// The mnemonic of a menu entry: the character after a single "&".
QChar Mnemonic(const QString& text) {
  // The loop stops one character before the end, so a '&' as the last character is ignored and
  // yields no mnemonic.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    // The result is lowercased, so "&Save" and "&s" count as the same key when duplicates are
    // checked.
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
    // "&&" stands for a literal ampersand. This extra step, together with the loop's own step,
    // skips both characters, so "&Pronunciation && Meaning" yields 'p'.
    ++i;
  }
  // No mnemonic was found, for example in "Pronunciation && Meaning", which has only a literal
  // ampersand. The caller treats the resulting null character as a failure.
  return QChar();
}

// The test checks the menu bar titles, each menu's entries, the mnemonics, the standard shortcuts
// and the start state of undo and redo.
TEST_F(MainWindowTest, MenusListTheirCommandsWithMnemonicsAndStandardKeys) {
  QMenuBar* bar = window->menuBar();
  QStringList titles;
  for (QAction* action : bar->actions()) titles << action->text();
  // Action texts keep their '&' markers, so the comparison includes the mnemonics.
  EXPECT_EQ(titles, QStringList({"&File", "&View", "&Edit", "Effe&ct", "&Help"}));
  EXPECT_EQ(MenuTexts(Get<QMenu>("dxBarSubItem1")),
            QStringList({"&New", "&Open", "Open &Recent", "&Save", "Save &As...", "&Export BMP", "Export PN&G",
                         "Export PNG (&Transparent Background)", "Export &Image...", "Export P&DF...", "&Print",
                         "E&xit"}));
  EXPECT_EQ(MenuTexts(Get<QMenu>("View")),
            QStringList({"T&ranslation Panel", "Symbol &Library", "&Settings Panel", "&Pronunciation && Meaning",
                         "Zoom &In", "Zoom &Out", "&Fit to Window", "&100%", "&200%", "&Theme"}));
  // dxbTheme is a submenu of View. Its entry appears in the View list above as "&Theme".
  EXPECT_EQ(MenuTexts(Get<QMenu>("dxbTheme")), QStringList({"&System", "&Light", "&Dark", "&Classic"}));
  EXPECT_EQ(MenuTexts(Get<QMenu>("dxBarEdit")), QStringList({"&Undo", "&Redo", "&Copy To ClipBoard", "&Foreground",
                                                             "&Background", "Si&ze", "&Outline", "S&tyle"}));
  EXPECT_EQ(MenuTexts(Get<QMenu>("dxBarSubSettings")),
            QStringList({"&Angle", "A&lpha", "&Blur", "&Noise", "&Spray", "Use as &Default Effect"}));
  EXPECT_EQ(MenuTexts(Get<QMenu>("dxbHelp")), QStringList({"&Help", "&About"}));
  // The four panel toggles start checked, matching the panels that start open.
  for (const char* toggle : {"dxBarShowDictionary", "dxBarShowSymbolLibrary", "dxBarSettings", "dxBarShowInfo"}) {
    EXPECT_TRUE(Get<QAction>(toggle)->isCheckable()) << toggle;
    EXPECT_TRUE(Get<QAction>(toggle)->isChecked()) << toggle;
  }

  // Every entry of a menu (and every menu of the bar) has a mnemonic of its own.
  std::vector<QList<QAction*>> menus = {bar->actions()};
  // The loop indexes by position rather than using a range-for, so lists appended during the walk
  // are visited too. That is how submenus such as Open Recent and Theme are reached.
  for (std::size_t i = 0; i < menus.size(); ++i)
    for (QAction* action : menus[i])
      if (action->menu()) menus.push_back(action->menu()->actions());
  // The bar plus its five menus make six lists, so at least one submenu must have been reached as
  // well.
  EXPECT_GE(menus.size(), 7u);
  for (const QList<QAction*>& actions : menus) {
    // `seen` collects the mnemonics already used within one list only. The same key in two
    // different menus is allowed.
    QString seen;
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QChar key = Mnemonic(action->text());
      EXPECT_FALSE(key.isNull()) << action->text().toStdString();
      // For example, two entries "&Open" and "&Outline" in one menu would both yield 'o' and fail
      // here.
      EXPECT_FALSE(seen.contains(key)) << action->text().toStdString();
      seen += key;
    }
  }

  // Each row names an action, the platform's standard key, and the usual sequence that must be
  // bound in addition to it.
  struct Key {
    const char* action;
    QKeySequence::StandardKey key;
    QKeySequence usual;
  };
  // The action must hold every platform binding of the standard key and also the listed sequence,
  // even where the platform's standard binding differs from it.
  const Key keys[] = {
      {"dxBarNew", QKeySequence::New, Qt::CTRL | Qt::Key_N},
      {"dxBarOpen", QKeySequence::Open, Qt::CTRL | Qt::Key_O},
      {"dxBarSaveSymFile", QKeySequence::Save, Qt::CTRL | Qt::Key_S},
      {"dxBarSaveAs", QKeySequence::SaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
      {"dxBarPrint", QKeySequence::Print, Qt::CTRL | Qt::Key_P},
      {"dxBarExit", QKeySequence::Quit, Qt::CTRL | Qt::Key_Q},
      {"dxBarUndo", QKeySequence::Undo, Qt::CTRL | Qt::Key_Z},
      {"dxBarRedo", QKeySequence::Redo, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
      {"dxBCopyClipBoard", QKeySequence::Copy, Qt::CTRL | Qt::Key_C},
      {"dxBarButton1", QKeySequence::HelpContents, Qt::Key_F1},
  };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.action);
    const QList<QKeySequence> bound = Get<QAction>(k.action)->shortcuts();
    // keyBindings() may return several sequences, or none, depending on the platform; each one
    // must be among the action's shortcuts.
    for (const QKeySequence& standard : QKeySequence::keyBindings(k.key)) EXPECT_TRUE(bound.contains(standard));
    EXPECT_TRUE(bound.contains(k.usual));
  }
  // Redo is reachable both as Ctrl+Y and as Ctrl+Shift+Z.
  EXPECT_TRUE(Get<QAction>("dxBarRedo")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  EXPECT_TRUE(Get<QAction>("dxBarRedo")->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  // shortcut() returns only the first, primary sequence of the export action.
  EXPECT_EQ(Get<QAction>("dxBarExportImage")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
  // No key is taken twice.
  QList<QKeySequence> all;
  // This walks every action in the window, including menu, tool bar and widget actions. The first
  // time a sequence is seen it is recorded, and a second action with the same sequence fails.
  for (QAction* action : window->findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts()) {
      EXPECT_FALSE(all.contains(key)) << key.toString().toStdString();
      all << key;
    }
  // Nothing to undo yet.
  EXPECT_FALSE(Get<QAction>("dxBarUndo")->isEnabled());
  // Redo is disabled as well, since nothing has been undone yet.
  EXPECT_FALSE(Get<QAction>("dxBarRedo")->isEnabled());
}

// The test checks that the Effect menu's entry for a value moves keyboard focus to the matching
// tool bar spin edit.
TEST_F(MainWindowTest, MenuEntryOfAValueItemTakesTheUserToTheToolBarItem) {
  // The window is shown and activated first so that it can take keyboard focus when the entry is
  // triggered.
  window->show();
  window->activateWindow();
  QAction* angle_entry = nullptr;
  for (QAction* action : Get<QMenu>("dxBarSubSettings")->actions())
    if (action->text() == QLatin1String("&Angle")) angle_entry = action;
  ASSERT_NE(angle_entry, nullptr);
  // The menu entry is a separate action, not the spin edit itself; triggering it must lead to the
  // spin edit.
  EXPECT_NE(angle_entry->objectName(), QLatin1String("dxbOtherAngle"));
  angle_entry->trigger();
  // focusWidget() reports the widget inside the window that holds focus; it must be the Effect
  // bar's angle spin edit.
  EXPECT_EQ(window->focusWidget(), Get<QSpinBox>("dxbOtherAngle"));
}

// The test checks where each panel is docked, that each can be closed and floated, and the
// contents and start state of the info panel.
TEST_F(MainWindowTest, PanelsStartDockedAndOpen) {
  auto* library = Get<QDockWidget>("dpSymbolLibrary");
  auto* dictionary = Get<QDockWidget>("dpDictionary");
  auto* settings = Get<QDockWidget>("dpSettings");
  auto* info = Get<QDockWidget>("dxCInfo");
  EXPECT_EQ(window->dockWidgetArea(library), Qt::LeftDockWidgetArea);
  EXPECT_EQ(window->dockWidgetArea(dictionary), Qt::LeftDockWidgetArea);
  EXPECT_EQ(window->dockWidgetArea(settings), Qt::RightDockWidgetArea);
  EXPECT_EQ(window->dockWidgetArea(info), Qt::BottomDockWidgetArea);
  // The library and dictionary panels share the left area as tabs, rather than being stacked.
  EXPECT_TRUE(window->tabifiedDockWidgets(library).contains(dictionary));
  for (QDockWidget* dock : {library, dictionary, settings, info}) {
    // isHidden() is false here even though the window is not shown yet, so none of the panels was
    // hidden explicitly.
    EXPECT_FALSE(dock->isHidden()) << dock->objectName().toStdString();
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_TRUE(dock->features().testFlag(QDockWidget::DockWidgetFloatable));
  }
  // Only after the window is shown do the panels report isVisible().
  window->show();
  EXPECT_TRUE(library->isVisible());
  EXPECT_TRUE(settings->isVisible());
  // The console is taken out of the bottom container at start.
  auto* tabs = info->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  // The bottom panel's tab widget keeps exactly one page once the console page has been taken out.
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->widget(0)->objectName(), QLatin1String("dxpInfo"));
  // "&&" is an escaped ampersand, and the trailing space is part of the expected tab text.
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("Pronunciation && Meaning "));
  // dxDockPanel4 is one of the named widgets from kControls; it is not visible even though the
  // window is shown.
  EXPECT_FALSE(Get<QWidget>("dxDockPanel4")->isVisible());
  EXPECT_TRUE(Get<QPlainTextEdit>("Memo1")->isReadOnly());
  auto* lv = Get<QTreeWidget>("lvInfo");
  EXPECT_EQ(lv->columnCount(), 2);
  EXPECT_EQ(lv->headerItem()->text(0), QStringLiteral("Pinyin:"));
  EXPECT_EQ(lv->headerItem()->text(1), QStringLiteral("Means:"));
  EXPECT_TRUE(lv->isHeaderHidden());
  EXPECT_EQ(lv->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(Get<QTreeView>("vtrDictTree")->isHeaderHidden());
  auto* words = Get<QListWidget>("lbWordInfos");
  words->addItem(QStringLiteral("中国"));
  // sizeHintForRow needs a row to measure, so one item is added first. Each row is 40 pixels high
  // with a 33-pixel font.
  EXPECT_EQ(words->sizeHintForRow(0), 40);
  EXPECT_EQ(words->font().pixelSize(), 33);
}

// One pair: the View menu action and the dock panel it shows and hides.
struct ToggleCase {
  const char* button;
  const char* panel;
};

// The test checks that each View toggle hides and shows its panel, and that the toggle's checked
// state follows the panel even when the panel is closed by its own button.
TEST_F(MainWindowTest, ViewButtonsTogglePanelsAndFollowTheirVisibility) {
  window->show();
  const ToggleCase cases[] = {{"dxBarSettings", "dpSettings"},
                              {"dxBarShowSymbolLibrary", "dpSymbolLibrary"},
                              {"dxBarShowDictionary", "dpDictionary"}};
  for (const ToggleCase& c : cases) {
    SCOPED_TRACE(c.button);
    auto* button = Get<QAction>(c.button);
    auto* panel = Get<QDockWidget>(c.panel);
    // The panels start open and their toggles start checked, so the first trigger hides the panel
    // and unchecks the toggle.
    button->trigger();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(button->isChecked());
    button->trigger();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(button->isChecked());
    // Closed with the panel's own close button: the View button is released.
    panel->close();
    // The panel was closed directly, without going through the action, and the action still became
    // unchecked. So the action follows the panel's visibility, not only its own triggers.
    EXPECT_FALSE(button->isChecked());
    button->trigger();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(button->isChecked());
  }
}

// One case of CentredLabelOffset: box size, label size and the expected offset along one axis.
struct CentreCase {
  int box, label, offset;
};

// The test checks CentredLabelOffset and CentredLabelOrigin on fixed sizes.
TEST(LabelLayout, CentresSmallerLabelsAndPinsLargerOnesToTheEdge) {
  // The expected values match halving each size separately and never going below 0. For 429 and
  // 161: 214 - 80 = 134. For 162 and 161: 81 - 80 = 1, whereas halving the difference would give
  // 0. For 100 and 161: 50 - 80 is negative, so the result is 0.
  const CentreCase cases[] = {
      {429, 161, 134}, {101, 50, 25}, {100, 161, 0}, {161, 161, 0}, {162, 161, 1}, {0, 10, 0}, {7, 2, 2},
  };
  for (const CentreCase& c : cases)
    EXPECT_EQ(CentredLabelOffset(c.box, c.label), c.offset) << c.box << " / " << c.label;
  // CentredLabelOrigin takes the view size first and the label size second. Width 300 against 500
  // gives x = 0, and height 429 against 161 gives y = 134.
  EXPECT_EQ(CentredLabelOrigin(QSize(300, 429), QSize(500, 161)), QPoint(0, 134));
}

// The test checks that the label is centred when it fits the view, pinned to the top-left corner
// when it is larger, and that scrolling follows.
TEST_F(MainWindowTest, LabelRepositionCentresInTheViewAndLetsLargeLabelsScroll) {
  window->show();
  QScrollArea* box = window->ScrollBox();
  TFxLabelWidget* label = window->FxLabel();
  // The window is already shown, so the viewport has its real size when the position is computed.
  window->LabelReposition();
  const QSize view = box->viewport()->size();
  ASSERT_GT(view.width(), label->width());
  ASSERT_GT(view.height(), label->height());
  // The same per-size halving as in the offset table: half the viewport minus half the label on
  // each axis.
  EXPECT_EQ(label->pos(), QPoint(view.width() / 2 - label->width() / 2, view.height() / 2 - label->height() / 2));

  // A character larger than the view: the label grows with it, sits at the
  // edge, and the box can scroll to every part.
  label->Label().Font().SetHeight(-900);
  // No reposition call is made here. Processing events alone must resize and reposition the label
  // after its font height changes.
  QCoreApplication::processEvents();
  ASSERT_GT(label->width(), box->viewport()->width());
  ASSERT_GT(label->height(), box->viewport()->height());
  EXPECT_EQ(label->pos(), QPoint(0, 0));
  // The scroll range must cover the whole overflow. At least the label's width minus the
  // viewport's width must be reachable, and likewise for the height.
  EXPECT_GE(box->horizontalScrollBar()->maximum(), label->width() - box->viewport()->width());
  EXPECT_GE(box->verticalScrollBar()->maximum(), label->height() - box->viewport()->height());
  EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);

  // Back to the start size: centred again, nothing left to scroll.
  label->Label().Font().SetHeight(-133);
  // Again no explicit reposition: after events are processed the label is centred for the current
  // viewport size.
  QCoreApplication::processEvents();
  const QSize view_after = box->viewport()->size();
  // The viewport size is read again, because it may have changed when the scroll bars went away.
  EXPECT_EQ(label->pos(), CentredLabelOrigin(view_after, label->size()));
  EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
}

// The test checks that the widget follows the label's measured size and paints exactly the label's
// bitmap, also in transparent mode.
TEST_F(MainWindowTest, LabelWidgetShowsTheLabelsPictureAndFollowsItsSize) {
  TFxLabelWidget* label = window->FxLabel();
  // A wider text: the label measures it, the widget takes the new size.
  const int single_width = label->width();
  // With two characters the width must grow by more than half of the single-character width.
  window->ChangeMainText(u"国国");
  EXPECT_GT(label->width(), single_width + single_width / 2);
  EXPECT_EQ(label->size(), QSize(label->Label().Width(), label->Label().Height()));

  // What the widget paints is the label's picture: white around dark strokes.
  const QImage picture = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The grabbed image matches the widget's size, so pixel coordinates in the image and in the
  // bitmap line up one to one.
  ASSERT_EQ(picture.size(), label->size());
  // The top-left corner is outside the strokes, so it must be white.
  EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::white));
  int dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 64;
  // More than 2% of the pixels must be dark, that is with a grey value below 64. For a 100 by 133
  // label that means more than 266 pixels.
  EXPECT_GT(dark, picture.width() * picture.height() / 50);
  const TBitmap& bitmap = label->Label().Bitmap();
  const int mid_x = bitmap.Width() / 2, mid_y = bitmap.Height() / 2;
  const TRGB centre = bitmap.PixelRGB(mid_x, mid_y);
  // The painted centre pixel must equal the bitmap's centre pixel, which shows the widget paints
  // the bitmap without scaling or offset.
  EXPECT_EQ(QColor(picture.pixel(mid_x, mid_y)), QColor(centre.r, centre.g, centre.b));

  // Transparent: painted over the scroll box's white, same size.
  label->Label().Effect()->SetTransparent(true);
  // Snapshot() renders the label the way it appears in the scroll box. With transparency on, the
  // corner shows the white behind the label, and the image keeps the widget's size.
  const QImage transparent = label->Snapshot();
  EXPECT_EQ(transparent.size(), label->size());
  EXPECT_EQ(QColor(transparent.pixel(0, 0)), QColor(Qt::white));
}

// Changing the main text must become the caption of the label widget.
TEST_F(MainWindowTest, ChangeMainTextSetsTheLabelCaption) {
  window->ChangeMainText(u"永");
  EXPECT_EQ(window->FxLabel()->Caption(), std::u16string(u"永"));
}

// The test checks that applying the skin colours gives the window, its bars and its panels the
// application's window colour, and that the canvas uses the base colour.
TEST_F(MainWindowTest, SkinColoursReachWindowToolBarsAndPanels) {
  // The window colour is read from the application palette after the skin colours are applied, and
  // the widgets are compared against it.
  window->ApplySkinColors();
  const QColor skin = QApplication::palette().color(QPalette::Window);
  for (const char* name : {"frmTavix", "dxDockSite1", "MenuBar", "FastBar", "Shadow", "Other", "Effect",
                           "dpDictionary", "dpSymbolLibrary", "dpSettings"}) {
    auto* widget = qobject_cast<QWidget*>(Find(name));
    ASSERT_NE(widget, nullptr) << name;
    // Besides the colour, each widget must fill its background, or the palette's window colour
    // would not be painted.
    EXPECT_EQ(widget->palette().color(QPalette::Window), skin) << name;
    EXPECT_TRUE(widget->autoFillBackground()) << name;
  }
  // The canvas around the picture is the palette's base colour.
  EXPECT_EQ(window->ScrollBox()->viewport()->backgroundRole(), QPalette::Base);
  // The viewport paints its background in the Base role, so the canvas around the picture takes
  // the application's base colour.
  EXPECT_EQ(window->ScrollBox()->viewport()->palette().color(QPalette::Base),
            QApplication::palette().color(QPalette::Base));
}

// The test checks that the Exit command closes the shown window.
TEST_F(MainWindowTest, ExitClosesTheWindow) {
  window->show();
  ASSERT_TRUE(window->isVisible());
  Get<QAction>("dxBarExit")->trigger();
  // After Exit the window is no longer visible; the window object itself is still owned by the
  // fixture.
  EXPECT_FALSE(window->isVisible());
}

// The test checks how colour values map to QColor and back, including a system colour.
TEST(ColorValues, ByteOrderIsBlueGreenRed) {
  TestApp();
  // The lowest byte is red, so 0x0000FF is pure red and 0xFF0000 is pure blue.
  EXPECT_EQ(QColorFromColorValue(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(QColorFromColorValue(0xFF0000), QColor(0, 0, 255));
  // For 0x123456 the bytes 0x56, 0x34 and 0x12 become red, green and blue.
  EXPECT_EQ(QColorFromColorValue(0x123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(ColorValueFromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
  // A system colour follows the palette.
  EXPECT_EQ(QColorFromColorValue(static_cast<int>(0x8000000F)), QApplication::palette().color(QPalette::Button));
}

// The test checks that the colour swatch and colour button report a change only when the colour
// really changes.
TEST(ColorItems, NotifyOnRealChangesOnly) {
  TestApp();
  ColorSwatch swatch;
  TColorButton button(QStringLiteral("Foreground"));
  int swatch_changes = 0, button_changes = 0;
  QObject::connect(&swatch, &ColorSwatch::colorChanged, [&] { ++swatch_changes; });
  QObject::connect(&button, &TColorButton::colorChanged, [&] { ++button_changes; });
  EXPECT_EQ(swatch.property("color").toInt(), 0);
  // setProperty returns true only for a declared property, so this also proves "color" is a real
  // Qt property of the swatch.
  EXPECT_TRUE(swatch.setProperty("color", 0x00FF00));
  // Setting the same value a second time must not emit colorChanged; the count below stays at 1.
  swatch.setProperty("color", 0x00FF00);
  EXPECT_EQ(swatch.color(), 0x00FF00);
  EXPECT_EQ(swatch_changes, 1);
  button.setProperty("color", 0xFF0000);
  // setColor with the value already set through the property must not notify again.
  button.setColor(0xFF0000);
  EXPECT_EQ(button.color(), 0xFF0000);
  EXPECT_EQ(button_changes, 1);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Foreground"));
  // The drop-down offers common colours and a custom choice.
  ASSERT_NE(button.menu(), nullptr);
  // The button's drop-down must hold more than two actions.
  EXPECT_GT(button.menu()->actions().size(), 2);
}

// The class a setting's panel control and tool bar item are made of.
const char* PanelClass(const TSettingRow& row) {
  // A row without a path is the style, which is shown in a thumbnail view on the panel.
  if (!row.HasPath()) return "TThumbnailView";  // the style
  // The classes must match the kinds used in the table: spin box, check box, swatch, group box for
  // a choice, and a picture box for any other kind.
  switch (row.Kind) {
    case TSettingKind::Integer: return "QSpinBox";
    case TSettingKind::Boolean: return "QCheckBox";
    case TSettingKind::Color: return "ColorSwatch";
    case TSettingKind::Enumeration: return "QGroupBox";
    default: return "TPictureBox";
  }
}
const char* BarClass(const TSettingRow& row) {
  // The style appears on the tool bar as a combo box; the other kinds follow the mapping below,
  // with the colour button for any remaining kind.
  if (!row.HasPath()) return "QComboBox";
  switch (row.Kind) {
    case TSettingKind::Integer: return "TBarSpinEdit";
    case TSettingKind::Boolean: return "QAction";
    default: return "TColorButton";
  }
}

// A spin edit's range, value and typing limit: the column's limit, never
// fewer characters than the range needs; no limit leaves the field's own.
void ExpectSpin(QObject* object, TSettingRange range, int value, int chars) {
  // A failed ASSERT inside this void helper returns only from the helper; the calling test goes on
  // with the next row.
  auto* spin = qobject_cast<QSpinBox*>(object);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ((TSettingRange{spin->minimum(), spin->maximum()}), range);
  EXPECT_EQ(spin->value(), value);
  // The number of characters the wider bound needs: for -360..360 that is 4, from "-360".
  const int needed = static_cast<int>(
      std::max(QString::number(range.Min).size(), QString::number(range.Max).size()));
  // The column's limit is raised to what the range needs, for example 3 becomes 4 for -360..360. A
  // limit of 0 or less keeps QLineEdit's default of 32767.
  EXPECT_EQ(spin->findChild<QLineEdit*>()->maxLength(), chars > 0 ? std::max(chars, needed) : 32767);
}

// The panel and the tool bars show every row of the settings table with
// exactly the names, captions, ranges, typing limits and start values of
// its columns.
TEST_F(MainWindowTest, SettingsControlsAreTheRowsOfTheSettingsTable) {
  // These count how many table rows appear on the panel and on the tool bars, and are checked
  // against fixed totals at the end.
  int panel = 0, bar = 0;
  // SCOPED_TRACE names the table row in every failure message.
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Key);
    if (row.OnPanel()) {
      ++panel;
      // Panel controls may be nested anywhere in the window, so they are looked up by name through
      // Find.
      QObject* control = Find(row.PanelControl);
      ASSERT_NE(control, nullptr);
      EXPECT_TRUE(control->inherits(PanelClass(row))) << control->metaObject()->className();
      // A non-empty PanelLabel names a separate caption label, which must sit in the same
      // container as the control. Otherwise a panel caption, if given, is the control's own text
      // or title.
      if (*row.PanelLabel) {
        auto* label = Get<QLabel>(row.PanelLabel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(row.PanelCaption));
        EXPECT_EQ(label->parentWidget(), qobject_cast<QWidget*>(control)->parentWidget());
      } else if (*row.PanelCaption) {
        EXPECT_EQ(CaptionOf(control), QString::fromUtf8(row.PanelCaption));
      }
      // Only integer rows with a path are spin edits; for them the table's limits, start value and
      // typing limit must match.
      if (row.Kind == TSettingKind::Integer && row.HasPath())
        ExpectSpin(control, row.PanelLimits(), row.PanelStart, row.PanelChars);
      // A check box starts checked exactly when the table's start value is not 0.
      if (row.Kind == TSettingKind::Boolean) {
        EXPECT_EQ(qobject_cast<QCheckBox*>(control)->isChecked(), row.PanelStart != 0);
      }
    }
    // The choices are checked even for rows that are not on the panel, which covers the radio
    // groups that have no box of their own.
    for (std::size_t i = 0; i < row.Choices.size(); ++i) {
      auto* radio = Get<QRadioButton>(row.Choices[i].PanelControl);
      ASSERT_NE(radio, nullptr) << row.Choices[i].PanelControl;
      EXPECT_EQ(radio->text(), QString::fromUtf8(row.Choices[i].PanelCaption));
      // PanelStart selects the chosen radio by index: with PanelStart 0 only the first choice is
      // checked.
      EXPECT_EQ(radio->isChecked(), static_cast<int>(i) == row.PanelStart) << row.Choices[i].PanelControl;
      // When the row has a panel control, that control, a group box, must be the radios' direct
      // parent.
      if (row.OnPanel()) {
        EXPECT_EQ(radio->parentWidget(), Find(row.PanelControl));
      }
    }
    // Tool bar items are looked up the same way as panel controls, and must be of the class
    // BarClass gives for the row.
    if (row.OnBar()) {
      ++bar;
      QObject* item = Find(row.BarItem);
      ASSERT_NE(item, nullptr);
      EXPECT_TRUE(item->inherits(BarClass(row))) << item->metaObject()->className();
      // Switches and colour buttons are named by the bar's caption (as the
      // bar shows it, without the mnemonic an entry of a menu has); a value
      // item carries its full name as its tip (its short caption stands
      // above it; both pinned by the tool bar test).
      const bool named = qobject_cast<QAction*>(item) || qobject_cast<QAbstractButton*>(item) || !row.HasPath();
      // The '&' is removed before comparing, so a caption with a mnemonic still matches the bar
      // caption written without one.
      EXPECT_EQ(QString(CaptionOf(item)).remove(QLatin1Char('&')),
                named ? QString::fromUtf8(row.BarCaption) : BarFullName(row));
      // Every widget item with a path carries the full name as its tip, including colour buttons,
      // whose text is the bar caption.
      if (auto* widget = qobject_cast<QWidget*>(item); widget && row.HasPath()) {
        EXPECT_EQ(widget->toolTip(), BarFullName(row));
      }
      // A bar spin starts at 0 pulled into its range: -20..20 starts at 0, and a range beginning
      // at 1 would start at 1.
      if (row.Kind == TSettingKind::Integer && row.HasPath())
        ExpectSpin(item, row.BarLimits(), std::clamp(0, row.BarLimits().Min, row.BarLimits().Max), row.BarChars);
      // Switch actions use the bar caption as their tip, and start checkable and unchecked.
      if (auto* action = qobject_cast<QAction*>(item)) {
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(row.BarCaption));
        EXPECT_TRUE(action->isCheckable() && !action->isChecked());
      }
    }
  }
  // These fixed totals catch a row of the table that was left out of the panel or the bars.
  EXPECT_EQ(panel, 24);  // every row but the text, the font face and the two radio groups without a box
  EXPECT_EQ(bar, 18);
}

// The test checks that the colour swatch reports which mouse button pressed it.
TEST(ColorItems, SwatchReportsWhichButtonPressedIt) {
  TestApp();
  ColorSwatch swatch;
  // The swatch is given a size so that the press point (5, 5) falls inside it.
  swatch.resize(40, 20);
  std::vector<Qt::MouseButton> pressed;
  // The slot records each reported button in order, so the test can see how many presses were
  // reported and which button each was.
  QObject::connect(&swatch, &ColorSwatch::mousePressed, [&](Qt::MouseButton b) { pressed.push_back(b); });
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  // sendEvent delivers the press synchronously, so the signal has fired by the time the next line
  // runs, without an event loop.
  QCoreApplication::sendEvent(&swatch, &right);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0], Qt::RightButton);
}

}  // namespace
