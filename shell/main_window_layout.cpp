// The main window's frame: commands, tool bars, menus, the central scroll
// box with the label, the status bar and the non-visual components.

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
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
#include "widgets/bar_spin_edit.h"
#include "widgets/color_button.h"
#include "widgets/fx_label_widget.h"
#include "widgets/style_combo.h"

namespace {

constexpr int kClearMemIntervalMs = 10000;

}  // namespace

void TfrmTavix::CreateActions() {
  auto make = [this](const char* name, const QString& caption) { return MakeAction(this, name, caption); };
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

  dxbOuline_ = MakeBarCheck(this, SettingRow("Outline"));
  dxbVertMirror_ = MakeBarCheck(this, SettingRow("VertMirror"));
  dxbHorzMirror_ = MakeBarCheck(this, SettingRow("HorzMirror"));
  dxbShadowEnabled_ = MakeBarCheck(this, SettingRow("Shadow"));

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

QSpinBox* TfrmTavix::AddToolBarSpin(QToolBar* bar, const TSettingRow& setting, bool caption_shown, int width) {
  TBarSpinEdit* spin = MakeBarSpin(bar, setting);
  if (width > 0) spin->setFixedWidth(width);
  if (caption_shown) {
    const QString caption = SettingText(setting.BarCaption);
    auto* label =
        MakeLabel(bar, (QByteArray(setting.BarItem) + "Caption").constData(), caption + QLatin1Char(' '), spin);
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

  // The value items come from the rows of the settings table; this only
  // places them.
  other_bar_ = make_bar("Other", tr("Other"));
  other_bar_->addAction(dxbOuline_);
  const TSettingRow& style = SettingRow("Style");
  const QString style_text = SettingText(style.BarCaption);
  auto* style_caption = MakeLabel(other_bar_, "dxbStyleCaption", style_text + QLatin1Char(' '));
  style_caption->setToolTip(style_text);
  other_bar_->addWidget(style_caption);
  auto* style_combo = Named(new TStyleCombo(other_bar_), style.BarItem);
  style_combo_ = style_combo;
  style_combo->setToolTip(style_text);
  style_caption->setBuddy(style_combo);
  other_bar_->addWidget(style_combo);
  other_bar_->addWidget(MakeBarColor(other_bar_, SettingRow("Color")));
  other_bar_->addWidget(MakeBarColor(other_bar_, SettingRow("BackColor")));
  AddToolBarSpin(other_bar_, SettingRow("Size"), true, 58);
  other_bar_->addSeparator();
  other_bar_->addAction(dxbVertMirror_);
  other_bar_->addAction(dxbHorzMirror_);

  shadow_bar_ = make_bar("Shadow", tr("Shadow"));
  shadow_bar_->addAction(dxbShadowEnabled_);
  for (const char* key : {"ShadowOffsetY", "ShadowOffsetX", "ShadowBlur", "ShadowAlpha"})
    AddToolBarSpin(shadow_bar_, SettingRow(key), false);
  shadow_bar_->addWidget(MakeBarColor(shadow_bar_, SettingRow("ShadowColor")));
  auto* unused_combo = Named(new QComboBox(shadow_bar_), "dxBarCombo1");
  unused_combo->setToolTip(tr("New Item"));
  shadow_bar_->addWidget(unused_combo);

  effect_bar_ = make_bar("Effect", tr("Effect"));
  for (const char* key : {"Angle", "Alpha", "Blur", "Noise", "Spray"}) AddToolBarSpin(effect_bar_, SettingRow(key), false);

  // The first row holds the file commands and the look of the symbol; the
  // shadow and effect values share the second, so that every item fits the
  // window's width instead of hiding behind an overflow button.
  addToolBar(Qt::TopToolBarArea, fast_bar_);
  addToolBar(Qt::TopToolBarArea, other_bar_);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, shadow_bar_);
  addToolBar(Qt::TopToolBarArea, effect_bar_);
}

QAction* TfrmTavix::AddFocusEntry(QMenu* menu, const TSettingRow& setting) {
  // The menu entry stands for the tool bar item: it takes the user there.
  QWidget* item = findChild<QWidget*>(QString::fromLatin1(setting.BarItem));
  QAction* entry = menu->addAction(SettingText(setting.BarCaption));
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

  QMenu* edit = Named(bar->addMenu(tr("&Edit")), "dxBarEdit");
  AddFocusEntry(edit, SettingRow("Color"));
  AddFocusEntry(edit, SettingRow("BackColor"));
  AddFocusEntry(edit, SettingRow("Size"));
  edit->addAction(dxbOuline_);
  AddFocusEntry(edit, SettingRow("Style"));

  QMenu* effect = Named(bar->addMenu(tr("&Effect")), "dxBarSubSettings");
  for (const char* key : {"Angle", "Alpha", "Blur", "Noise", "Spray"}) AddFocusEntry(effect, SettingRow(key));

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
