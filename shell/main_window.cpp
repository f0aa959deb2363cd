// The interpreter's headers come before Qt's (Qt's `slots` keyword).
#include "script_host.h"

#include "main_window.h"

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <exception>

#include "widgets/bar_spin_edit.h"
#include "bridge.h"
#include "widgets/color_button.h"
#include "console.h"
#include "widgets/color_swatch.h"
#include "widgets/fx_label_widget.h"
#include "help.h"
#include "label_layout.h"
#include "widgets/picture_box.h"
#include "skin.h"
#include "splash.h"
#include "widgets/style_combo.h"
#include "widgets/symbol_tree.h"
#include "widgets/thumbnail_view.h"

namespace py = pybind11;

namespace {

constexpr int kClearMemIntervalMs = 10000;
constexpr int kMemoMaxLines = 1000;

// Sets a flag for a scope, also when the scope is left by an error.
class TUpdatingScope {
 public:
  TUpdatingScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
  ~TUpdatingScope() { flag_ = old_; }

 private:
  bool& flag_;
  bool old_;
};

// Errors during shutdown have nobody to see a box: they go to stderr and
// the shutdown goes on.
void ReportShutdownError(const char* step, const std::exception& e) {
  std::fprintf(stderr, "velmora: %s: %s\n", step, e.what());
}

// Rows of a fixed height (the translation list shows big glyphs).
class FixedRowDelegate : public QStyledItemDelegate {
 public:
  FixedRowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height_);
  }

 private:
  int height_;
};

// Characters needed to type any value of the range.
int RangeChars(int minimum, int maximum) {
  return std::max(QString::number(minimum).size(), QString::number(maximum).size());
}

// At most max_chars may be typed, but never fewer than the range needs (a
// negative limit such as -20 must stay reachable by typing).
void LimitTyping(QSpinBox* spin, int max_chars) {
  if (max_chars <= 0) return;
  if (auto* edit = spin->findChild<QLineEdit*>()) edit->setMaxLength(std::max(max_chars, RangeChars(spin->minimum(), spin->maximum())));
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, int value, int max_chars) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(minimum, maximum);
  spin->setValue(value);
  LimitTyping(spin, max_chars);
  return spin;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QWidget* buddy = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  if (buddy) label->setBuddy(buddy);
  return label;
}

template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

// A tab holding one group box that fills it.
QGroupBox* AddGroupTab(QTabWidget* tabs, const char* tab_name, const QString& caption, const char* group_name) {
  auto* tab = Named(new QWidget, tab_name);
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* group = Named(new QGroupBox(tab), group_name);
  layout->addWidget(group);
  tabs->addTab(tab, caption);
  return group;
}

}  // namespace

TfrmTavix::TfrmTavix(QWidget* parent, TfrmTavixOptions options) : QMainWindow(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("frmTavix"));
  setWindowTitle(QStringLiteral("Velmora"));
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

  CreateActions();
  CreateToolBars();
  CreateMenus();
  CreateCentralArea();
  CreateSymbolLibraryPanel();
  CreateDictionaryPanel();
  CreateSettingsPanel();
  CreateInfoContainer();
  CreateStatusBar();
  CreateComponents();
  ConnectLibraryPanels();
  WireSettingsCycle();
  CreateDocumentCommands();

  resize(791, 590);
  if (const QScreen* screen = this->screen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  StartScriptHost();
  // A failed start ends the program; the window is never shown.
  if (!started_) return;
  // An error in FormCreate skips the rest of it.
  RunGuarded([this] { FormCreate(); });
  // The start-up symbol's pronunciation and meaning.
  ShowSymbolInfo();
}

TfrmTavix::~TfrmTavix() {
  FormDestroy();
  // The controls go first; the script host, which may still hold references
  // to them through the scripts, shuts down after them.
  tmrClearMem_->stop();
  // Widgets being destroyed still send events through this window's filter:
  // let go of them first.
  if (scroll_box_) scroll_box_->viewport()->removeEventFilter(this);
  fx_label_ = nullptr;
  scroll_box_ = nullptr;
  scroll_content_ = nullptr;
  const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) delete child;
  StopScriptHost();
}

ScriptHost* TfrmTavix::Scripts() const { return host_ && host_->IsRunning() ? host_.get() : nullptr; }

void TfrmTavix::ShowError(const QString& text) {
  if (options_.showError)
    options_.showError(text);
  else
    QMessageBox::critical(isVisible() ? this : nullptr, windowTitle(), text);
}

bool TfrmTavix::RunGuarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  return false;
}

// ---------------------------------------------------------------- creation

void TfrmTavix::CreateActions() {
  auto make = [this](const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString(caption).remove(QLatin1Char('&')));
    return action;
  };
  dxBarNew_ = make("dxBarNew", tr("&New"));
  dxBarNew_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  dxBarOpen_ = make("dxBarOpen", tr("&Open"));
  dxBarOpen_->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  dxBarSaveSymFile_ = make("dxBarSaveSymFile", tr("&Save"));
  dxBarSaveSymFile_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  dxBarSaveToBmp_ = make("dxBarSaveToBmp", tr("Export BMP"));
  dxBarSaveToBmp_->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
  dxBarPrint_ = make("dxBarPrint", tr("&Print"));
  dxBarExit_ = make("dxBarExit", tr("E&xit"));
  dxBarShowDictionary_ = make("dxBarShowDictionary", tr("Translation Panel"));
  dxBarShowSymbolLibrary_ = make("dxBarShowSymbolLibrary", tr("Symbol Library"));
  dxBarSettings_ = make("dxBarSettings", tr("Settings Panel"));
  for (QAction* toggle : {dxBarShowDictionary_, dxBarShowSymbolLibrary_, dxBarSettings_}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
  }
  dxBarButton1_ = make("dxBarButton1", tr("&Help"));
  dxBarButton1_->setShortcut(QKeySequence::HelpContents);
  dxbAbout_ = make("dxbAbout", tr("&About"));
  dxBCopyClipBoard_ = make("dxBCopyClipBoard", tr("Copy To ClipBoard"));

  dxbOuline_ = make("dxbOuline", tr("Outline"));
  dxbVertMirror_ = make("dxbVertMirror", tr("VertMirror"));
  dxbHorzMirror_ = make("dxbHorzMirror", tr("HorzMirror"));
  dxbShadowEnabled_ = make("dxbShadowEnabled", tr("Shadow"));
  for (QAction* check : {dxbOuline_, dxbVertMirror_, dxbHorzMirror_, dxbShadowEnabled_}) {
    check->setCheckable(true);
    check->setChecked(false);
  }

  connect(dxBarNew_, &QAction::triggered, this, &TfrmTavix::dxBarNewClick);
  connect(dxBarOpen_, &QAction::triggered, this, &TfrmTavix::dxBarOpenSymFileClick);
  connect(dxBarSaveSymFile_, &QAction::triggered, this, &TfrmTavix::dxBarSaveSymFileClick);
  connect(dxBarSaveToBmp_, &QAction::triggered, this, &TfrmTavix::dxBarSaveToBmpClick);
  connect(dxBarPrint_, &QAction::triggered, this, &TfrmTavix::dxBarPrintClick);
  connect(dxBarExit_, &QAction::triggered, this, &TfrmTavix::dxBarExitClick);
  connect(dxBarShowDictionary_, &QAction::triggered, this, &TfrmTavix::dxBarShowDictionaryClick);
  connect(dxBarShowSymbolLibrary_, &QAction::triggered, this, &TfrmTavix::dxBarShowSymbolLibraryClick);
  connect(dxBarSettings_, &QAction::triggered, this, &TfrmTavix::dxBarSettingsClick);
  connect(dxBarButton1_, &QAction::triggered, this, &TfrmTavix::dxBarButton1Click);
  connect(dxbAbout_, &QAction::triggered, this, &TfrmTavix::dxbAboutClick);
  connect(dxBCopyClipBoard_, &QAction::triggered, this, &TfrmTavix::CopyToClipboard);
}

QSpinBox* TfrmTavix::AddToolBarSpin(QToolBar* bar, const char* name, const QString& caption, int minimum,
                                    int maximum, int max_chars, bool caption_shown, int width) {
  // A tool bar number may be typed beyond its range; the window limits it.
  auto* spin = Named(new TBarSpinEdit(bar), name);
  spin->setRange(minimum, maximum);
  spin->setValue(minimum > 0 ? minimum : std::min(0, maximum));
  LimitTyping(spin, max_chars);
  spin->setToolTip(caption);
  if (width > 0) spin->setFixedWidth(width);
  if (caption_shown) {
    auto* label = MakeLabel(bar, (QByteArray(name) + "Caption").constData(), caption + QLatin1Char(' '), spin);
    label->setToolTip(caption);
    bar->addWidget(label);
  }
  bar->addWidget(spin);
  return spin;
}

void TfrmTavix::CreateToolBars() {
  auto make_bar = [this](const char* name, const QString& title) {
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
  };

  fast_bar_ = make_bar("FastBar", tr("FastBar"));
  // Small icons only: the first row has to hold the look of the symbol too.
  fast_bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  fast_bar_->setIconSize(QSize(16, 16));
  fast_bar_->addAction(dxBarOpen_);
  fast_bar_->addAction(dxBarSaveSymFile_);
  fast_bar_->addAction(dxBarSaveToBmp_);

  other_bar_ = make_bar("Other", tr("Other"));
  other_bar_->addAction(dxbOuline_);
  auto* style_caption = MakeLabel(other_bar_, "dxbStyleCaption", tr("Style") + QLatin1Char(' '));
  style_caption->setToolTip(tr("Style"));
  other_bar_->addWidget(style_caption);
  auto* style_combo = Named(new TStyleCombo(other_bar_), "dxbStyle");
  style_combo_ = style_combo;
  style_combo->setToolTip(tr("Style"));
  style_caption->setBuddy(style_combo);
  other_bar_->addWidget(style_combo);
  auto* foreground = Named(new TColorButton(tr("Foreground"), other_bar_), "dxbForegroundColor");
  other_bar_->addWidget(foreground);
  auto* background = Named(new TColorButton(tr("Background"), other_bar_), "dxbBackgroundColor");
  other_bar_->addWidget(background);
  AddToolBarSpin(other_bar_, "dxbSize", tr("Size"), 0, 280, 0, true, 58);
  other_bar_->addSeparator();
  other_bar_->addAction(dxbVertMirror_);
  other_bar_->addAction(dxbHorzMirror_);

  shadow_bar_ = make_bar("Shadow", tr("Shadow"));
  shadow_bar_->addAction(dxbShadowEnabled_);
  AddToolBarSpin(shadow_bar_, "dxbYOffset", tr("Y"), -20, 20, 2, false);
  AddToolBarSpin(shadow_bar_, "dxbXOffset", tr("X "), -20, 20, 2, false);
  AddToolBarSpin(shadow_bar_, "dxbBlur", tr("Blur"), 0, 255, 3, false);
  AddToolBarSpin(shadow_bar_, "dxbAlpha", tr("Alpha"), 0, 100, 3, false);
  auto* shadow_color = Named(new TColorButton(tr("Shadow Color"), shadow_bar_), "dxbShadowColor");
  shadow_bar_->addWidget(shadow_color);
  auto* unused_combo = Named(new QComboBox(shadow_bar_), "dxBarCombo1");
  unused_combo->setToolTip(tr("New Item"));
  shadow_bar_->addWidget(unused_combo);

  effect_bar_ = make_bar("Effect", tr("Effect"));
  AddToolBarSpin(effect_bar_, "dxbOtherAngle", tr("Angle"), -360, 360, 3, false);
  AddToolBarSpin(effect_bar_, "dxbOtherAlpha", tr("Alpha"), 0, 100, 3, false);
  AddToolBarSpin(effect_bar_, "dxbOtherBlur", tr("Blur"), 0, 100, 3, false);
  AddToolBarSpin(effect_bar_, "dxbNoise", tr("Noise"), 0, 255, 3, false);
  AddToolBarSpin(effect_bar_, "dxbSpray", tr("Spray"), 0, 255, 3, false);

  // The first row holds the file commands and the look of the symbol; the
  // shadow and effect values share the second, so that every item fits the
  // window's width instead of hiding behind an overflow button.
  addToolBar(Qt::TopToolBarArea, fast_bar_);
  addToolBar(Qt::TopToolBarArea, other_bar_);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, shadow_bar_);
  addToolBar(Qt::TopToolBarArea, effect_bar_);
}

QAction* TfrmTavix::AddFocusEntry(QMenu* menu, const QString& caption, QWidget* item) {
  // The menu entry stands for the tool bar item: it takes the user there.
  QAction* entry = menu->addAction(caption);
  connect(entry, &QAction::triggered, item, [item] {
    item->setFocus(Qt::MenuBarFocusReason);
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

void TfrmTavix::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MenuBar"));

  QMenu* file = Named(bar->addMenu(tr("&File")), "dxBarSubItem1");
  file->addAction(dxBarNew_);
  file->addAction(dxBarOpen_);
  file->addAction(dxBarSaveSymFile_);
  file->addAction(dxBarSaveToBmp_);
  file->addAction(dxBarPrint_);
  file->addSeparator();
  file->addAction(dxBarExit_);

  QMenu* view = Named(bar->addMenu(tr("&View")), "View");
  view->addAction(dxBarShowDictionary_);
  view->addAction(dxBarShowSymbolLibrary_);
  view->addAction(dxBarSettings_);

  auto item = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
  QMenu* edit = Named(bar->addMenu(tr("&Edit")), "dxBarEdit");
  AddFocusEntry(edit, tr("Foreground"), item("dxbForegroundColor"));
  AddFocusEntry(edit, tr("Background"), item("dxbBackgroundColor"));
  AddFocusEntry(edit, tr("Size"), item("dxbSize"));
  edit->addAction(dxbOuline_);
  AddFocusEntry(edit, tr("Style"), item("dxbStyle"));

  QMenu* effect = Named(bar->addMenu(tr("&Effect")), "dxBarSubSettings");
  AddFocusEntry(effect, tr("Angle"), item("dxbOtherAngle"));
  AddFocusEntry(effect, tr("Alpha"), item("dxbOtherAlpha"));
  AddFocusEntry(effect, tr("Blur"), item("dxbOtherBlur"));
  AddFocusEntry(effect, tr("Noise"), item("dxbNoise"));
  AddFocusEntry(effect, tr("Spray"), item("dxbSpray"));

  QMenu* help = Named(bar->addMenu(tr("&Help")), "dxbHelp");
  help->addAction(dxBarButton1_);
  help->addAction(dxbAbout_);
}

void TfrmTavix::CreateCentralArea() {
  dock_site_ = Named(new QWidget(this), "dxDockSite1");
  auto* site_layout = new QVBoxLayout(dock_site_);
  site_layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = Named(new QWidget(dock_site_), "dxDockPanel1");
  site_layout->addWidget(panel);
  auto* panel_layout = new QVBoxLayout(panel);
  panel_layout->setContentsMargins(0, 0, 0, 0);

  scroll_box_ = Named(new QScrollArea(panel), "ScrollBox1");
  scroll_box_->setFrameShape(QFrame::NoFrame);
  scroll_box_->setBackgroundRole(QPalette::Base);
  QPalette white = scroll_box_->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Window, Qt::white);
  scroll_box_->setPalette(white);
  scroll_box_->setAutoFillBackground(true);
  // The content is at least as large as the view and at least as large as
  // the label, so a big label can be scrolled to.
  scroll_box_->setWidgetResizable(true);
  scroll_content_ = Named(new QWidget, "ScrollBox1Content");
  scroll_content_->setPalette(white);
  scroll_content_->setAutoFillBackground(true);
  scroll_box_->setWidget(scroll_content_);
  panel_layout->addWidget(scroll_box_);

  fx_label_ = new TFxLabelWidget(scroll_content_);
  fx_label_->SetCaption(u"国");
  connect(fx_label_, &TFxLabelWidget::sizeChanged, this, &TfrmTavix::LabelReposition);
  scroll_box_->viewport()->installEventFilter(this);

  setCentralWidget(dock_site_);
}

void TfrmTavix::KeepToggleInStep(QDockWidget* panel, QAction* button) {
  // Closing a panel with its own button releases the View button too.
  connect(panel, &QDockWidget::visibilityChanged, button, [panel, button] { button->setChecked(!panel->isHidden()); });
}

void TfrmTavix::CreateSymbolLibraryPanel() {
  dpSymbolLibrary_ = Named(new QDockWidget(tr("Symbols Library"), this), "dpSymbolLibrary");
  auto* tree = Named(new QTreeView(dpSymbolLibrary_), "vtrDictTree");
  tree->setHeaderHidden(true);
  tree->header()->setDefaultSectionSize(600);
  tree->header()->setMinimumSectionSize(600);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dpSymbolLibrary_->setWidget(tree);
  addDockWidget(Qt::LeftDockWidgetArea, dpSymbolLibrary_);
  KeepToggleInStep(dpSymbolLibrary_, dxBarShowSymbolLibrary_);
}

void TfrmTavix::CreateDictionaryPanel() {
  dpDictionary_ = Named(new QDockWidget(tr("Translation"), this), "dpDictionary");
  auto* group = Named(new QGroupBox(dpDictionary_), "GroupBox2");
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(6, 6, 6, 6);

  auto* word = Named(new QLineEdit(group), "edWord");
  word->setFixedWidth(140);
  layout->addWidget(MakeLabel(group, "labDictionary", tr("Input english here to translate:"), word));
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  row->addWidget(word);
  auto* go = Named(new QPushButton(tr("GO"), group), "SpeedButton1");
  go->setFixedSize(23, 22);
  go->setFlat(true);
  row->addWidget(go);
  row->addStretch();
  layout->addLayout(row);
  layout->addWidget(MakeLabel(group, "laDictResult", QString()));

  auto* words = Named(new QListWidget(group), "lbWordInfos");
  words->setMinimumSize(168, 305);
  words->resize(168, 305);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(33);
  words->setFont(font);
  QPalette black = words->palette();
  black.setColor(QPalette::Text, Qt::black);
  words->setPalette(black);
  words->setItemDelegate(new FixedRowDelegate(40, words));
  layout->addWidget(words, 1);

  dpDictionary_->setWidget(group);
  addDockWidget(Qt::LeftDockWidgetArea, dpDictionary_);
  // Tabbed behind the symbol library: the symbol keeps most of the window.
  tabifyDockWidget(dpDictionary_, dpSymbolLibrary_);
  dpSymbolLibrary_->raise();
  KeepToggleInStep(dpDictionary_, dxBarShowDictionary_);
}

void TfrmTavix::CreateSettingsPanel() {
  dpSettings_ = Named(new QDockWidget(tr("Settings"), this), "dpSettings");
  auto* pages = Named(new QTabWidget(dpSettings_), "pgcTexture");
  pages->setUsesScrollButtons(true);
  pages->setElideMode(Qt::ElideNone);

  // A spin edit with its label beside it; both belong to the group box, so
  // switching the group's children off switches the labels off too.
  auto spin_row = [](QGroupBox* group, QGridLayout* grid, int row, const char* label_name, const QString& caption,
                     const char* name, int minimum, int maximum, int max_chars) {
    QSpinBox* spin = MakeSpin(group, name, minimum, maximum, std::max(minimum, std::min(0, maximum)), max_chars);
    grid->addWidget(MakeLabel(group, label_name, caption, spin), row, 0);
    grid->addWidget(spin, row, 1);
    return spin;
  };
  auto swatch_row = [](QGroupBox* group, QGridLayout* grid, int row, const char* label_name, const QString& caption,
                       const char* name) {
    auto* swatch = Named(new ColorSwatch(group), name);
    grid->addWidget(MakeLabel(group, label_name, caption), row, 0);
    grid->addWidget(swatch, row, 1);
    return swatch;
  };

  // General
  {
    QGroupBox* group = AddGroupTab(pages, "tsGeneral", tr("&General"), "GroupBox1");
    auto* grid = new QGridLayout(group);
    QSpinBox* size = spin_row(group, grid, 0, "laFontSize", tr("Size:"), "seFontSize", 1, 280, 0);
    size->setValue(50);
    swatch_row(group, grid, 1, "laForeground", tr("Foreground Color:"), "spForeground");
    swatch_row(group, grid, 2, "laBackground", tr("Background Color:"), "spBackground");
    auto* quality = Named(new QGroupBox(tr("Quality"), group), "TntGroupBox1");
    auto* quality_layout = new QVBoxLayout(quality);
    auto* high = Named(new QRadioButton(tr("High"), quality), "rbHigh");
    high->setChecked(true);
    quality_layout->addWidget(high);
    quality_layout->addWidget(Named(new QRadioButton(tr("Normal"), quality), "rbqNormal"));
    quality_layout->addWidget(Named(new QRadioButton(tr("Low"), quality), "rbLow"));
    quality_layout->addWidget(Named(new QRadioButton(tr("None"), quality), "rbNone"));
    grid->addWidget(quality, 3, 0, 1, 2);
    auto* font_name = Named(new QLineEdit(group), "edFontName");
    font_name->hide();
    grid->addWidget(font_name, 4, 0, 1, 2);
    auto* test_button = Named(new QPushButton(group), "btntestbtn");
    test_button->hide();
    grid->addWidget(test_button, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
  }
  // Styles
  {
    auto* tab = Named(new QWidget, "tsSytles");
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    gallery_ = Named(new TThumbnailView(tab), "ievPreviewBox");
    layout->addWidget(gallery_);
    pages->addTab(tab, tr("&Styles"));
  }
  // Shadow
  {
    QGroupBox* group = AddGroupTab(pages, "tsShadow", tr("S&hadow"), "gbShadow");
    auto* grid = new QGridLayout(group);
    grid->addWidget(Named(new QCheckBox(tr("Show Shadow"), group), "cbShadow"), 0, 0, 1, 2);
    swatch_row(group, grid, 1, "laShadowColor", tr("Shadow Color:"), "spShadow");
    spin_row(group, grid, 2, "laShadowBlur", tr("Blur:"), "seShadowBlur", 0, 100, 3);
    spin_row(group, grid, 3, "laShadowAlpha", tr("Alpha:"), "seShadowAlpha", 0, 100, 3);
    spin_row(group, grid, 4, "laOffsetX", tr("X Offset:"), "seOffsetX", -20, 20, 2);
    spin_row(group, grid, 5, "laOffsetY", tr("Y Offset:"), "seOffsetY", -20, 20, 2);
    grid->setRowStretch(6, 1);
  }
  // Texture
  {
    QGroupBox* group = AddGroupTab(pages, "tsTexture", tr("&Texture"), "gbTexture");
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(Named(new QCheckBox(tr("Enabled"), group), "cbTexture"));
    auto* modes = new QGridLayout;
    auto* tile = Named(new QRadioButton(tr("Tile"), group), "rbTile");
    tile->setChecked(true);
    modes->addWidget(tile, 0, 0);
    modes->addWidget(Named(new QRadioButton(tr("Stretched"), group), "rbStretched"), 0, 1);
    modes->addWidget(Named(new QRadioButton(tr("Center"), group), "rbCenter"), 1, 0);
    modes->addWidget(Named(new QRadioButton(tr("Normal"), group), "rbNormal"), 1, 1);
    layout->addLayout(modes);
    auto* preview = Named(new TPictureBox(group), "imTexturePreview");
    preview->setFixedSize(169, 161);
    layout->addWidget(preview, 0, Qt::AlignHCenter);
    layout->addWidget(Named(new QPushButton(tr("Select &Picture"), group), "btnOpenPic"));
    layout->addWidget(Named(new QPushButton(tr("&Clear Picture"), group), "btnClearPic"));
    layout->addStretch();
  }
  // Gradual
  {
    QGroupBox* group = AddGroupTab(pages, "tsGradual", tr("G&radual"), "gbGradual");
    auto* grid = new QGridLayout(group);
    grid->addWidget(Named(new QCheckBox(tr("Enable"), group), "cbGradual"), 0, 0, 1, 2);
    swatch_row(group, grid, 1, "laStartColor", tr("Start Color:"), "spStartColor");
    swatch_row(group, grid, 2, "laEndColor", tr("End Color:"), "spEndColor");
    const std::pair<const char*, QString> styles[] = {
        {"rbLeftToRight", tr("Left To Right")},        {"rbRightToLeft", tr("Right To Left")},
        {"rbTopToBottom", tr("Top To Bottom")},        {"rbBottomToTop", tr("Bottom To Top")},
        {"rbCenterToLR", tr("Center To Left Right")}, {"rbCenterToTB", tr("Center To Top Buttom")},
    };
    int row = 3;
    for (const auto& [name, caption] : styles) {
      auto* radio = Named(new QRadioButton(caption, group), name);
      if (row == 3) radio->setChecked(true);
      grid->addWidget(radio, row++, 0, 1, 2);
    }
    grid->setRowStretch(row, 1);
  }
  // Other
  {
    QGroupBox* group = AddGroupTab(pages, "tsOther", tr("&Other"), "gbOther");
    auto* grid = new QGridLayout(group);
    spin_row(group, grid, 0, "laBlur", tr("Blur:"), "seBlur", 0, 100, 3);
    spin_row(group, grid, 1, "laAlpha", tr("Alpha:"), "seAlpha", 0, 100, 3);
    spin_row(group, grid, 2, "laAngle", tr("Angle:"), "seAngle", -360, 360, 3);
    spin_row(group, grid, 3, "laNoise", tr("Noise:"), "seNoise", 0, 255, 3);
    spin_row(group, grid, 4, "laSpray", tr("Spray:"), "seSpray", 0, 255, 3);
    grid->addWidget(Named(new QCheckBox(tr("Outline"), group), "cbOutline"), 5, 0, 1, 2);
    grid->addWidget(Named(new QCheckBox(tr("HorzMirror"), group), "cbHorzMirror"), 6, 0, 1, 2);
    grid->addWidget(Named(new QCheckBox(tr("VertMirror"), group), "cbVertMirror"), 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
  }
  pages->setCurrentIndex(0);

  dpSettings_->setWidget(pages);
  addDockWidget(Qt::RightDockWidgetArea, dpSettings_);
  KeepToggleInStep(dpSettings_, dxBarSettings_);
}

void TfrmTavix::CreateInfoContainer() {
  dxCInfo_ = Named(new QDockWidget(tr("Pronunciation & Meaning"), this), "dxCInfo");
  auto* tabs = Named(new QTabWidget(dxCInfo_), "dxCInfoTabs");
  tabs->setTabPosition(QTabWidget::South);

  // The script console: made here, taken out of the container at start.
  auto* console = Named(new QWidget(this), "dxDockPanel4");
  console->setWindowTitle(tr("Console"));
  auto* console_layout = new QVBoxLayout(console);
  console_layout->setContentsMargins(0, 0, 0, 0);
  console_layout->setSpacing(0);
  console_layout->addWidget(Named(new QLineEdit(console), "Edit1"));
  auto* memo = Named(new QPlainTextEdit(console), "Memo1");
  memo->setReadOnly(true);
  // The memo keeps the last 1000 lines: each further line drops the first.
  memo->setMaximumBlockCount(kMemoMaxLines);
  console_layout->addWidget(memo, 1);
  console->hide();
  console->findChild<QLineEdit*>(QStringLiteral("Edit1"))->installEventFilter(this);

  auto* info = Named(new QWidget, "dxpInfo");
  auto* info_layout = new QVBoxLayout(info);
  info_layout->setContentsMargins(0, 0, 0, 0);
  auto* list = Named(new QTreeWidget(info), "lvInfo");
  list->setColumnCount(2);
  list->setHeaderLabels({tr("Pinyin:"), tr("Means:")});
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setAllColumnsShowFocus(true);
  list->setFrameShape(QFrame::NoFrame);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
  list->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid #c8c8c8; border-bottom: 1px solid #c8c8c8; }"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(13);
  list->setFont(font);
  QPalette black = list->palette();
  black.setColor(QPalette::Text, Qt::black);
  list->setPalette(black);
  info_layout->addWidget(list);
  tabs->addTab(info, tr("Pronunciation && Meaning "));

  dxCInfo_->setWidget(tabs);
  addDockWidget(Qt::BottomDockWidgetArea, dxCInfo_);
}

void TfrmTavix::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar1"));
  bar->setSizeGripEnabled(true);
  auto* tip = MakeLabel(bar, "StatusBar1Panel0",
                        tr("tips: You can press \"Ctrl-C\" to copy the symbols and use \"Ctrl-V\" to paste the "
                           "symbols in image process sofwares like \"Photoshop\", \"MS Paint\""));
  tip->setMinimumWidth(100);
  bar->addWidget(tip, 1);
}

void TfrmTavix::CreateComponents() {
  for (const char* name : {"ColorDialog", "TntOpenPictureDialog1", "dlgOpen1", "dlgSave1", "dlgSavePicture",
                           "frxReport1", "ImageList1", "Images"}) {
    Named(new QObject(this), name);
  }
  tmrClearMem_ = Named(new QTimer(this), "tmrClearMem");
  tmrClearMem_->setInterval(kClearMemIntervalMs);
  connect(tmrClearMem_, &QTimer::timeout, this, &TfrmTavix::tmrClearMemTimer);
  tmrClearMem_->start();

  for (QDockWidget* panel : {dpSymbolLibrary_, dpDictionary_, dpSettings_, dxCInfo_}) {
    panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                       QDockWidget::DockWidgetFloatable);
  }
}

// ---------------------------------------------------------- script host

void TfrmTavix::StartScriptHost() {
  if (!options_.startScripts) return;
  // The renderer object behind the label widget, so that the scripts reach
  // MainForm.FxLabel1.Caption, .Font.Name, .Effect.FontEffect.Shadow.Blur...
  SetPublishedObjectHook([](QObject* object) -> TPersistent* {
    auto* label = qobject_cast<TFxLabelWidget*>(object);
    return label ? &label->Label() : nullptr;
  });

  ScriptHostSettings settings;
  settings.programPath = options_.programPath.empty() ? QCoreApplication::applicationFilePath().toStdString()
                                                       : options_.programPath;
  for (const QString& argument : QCoreApplication::arguments()) settings.arguments.push_back(argument.toStdString());
  if (!settings.arguments.empty()) settings.arguments.front() = settings.programPath;
  // Scripts and Libs come from the program's own folder (an empty data
  // folder means that one), never from the current directory.
  settings.dataFolder.clear();

  ScriptHostCallbacks callbacks;
  callbacks.AppendConsoleLine = [this](const std::string& line) { AppendConsoleLine(line); };
  callbacks.ShowMessage = [this](const std::string& text) {
    const QString message = QString::fromStdString(text);
    if (options_.showMessage)
      options_.showMessage(message);
    else
      QMessageBox::information(isVisible() ? this : nullptr, windowTitle(), message);
  };
  callbacks.QueryInput = [this](const std::string& prompt, const std::string& title) -> std::optional<std::string> {
    const QString q_title = QString::fromStdString(title), q_prompt = QString::fromStdString(prompt);
    std::optional<QString> answer;
    if (options_.queryInput) {
      answer = options_.queryInput(q_title, q_prompt);
    } else {
      bool ok = false;
      QString text = QInputDialog::getText(isVisible() ? this : nullptr, q_title, q_prompt, QLineEdit::Normal,
                                           QString(), &ok);
      if (ok) answer = text;
    }
    if (!answer) return std::nullopt;
    return answer->toStdString();
  };

  try {
    host_ = std::make_unique<ScriptHost>();
    host_->Start(settings, std::move(callbacks));
    PyAfterInit();
    started_ = true;
  } catch (const std::exception& e) {
    start_error_ = QString::fromUtf8(e.what());
    ShowError(start_error_);
  }
}

void TfrmTavix::PyAfterInit() {
  // The lists and the insertion points of the symbol tree.
  temp_files_.clear();
  for (auto& argument : node_arguments_) argument.clear();
  // A new tree starts with no insertion points.
  tree_model_ = new TSymbolTreeModel(this);
  ConfigureLibraryTree();

  LoadScripts();
  AddScriptTreeFunctions();
  AddTextureFunction();
  AddScriptStyleFunctions();
  host_->ResolveScriptFunctions();
  Updating = false;
  {
    // The view hears of the filled tree once (one reset, not one
    // notification per node).
    tree_model_->BeginUpdate();
    struct EndUpdate {
      TSymbolTreeModel* model;
      ~EndUpdate() { model->EndUpdate(); }
    } end_update{tree_model_};
    host_->CallScript(ScriptFunction::GuiInit);
  }

  auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName"));
  font_name->setText(QString::fromStdString(ToString8(host_->CallScript(ScriptFunction::GetFontName, {std::int64_t{0}}))));
  fx_label_->SetFontName(font_name->text().toStdString());
  SelectStyleThumbnail(0);
  host_->SaveCurrentEffectAsDefault();
  host_->CallScript(ScriptFunction::SyncSettingsPanelToToolBar);
  findChild<QSpinBox*>(QStringLiteral("dxbSize"))->setValue(findChild<QSpinBox*>(QStringLiteral("seFontSize"))->value());
  RefreshControls();
}

void TfrmTavix::LoadScripts() {
  // Stays set until the functions are resolved: nothing the scripts do to
  // the controls while they load starts an update.
  Updating = true;
  host_->SetMainForm(this);
  findChild<QWidget*>(QStringLiteral("btntestbtn"))->hide();
  // The console leaves its container as a window of its own, closed; the
  // scripts may show it.
  if (auto* console = findChild<QWidget*>(QStringLiteral("dxDockPanel4"))) {
    console->setParent(this, Qt::Tool);
    console->resize(480, 240);
    console->close();
    console->hide();
  }
  findChild<QWidget*>(QStringLiteral("edFontName"))->hide();
  last_script_text_ = host_->LoadScript("crypto");
  last_script_text_ = host_->LoadScript("gui");
  LabelReposition();
  if (auto* result = findChild<QLabel*>(QStringLiteral("laDictResult"))) result->clear();
}

void TfrmTavix::AddScriptTreeFunctions() {
  // Arguments other than four unicode strings add nothing; all three
  // return None.
  host_->AddModuleFunction("AddNode", "add tree node", [this](py::args args) {
    if (ScriptHost::ParseFourStrings(args, node_arguments_))
      tree_model_->AddNode(node_arguments_[0], node_arguments_[1], node_arguments_[2], node_arguments_[3]);
    return py::object(py::none());
  });
  host_->AddModuleFunction("AddSubNode", "add sub node", [this](py::args args) {
    if (ScriptHost::ParseFourStrings(args, node_arguments_))
      tree_model_->AddSubNode(node_arguments_[0], node_arguments_[1], node_arguments_[2], node_arguments_[3]);
    return py::object(py::none());
  });
  host_->AddModuleFunction("NodeMoveUp", "move node up", [this](py::args) {
    tree_model_->NodeMoveUp();
    return py::object(py::none());
  });
}

void TfrmTavix::AppendConsoleLine(const std::string& line) {
  auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  if (!memo) return;
  memo->appendPlainText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  memo->moveCursor(QTextCursor::End);
  memo->ensureCursorVisible();
}

void TfrmTavix::Edit1KeyDown(int key) {
  auto* edit = findChild<QLineEdit*>(QStringLiteral("Edit1"));
  if (!edit) return;
  if (!console_) {
    console_ = std::make_unique<ScriptConsole>(
        [this](const std::string& line) {
          if (!host_ || !host_->IsRunning()) throw EScriptError("The script host is not running");
          host_->Execute(line);
        },
        [this] {
          if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) memo->clear();
        });
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const std::string line = edit->text().toStdString();
      // A failing line stays in the edit.
      if (RunGuarded([&] { console_->Enter(line); })) edit->clear();
      break;
    }
    case Qt::Key_Up:
      edit->setText(QString::fromStdString(console_->Up()));
      break;
    case Qt::Key_Down:
      edit->setText(QString::fromStdString(console_->Down()));
      break;
    default:
      break;
  }
}

void TfrmTavix::StopScriptHost() {
  console_.reset();
  if (host_) {
    // GuiFini, release of the script function references, end of the
    // interpreter.
    if (std::optional<std::string> error = host_->Shutdown()) std::fprintf(stderr, "velmora: GuiFini: %s\n", error->c_str());
    host_.reset();
  }
  SetPublishedObjectHook(nullptr);
}

std::optional<std::vector<std::string>> TfrmTavix::EvaluateScriptTempFiles() {
  // Evaluates "GetTempFiles()"; a result that is not a list gives nothing.
  if (!Scripts()) return std::nullopt;
  std::vector<std::string> files;
  try {
    py::object list = host_->EvaluateObject("GetTempFiles()");
    ScriptHost::ListToStrings(list, files);
  } catch (const std::exception& e) {
    ReportShutdownError("GetTempFiles()", e);
    return std::nullopt;
  }
  return files;
}

void TfrmTavix::ExecuteScriptUninstallFonts() {
  if (!Scripts()) return;
  try {
    host_->Execute("FontManager._UninstallFonts()");
  } catch (const std::exception& e) {
    ReportShutdownError("FontManager._UninstallFonts()", e);
  }
}

// ---------------------------------------------------------- form events

void TfrmTavix::FormCreate() {
  LoadStyleGallery();
  FillStyleCombo();
  // Qt paints the window and the scroll box double-buffered already.
  ApplySkinColors();
  TrimWorkingSet();
}

void TfrmTavix::FormShow() { ApplySkinColors(); }

void TfrmTavix::FormResize() { LabelReposition(); }

void TfrmTavix::FormDestroy() {
  std::optional<std::vector<std::string>> files = EvaluateScriptTempFiles();
  // The label lets go of the font before the scripts remove it; the info
  // list no longer follows it.
  if (fx_label_) {
    disconnect(fx_label_, &TFxLabelWidget::captionChanged, this, nullptr);
    fx_label_->SetCaption(std::u16string());
    fx_label_->SetFontName(std::string());
  }
  // Something other than a list names no files; the fonts are still removed.
  temp_files_ = files ? std::move(*files) : std::vector<std::string>{};
  ExecuteScriptUninstallFonts();
  // Files only (a directory is never removed); failures stay silent.
  for (const std::string& path : temp_files_) QFile::remove(QString::fromStdString(path));
  temp_files_.clear();
}

void TfrmTavix::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfrmTavix::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!docks_sized_) {
    // The panels' designed sizes; the layout settles on them once shown.
    docks_sized_ = true;
    resizeDocks({dpSymbolLibrary_, dpSettings_}, {195, 208}, Qt::Horizontal);
    resizeDocks({dxCInfo_}, {110}, Qt::Vertical);
  }
  FormShow();
}

bool TfrmTavix::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("Edit1")) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
      Edit1KeyDown(key);
      return true;
    }
  }
  if (scroll_box_ && watched == scroll_box_->viewport() && event->type() == QEvent::Resize) LabelReposition();
  return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------- operations

void TfrmTavix::LabelReposition() {
  if (!scroll_box_ || !fx_label_) return;
  const QSize label = fx_label_->frameGeometry().size();
  scroll_content_->setMinimumSize(label);
  const QSize box = scroll_box_->viewport()->size();
  fx_label_->move(CentredLabelOrigin(box, label));
  scroll_box_->viewport()->update();
}

void TfrmTavix::ChangeMainText(const std::u16string& text) {
  fx_label_->SetCaption(text);
  LabelReposition();
}

void TfrmTavix::ApplySkinColors() {
  const QColor colour = SkinBackgroundColor();
  auto paint = [&colour](QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
  };
  paint(this);
  paint(dock_site_);
  paint(menuBar());
  paint(fast_bar_);
  paint(shadow_bar_);
  paint(other_bar_);
  paint(effect_bar_);
  paint(dpDictionary_);
  paint(dpSymbolLibrary_);
  paint(dpSettings_);
}

void TfrmTavix::TrimWorkingSet() {
  malloc_trim(0);
  QCoreApplication::processEvents();
}

void TfrmTavix::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// ---------------------------------------------------------- handlers

void TfrmTavix::TogglePanel(QDockWidget* panel, QAction* button) {
  panel->setVisible(panel->isHidden());
  button->setChecked(!panel->isHidden());
}

void TfrmTavix::dxBarShowSymbolLibraryClick() { TogglePanel(dpSymbolLibrary_, dxBarShowSymbolLibrary_); }
void TfrmTavix::dxBarShowDictionaryClick() { TogglePanel(dpDictionary_, dxBarShowDictionary_); }
void TfrmTavix::dxBarSettingsClick() { TogglePanel(dpSettings_, dxBarSettings_); }

void TfrmTavix::dxBarButton1Click() { OpenHelpPage(); }

void TfrmTavix::dxbAboutClick() {
  TfrmSplash about(this);
  about.PrepareAsAbout();
  about.exec();
}

void TfrmTavix::dxBarExitClick() { close(); }

void TfrmTavix::tmrClearMemTimer() { TrimWorkingSet(); }
