// The main window's frame: commands, tool bars, menus, the central scroll
// box with the label, the status bar and the non-visual components.

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "effect_schema.h"
#include "main_window.h"
#include "main_window_p.h"
#include "settings_controls.h"
#include "widgets/bar_field.h"
#include "widgets/bar_spin_edit.h"
#include "widgets/color_button.h"
#include "widgets/fx_label_widget.h"
#include "widgets/style_combo.h"

namespace {

constexpr int kClearMemIntervalMs = 10000;

}  // namespace

// Builds every QAction the menus and tool bars share. CreateToolBars and CreateMenus add these
// pointers, so this must run before both.
void TfrmTavix::CreateActions() {
  // MakeAction sets the objectName the scripts reach the command by, and a tool tip with the
  // ampersands removed.
  auto make = [this](const char* name, const QString& caption) { return MakeAction(this, name, caption); };
  // The desktop's standard keys; every menu entry has a mnemonic of its own.
  dxBarNew_ = make("dxBarNew", tr("&New"));
  // The platform's own bindings win; Ctrl+N is used only when the platform binds nothing to New.
  // The same holds for every SetStandardKeys call below.
  SetStandardKeys(dxBarNew_, QKeySequence::New, QKeySequence(Qt::CTRL | Qt::Key_N));
  dxBarOpen_ = make("dxBarOpen", tr("&Open"));
  SetStandardKeys(dxBarOpen_, QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O));
  dxBarSaveSymFile_ = make("dxBarSaveSymFile", tr("&Save"));
  SetStandardKeys(dxBarSaveSymFile_, QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S));
  dxBarSaveAs_ = make("dxBarSaveAs", tr("Save &As..."));
  SetStandardKeys(dxBarSaveAs_, QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  dxBarSaveToBmp_ = make("dxBarSaveToBmp", tr("&Export BMP"));
  dxBarPrint_ = make("dxBarPrint", tr("&Print"));
  SetStandardKeys(dxBarPrint_, QKeySequence::Print, QKeySequence(Qt::CTRL | Qt::Key_P));
  dxBarExit_ = make("dxBarExit", tr("E&xit"));
  SetStandardKeys(dxBarExit_, QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
  dxBarUndo_ = make("dxBarUndo", tr("&Undo"));
  SetStandardKeys(dxBarUndo_, QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z));
  // Undo and Redo start disabled; nothing in this method enables them.
  dxBarUndo_->setEnabled(false);
  dxBarRedo_ = make("dxBarRedo", tr("&Redo"));
  // Unlike the other commands, Redo always gets both Ctrl+Shift+Z and Ctrl+Y, appended to the
  // platform's list only when missing. For example, a platform list of just Ctrl+Y becomes Ctrl+Y,
  // Ctrl+Shift+Z.
  QList<QKeySequence> redo_keys = QKeySequence::keyBindings(QKeySequence::Redo);
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
    if (!redo_keys.contains(key)) redo_keys << key;
  dxBarRedo_->setShortcuts(redo_keys);
  dxBarRedo_->setEnabled(false);
  dxBarShowDictionary_ = make("dxBarShowDictionary", tr("T&ranslation Panel"));
  dxBarShowSymbolLibrary_ = make("dxBarShowSymbolLibrary", tr("Symbol &Library"));
  dxBarSettings_ = make("dxBarSettings", tr("&Settings Panel"));
  // The doubled ampersand shows as one literal ampersand in the menu; the single one before P is
  // the mnemonic.
  dxBarShowInfo_ = make("dxBarShowInfo", tr("&Pronunciation && Meaning"));
  // The four panel toggles are checkable and all start checked.
  for (QAction* toggle : {dxBarShowDictionary_, dxBarShowSymbolLibrary_, dxBarSettings_, dxBarShowInfo_}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
  }
  dxBarButton1_ = make("dxBarButton1", tr("&Help"));
  SetStandardKeys(dxBarButton1_, QKeySequence::HelpContents, QKeySequence(Qt::Key_F1));
  dxbAbout_ = make("dxbAbout", tr("&About"));
  dxBCopyClipBoard_ = make("dxBCopyClipBoard", tr("&Copy To ClipBoard"));
  SetStandardKeys(dxBCopyClipBoard_, QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_C));
  dxbUseAsDefault_ = make("dxbUseAsDefault", tr("Use as &Default Effect"));

  // MakeBarCheck builds a checkable command from a row of the settings table. WithMnemonic marks
  // the first 'O', or failing that the first 'o'; a text such as "Show outline" would become
  // "Sh&ow outline".
  dxbOuline_ = MakeBarCheck(this, SettingRow("Outline"));
  // The Edit menu holds it too, with a mnemonic of its own there.
  dxbOuline_->setText(WithMnemonic(dxbOuline_->text(), QLatin1Char('O')));
  dxbVertMirror_ = MakeBarCheck(this, SettingRow("VertMirror"));
  dxbHorzMirror_ = MakeBarCheck(this, SettingRow("HorzMirror"));
  dxbShadowEnabled_ = MakeBarCheck(this, SettingRow("Shadow"));

  // Only plain triggered signals are wired here; the four bar checks made from settings rows get
  // no connection in this method.
  connect(dxBarNew_, &QAction::triggered, this, &TfrmTavix::dxBarNewClick);
  connect(dxBarOpen_, &QAction::triggered, this, &TfrmTavix::dxBarOpenSymFileClick);
  connect(dxBarSaveSymFile_, &QAction::triggered, this, &TfrmTavix::dxBarSaveSymFileClick);
  connect(dxBarSaveAs_, &QAction::triggered, this, &TfrmTavix::dxBarSaveAsClick);
  connect(dxBarUndo_, &QAction::triggered, this, &TfrmTavix::dxBarUndoClick);
  connect(dxBarRedo_, &QAction::triggered, this, &TfrmTavix::dxBarRedoClick);
  connect(dxBarShowInfo_, &QAction::triggered, this, &TfrmTavix::dxBarShowInfoClick);
  connect(dxbUseAsDefault_, &QAction::triggered, this, &TfrmTavix::dxbUseAsDefaultClick);
  connect(dxBarSaveToBmp_, &QAction::triggered, this, &TfrmTavix::dxBarSaveToBmpClick);
  connect(dxBarPrint_, &QAction::triggered, this, &TfrmTavix::dxBarPrintClick);
  connect(dxBarExit_, &QAction::triggered, this, &TfrmTavix::dxBarExitClick);
  connect(dxBarShowDictionary_, &QAction::triggered, this, &TfrmTavix::dxBarShowDictionaryClick);
  connect(dxBarShowSymbolLibrary_, &QAction::triggered, this, &TfrmTavix::dxBarShowSymbolLibraryClick);
  connect(dxBarSettings_, &QAction::triggered, this, &TfrmTavix::dxBarSettingsClick);
  connect(dxBarButton1_, &QAction::triggered, this, &TfrmTavix::dxBarButton1Click);
  connect(dxbAbout_, &QAction::triggered, this, &TfrmTavix::dxbAboutClick);
  connect(dxBCopyClipBoard_, &QAction::triggered, this, &TfrmTavix::dxBCopyClipBoardClick);
}

// Wraps item in a TBarField owned by the bar, which shows the caption above the item. It returns
// the item itself, not the wrapper, so callers keep the real control.
QWidget* TfrmTavix::AddToolBarField(QToolBar* bar, const QString& caption, const QString& full_name, QWidget* item) {
  bar->addWidget(new TBarField(caption, full_name, item, bar));
  return item;
}

// A width of zero or less leaves the spin box at its own size hint. The short caption and the full
// name both come from the same settings row.
QSpinBox* TfrmTavix::AddToolBarSpin(QToolBar* bar, const TSettingRow& setting, int width) {
  TBarSpinEdit* spin = MakeBarSpin(bar, setting);
  if (width > 0) spin->setFixedWidth(width);
  AddToolBarField(bar, BarShortCaption(setting), BarFullName(setting), spin);
  return spin;
}

void TfrmTavix::CreateToolBars() {
  // Locked bars that the window arranges in rows itself (ArrangeToolBars):
  // every item stays on screen at any width instead of behind an overflow
  // button. Switches show their icon above their caption, values their
  // caption above them, so that a row stays narrow.
  auto make_bar = [this](const char* name, const QString& title) {
    // Every bar is fixed in place and cannot float, because ArrangeToolBars alone decides where
    // rows break.
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(16, 16));
    return bar;
  };

  // The file bar overrides the shared style: icons only, at 20 px instead of 16 px.
  fast_bar_ = make_bar("FastBar", tr("FastBar"));
  fast_bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  fast_bar_->setIconSize(QSize(20, 20));
  fast_bar_->addAction(dxBarOpen_);
  fast_bar_->addAction(dxBarSaveSymFile_);
  fast_bar_->addAction(dxBarSaveToBmp_);

  // The symbol itself, typed or pasted, large enough to read.
  symbol_bar_ = make_bar("Symbol", tr("Symbol"));
  // pointSizeF() is -1 for a font sized in pixels, so the 1.4 scale applies only to point-sized
  // fonts; 10 pt becomes 14 pt.
  symbol_field_ = Named(new QLineEdit(symbol_bar_), "edSymbol");
  QFont large = symbol_field_->font();
  if (large.pointSizeF() > 0) large.setPointSizeF(large.pointSizeF() * 1.4);
  symbol_field_->setFont(large);
  // The width fits four wide CJK glyphs in the enlarged font, plus 12 px for the frame and
  // margins.
  symbol_field_->setFixedWidth(QFontMetrics(large).horizontalAdvance(QStringLiteral("国国国国")) + 12);
  AddToolBarField(symbol_bar_, tr("S&ymbol"), tr("The symbol: type or paste up to 16 characters"), symbol_field_);

  // The value items come from the rows of the settings table; this only
  // places them.
  other_bar_ = make_bar("Other", tr("Other"));
  other_bar_->addAction(dxbOuline_);
  // The combo's objectName is the row's BarItem. AddFocusEntry later finds the Style entry's
  // target by that same name.
  const TSettingRow& style = SettingRow("Style");
  style_combo_ = Named(new TStyleCombo(other_bar_), style.BarItem);
  AddToolBarField(other_bar_, SettingText(style.BarCaption), QString(), style_combo_);
  // Color and BackColor each get a colour button built from their own settings row.
  for (const char* key : {"Color", "BackColor"}) {
    const TSettingRow& colour = SettingRow(key);
    AddToolBarField(other_bar_, BarShortCaption(colour), BarFullName(colour), MakeBarColor(other_bar_, colour));
  }
  // Size uses AddToolBarSpin's default width.
  AddToolBarSpin(other_bar_, SettingRow("Size"));
  other_bar_->addSeparator();
  other_bar_->addAction(dxbVertMirror_);
  other_bar_->addAction(dxbHorzMirror_);

  shadow_bar_ = make_bar("Shadow", tr("Shadow"));
  shadow_bar_->addAction(dxbShadowEnabled_);
  // The shadow spins are placed in this order, Y before X.
  for (const char* key : {"ShadowOffsetY", "ShadowOffsetX", "ShadowBlur", "ShadowAlpha"})
    AddToolBarSpin(shadow_bar_, SettingRow(key));
  const TSettingRow& shadow_colour = SettingRow("ShadowColor");
  AddToolBarField(shadow_bar_, BarShortCaption(shadow_colour), BarFullName(shadow_colour),
                  MakeBarColor(shadow_bar_, shadow_colour));
  // An item without a function: kept for the scripts, not shown.
  auto* unused_combo = Named(new QComboBox(shadow_bar_), "dxBarCombo1");
  unused_combo->setToolTip(tr("New Item"));
  unused_combo->hide();

  effect_bar_ = make_bar("Effect", tr("Effect"));
  for (const char* key : {"Angle", "Alpha", "Blur", "Noise", "Spray"}) AddToolBarSpin(effect_bar_, SettingRow(key));

  // Bars are added in the same order ArrangeToolBars walks, so the breaks it computes match the
  // real sequence.
  for (QToolBar* bar : ToolBarsInOrder()) addToolBar(Qt::TopToolBarArea, bar);
}

// The single source of bar order, used both to add the bars and to arrange them.
std::vector<QToolBar*> TfrmTavix::ToolBarsInOrder() const {
  return {fast_bar_, symbol_bar_, other_bar_, shadow_bar_, effect_bar_};
}

// Traced with width 800 and hints of 100, 150, 300, 250 and 200: the total of 1000 exceeds 800,
// and used grows 100, 250, 550. Shadow starts a group, so used resets to 250, and effect brings it
// to 450. The result is two rows. At width 1000 nothing exceeds, so everything stays on one row.
void TfrmTavix::ArrangeToolBars() {
  // One row when every bar fits the window's width. Otherwise the symbol's
  // bars (file, symbol, look) and the effect's (shadow, effect) each begin
  // a row, and within them a bar that no longer fits begins the next one.
  const std::vector<QToolBar*> bars = ToolBarsInOrder();
  const int available = width();
  int all = 0;
  for (QToolBar* bar : bars) all += bar->sizeHint().width();
  int used = 0;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    QToolBar* bar = bars[i];
    const int wanted = bar->sizeHint().width();
    // Shadow forces a row of its own only when the bars do not all fit together.
    const bool group_start = bar == shadow_bar_ && all > available;
    // The first bar never gets a break before it. A single bar wider than the window still sits
    // alone, and the bar after it starts a new row too.
    const bool new_row = i > 0 && (group_start || used + wanted > available);
    // On a new row the running width restarts at this bar's own width.
    used = new_row ? wanted : used + wanted;
    // toolBarBreak reports whether a break already precedes the bar, so breaks are added or
    // removed only when the wanted state differs.
    if (i > 0 && new_row != toolBarBreak(bar)) {
      if (new_row)
        insertToolBarBreak(bar);
      else
        removeToolBarBreak(bar);
    }
  }
}

// Looks up the tool bar item by the row's BarItem name among all descendants, so CreateToolBars
// must have created and named that item first.
QAction* TfrmTavix::AddFocusEntry(QMenu* menu, const TSettingRow& setting, QChar mnemonic) {
  // The menu entry stands for the tool bar item: it takes the user there.
  QWidget* item = findChild<QWidget*>(QString::fromLatin1(setting.BarItem));
  QAction* entry = menu->addAction(WithMnemonic(SettingText(setting.BarCaption), mnemonic));
  // With item as the connection's context, the connection is dropped when the item is destroyed.
  connect(entry, &QAction::triggered, item, [item] {
    item->setFocus(Qt::MenuBarFocusReason);
    // A spin box gets its text selected so typing replaces the value; a combo opens its list; a
    // tool button opens its menu. Any other widget only takes the focus.
    if (auto* spin = qobject_cast<QSpinBox*>(item)) {
      spin->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(item)) {
      combo->showPopup();
    } else if (auto* button = qobject_cast<QToolButton*>(item)) {
      button->showMenu();
    }
  });
  return entry;
}

// Needs CreateActions and CreateToolBars to have run, since it adds their actions and
// AddFocusEntry looks up their items.
void TfrmTavix::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));

  QMenu* file = Named(bar->addMenu(tr("&File")), "dxBarSubItem1");
  file->addAction(dxBarNew_);
  file->addAction(dxBarOpen_);
  // The recent-files submenu is refilled by FillRecentMenu each time it is about to open.
  dxBarOpenRecent_ = Named(file->addMenu(tr("Open &Recent")), "dxBarOpenRecent");
  connect(dxBarOpenRecent_, &QMenu::aboutToShow, this, &TfrmTavix::FillRecentMenu);
  file->addAction(dxBarSaveSymFile_);
  file->addAction(dxBarSaveAs_);
  file->addSeparator();
  file->addAction(dxBarSaveToBmp_);
  file->addAction(dxBarPrint_);
  file->addSeparator();
  file->addAction(dxBarExit_);

  QMenu* view = Named(bar->addMenu(tr("&View")), "View");
  view->addAction(dxBarShowDictionary_);
  view->addAction(dxBarShowSymbolLibrary_);
  view->addAction(dxBarSettings_);
  view->addAction(dxBarShowInfo_);

  QMenu* edit = Named(bar->addMenu(tr("&Edit")), "dxBarEdit");
  edit->addAction(dxBarUndo_);
  edit->addAction(dxBarRedo_);
  edit->addSeparator();
  edit->addAction(dxBCopyClipBoard_);
  edit->addSeparator();
  // The letters avoid Undo, Redo, Copy and Outline. The lower-case 'z' and 't' first match a
  // letter inside the caption; a caption "Size" would become "Si&ze".
  AddFocusEntry(edit, SettingRow("Color"), QLatin1Char('F'));
  AddFocusEntry(edit, SettingRow("BackColor"), QLatin1Char('B'));
  AddFocusEntry(edit, SettingRow("Size"), QLatin1Char('z'));
  edit->addAction(dxbOuline_);
  AddFocusEntry(edit, SettingRow("Style"), QLatin1Char('t'));

  QMenu* effect = Named(bar->addMenu(tr("Effe&ct")), "dxBarSubSettings");
  // Each key names a settings row and the letter its entry's mnemonic should use.
  const std::pair<const char*, char> effect_entries[] = {
      {"Angle", 'A'}, {"Alpha", 'l'}, {"Blur", 'B'}, {"Noise", 'N'}, {"Spray", 'S'}};
  for (const auto& [key, mnemonic] : effect_entries) AddFocusEntry(effect, SettingRow(key), QLatin1Char(mnemonic));
  effect->addSeparator();
  effect->addAction(dxbUseAsDefault_);

  QMenu* help = Named(bar->addMenu(tr("&Help")), "dxbHelp");
  help->addAction(dxBarButton1_);
  help->addAction(dxbAbout_);
}

// Builds dock site, panel, scroll area, content widget and finally the label, each nested in the
// one before.
void TfrmTavix::CreateCentralArea() {
  dock_site_ = Named(new QWidget(this), "dxDockSite1");
  auto* site_layout = new QVBoxLayout(dock_site_);
  site_layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = Named(new QWidget(dock_site_), "dxDockPanel1");
  // The symbol keeps room even in the smallest window.
  panel->setMinimumWidth(240);
  site_layout->addWidget(panel);
  auto* panel_layout = new QVBoxLayout(panel);
  panel_layout->setContentsMargins(0, 0, 0, 0);

  // The canvas around the picture is the palette's base colour: white in
  // light themes, dark in dark ones.
  scroll_box_ = Named(new QScrollArea(panel), "ScrollBox1");
  scroll_box_->setFrameShape(QFrame::NoFrame);
  scroll_box_->setBackgroundRole(QPalette::Base);
  scroll_box_->setAutoFillBackground(true);
  scroll_box_->viewport()->setBackgroundRole(QPalette::Base);
  // The content is at least as large as the view and at least as large as
  // the label, so a big label can be scrolled to.
  scroll_box_->setWidgetResizable(true);
  // Created without a parent; setWidget hands ownership to the scroll area.
  scroll_content_ = Named(new QWidget, "ScrollBox1Content");
  scroll_content_->setBackgroundRole(QPalette::Base);
  scroll_content_->setAutoFillBackground(true);
  scroll_box_->setWidget(scroll_content_);
  panel_layout->addWidget(scroll_box_);

  // scroll_content_ has no layout here, so the label is positioned by LabelReposition each time
  // sizeChanged fires.
  fx_label_ = new TFxLabelWidget(scroll_content_);
  // The first caption is set before the connections below exist, so neither slot sees it.
  fx_label_->SetCaption(u"国");
  connect(fx_label_, &TFxLabelWidget::sizeChanged, this, &TfrmTavix::LabelReposition);
  connect(fx_label_, &TFxLabelWidget::captionChanged, this, &TfrmTavix::LabelCaptionChanged);
  // The window filters the viewport's events in its own eventFilter.
  scroll_box_->viewport()->installEventFilter(this);

  setCentralWidget(dock_site_);
}

// The tip gets stretch 1, so it takes whatever width the status bar has left, never less than 100
// px.
void TfrmTavix::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  auto* tip = MakeLabel(bar, "StatusBar1Panel0",
                        tr("tips: You can press \"Ctrl-C\" to copy the symbols and use \"Ctrl-V\" to paste the "
                           "symbols in image process software like \"GIMP\", \"Krita\""));
  tip->setMinimumWidth(100);
  // Two lines where the window is too narrow for one.
  tip->setWordWrap(true);
  bar->addWidget(tip, 1);
}

// Each name becomes a bare QObject so findChild by that name succeeds. ConfigureLibraryTree
// deletes the "ImageList1" placeholder when it makes the real list.
void TfrmTavix::CreateComponents() {
  for (const char* name : {"ColorDialog", "TntOpenPictureDialog1", "dlgOpen1", "dlgSave1", "dlgSavePicture",
                           "frxReport1", "ImageList1", "Images", "JvApplicationHotKey1"}) {
    Named(new QObject(this), name);
  }
  // The timer repeats every kClearMemIntervalMs (10 s) from construction onward.
  tmrClearMem_ = Named(new QTimer(this), "tmrClearMem");
  tmrClearMem_->setInterval(kClearMemIntervalMs);
  connect(tmrClearMem_, &QTimer::timeout, this, &TfrmTavix::tmrClearMemTimer);
  tmrClearMem_->start();

  // The four dock panels must already exist when this runs; each one may then be closed, moved and
  // floated.
  for (QDockWidget* panel : {dpSymbolLibrary_, dpDictionary_, dpSettings_, dxCInfo_}) {
    panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                       QDockWidget::DockWidgetFloatable);
  }
}
