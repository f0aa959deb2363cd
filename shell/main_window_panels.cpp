// The main window's docked panels: the symbol library, the translation
// panel, the settings panel with its pages, and the container of the info
// list and the script console.

#include <QCheckBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "main_window.h"
#include "main_window_p.h"
#include "widgets/bar_icons.h"
#include "widgets/color_swatch.h"
#include "widgets/picture_box.h"
#include "widgets/side_tabs.h"
#include "widgets/thumbnail_view.h"

namespace {

constexpr int kMemoMaxLines = 1000;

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

QSpinBox* MakeSpin(QWidget* parent, const char* name, int minimum, int maximum, int value, int max_chars) {
  auto* spin = Named(new QSpinBox(parent), name);
  spin->setRange(minimum, maximum);
  spin->setValue(value);
  LimitTyping(spin, max_chars);
  return spin;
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
  // The designed 168 x 305, but shorter when the window is: the panel
  // shares the window's height with the tool bars.
  words->setMinimumWidth(168);
  words->resize(168, 305);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(33);
  words->setFont(font);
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
  // The pages' tabs stand in a list at the side: all six in reach in the
  // narrow panel.
  auto* pages = Named(new TSideTabWidget(dpSettings_), "pgcTexture");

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
        {"rbCenterToLR", tr("Center To Left Right")}, {"rbCenterToTB", tr("Center To Top Bottom")},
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
  const TBarIcon page_icons[] = {TBarIcon::PageGeneral, TBarIcon::PageStyles,  TBarIcon::PageShadow,
                                 TBarIcon::PageTexture, TBarIcon::PageGradual, TBarIcon::PageOther};
  for (int i = 0; i < pages->count() && i < 6; ++i) pages->setTabIcon(i, DrawnBarIcon(page_icons[i]));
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
  info_layout->addWidget(list);
  tabs->addTab(info, tr("Pronunciation && Meaning "));

  dxCInfo_->setWidget(tabs);
  addDockWidget(Qt::BottomDockWidgetArea, dxCInfo_);
}
