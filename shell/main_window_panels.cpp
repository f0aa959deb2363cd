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

#include <initializer_list>
#include <vector>

#include "effect_schema.h"
#include "main_window.h"
#include "main_window_p.h"
#include "settings_controls.h"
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

  // The controls come from the rows of the settings table; this only
  // arranges them. add_rows puts settings into the rows of a grid from
  // `row` on, each as its kind asks: a spin edit or a colour swatch with
  // its label, a check box, or one radio button per value; it returns the
  // next free row. A control and its label both belong to the group box, so
  // switching the group's children off switches the labels off too.
  auto add_rows = [](QGroupBox* group, QGridLayout* grid, int row, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      const TSettingRow& setting = SettingRow(key);
      switch (setting.Kind) {
        case TSettingKind::Integer: {
          QSpinBox* spin = MakePanelSpin(group, setting);
          grid->addWidget(MakePanelLabel(group, setting, spin), row, 0);
          grid->addWidget(spin, row++, 1);
          break;
        }
        case TSettingKind::Color:
          grid->addWidget(MakePanelLabel(group, setting), row, 0);
          grid->addWidget(MakePanelSwatch(group, setting), row++, 1);
          break;
        case TSettingKind::Boolean:
          grid->addWidget(MakePanelCheck(group, setting), row++, 0, 1, 2);
          break;
        default:
          for (QRadioButton* radio : MakePanelRadios(group, setting)) grid->addWidget(radio, row++, 0, 1, 2);
      }
    }
    return row;
  };

  // General
  {
    QGroupBox* group = AddGroupTab(pages, "tsGeneral", tr("&General"), "GroupBox1");
    auto* grid = new QGridLayout(group);
    const int row = add_rows(group, grid, 0, {"Size", "Color", "BackColor"});
    const TSettingRow& quality = SettingRow("Quality");
    auto* quality_box = Named(new QGroupBox(SettingText(quality.PanelCaption), group), quality.PanelControl);
    auto* quality_layout = new QVBoxLayout(quality_box);
    for (QRadioButton* radio : MakePanelRadios(quality_box, quality)) quality_layout->addWidget(radio);
    grid->addWidget(quality_box, row, 0, 1, 2);
    auto* font_name = Named(new QLineEdit(group), "edFontName");
    font_name->hide();
    grid->addWidget(font_name, row + 1, 0, 1, 2);
    auto* test_button = Named(new QPushButton(group), "btntestbtn");
    test_button->hide();
    grid->addWidget(test_button, row + 2, 0, 1, 2);
    grid->setRowStretch(row + 3, 1);
  }
  // Styles
  {
    auto* tab = Named(new QWidget, "tsSytles");
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    gallery_ = Named(new TThumbnailView(tab), SettingRow("Style").PanelControl);
    layout->addWidget(gallery_);
    pages->addTab(tab, tr("&Styles"));
  }
  // Shadow
  {
    QGroupBox* group = AddGroupTab(pages, "tsShadow", tr("S&hadow"), "gbShadow");
    auto* grid = new QGridLayout(group);
    grid->setRowStretch(
        add_rows(group, grid, 0,
                 {"Shadow", "ShadowColor", "ShadowBlur", "ShadowAlpha", "ShadowOffsetX", "ShadowOffsetY"}),
        1);
  }
  // Texture
  {
    QGroupBox* group = AddGroupTab(pages, "tsTexture", tr("&Texture"), "gbTexture");
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(MakePanelCheck(group, SettingRow("Texture")));
    auto* modes = new QGridLayout;
    const std::vector<QRadioButton*> radios = MakePanelRadios(group, SettingRow("TextureMode"));
    for (std::size_t i = 0; i < radios.size(); ++i)
      modes->addWidget(radios[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
    layout->addLayout(modes);
    auto* preview = Named(new TPictureBox(group), SettingRow("TexturePicture").PanelControl);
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
    grid->setRowStretch(
        add_rows(group, grid, 0, {"Gradual", "GradualStartColor", "GradualEndColor", "GradualStyle"}), 1);
  }
  // Other
  {
    QGroupBox* group = AddGroupTab(pages, "tsOther", tr("&Other"), "gbOther");
    auto* grid = new QGridLayout(group);
    grid->setRowStretch(add_rows(group, grid, 0,
                                 {"Blur", "Alpha", "Angle", "Noise", "Spray", "Outline", "HorzMirror", "VertMirror"}),
                        1);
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
