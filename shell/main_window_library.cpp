// The symbol library tree with its info list, and the translation panel.

#include "main_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include "script_host.h"
#include "widgets/fx_label_widget.h"
#include "widgets/style_combo.h"
#include "widgets/symbol_tree.h"
#include "widgets/thumbnail_view.h"
#include "widgets/tree_icons.h"

// With a QtWarningMsg threshold, this category's qCDebug lines print only when the logging rules
// enable them.
Q_LOGGING_CATEGORY(lcLibrary, "velmora.library", QtWarningMsg)

namespace {

// Enter in edWord runs the look-up; the edit keeps every other key.
class TWordKeyFilter : public QObject {
 public:
  TWordKeyFilter(TfrmTavix* window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  // Consumes Return and keypad Enter, so the line edit itself never receives them. Every other
  // event passes on to the base filter.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // edWordKeyDown checks the key again, so it acts the same when called from elsewhere.
        window_->RunGuarded([this, key] { window_->edWordKeyDown(key); });
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Not owned here. The filter is parented to the edit and is deleted with it.
  TfrmTavix* window_;
};

}  // namespace

// Every widget is looked up by name and skipped when absent, so any subset of panels can exist.
// Every handler is run through RunGuarded.
void TfrmTavix::ConnectLibraryPanels() {
  if (auto* word = findChild<QLineEdit*>(QStringLiteral("edWord"))) word->installEventFilter(new TWordKeyFilter(this, word));
  if (auto* go = findChild<QPushButton*>(QStringLiteral("SpeedButton1")))
    connect(go, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }); });
  if (auto* words = findChild<QListWidget*>(QStringLiteral("lbWordInfos")))
    connect(words, &QListWidget::itemClicked, this, [this] { RunGuarded([this] { lbWordInfosClick(); }); });
  // Whatever puts a symbol into the label (tree, list, Open, New, a script)
  // comes through its caption.
  if (fx_label_) connect(fx_label_, &TFxLabelWidget::captionChanged, this, &TfrmTavix::ShowSymbolInfo);

  // Thumbnail wiring needs both the gallery and the combo; the combo gets its thumbnails from the
  // gallery.
  if (gallery_ && style_combo_) {
    style_combo_->SetThumbnails(gallery_);
    connect(gallery_, &TThumbnailView::imageSelect, this,
            [this](int index) { RunGuarded([this, index] { ievPreviewBoxImageSelect(index); }); });
    connect(style_combo_, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { dxbStyleChange(); }); });
  }
}

// ------------------------------------------------------------- tree

void TfrmTavix::ConfigureLibraryTree() {
  auto* tree = findChild<QTreeView*>(QStringLiteral("vtrDictTree"));
  // Without the tree or its model, the method returns before touching the image list.
  if (!tree || !tree_model_) return;
  // ImageList1: 0 closed group, 1 open group, 2 symbol (made once; the
  // placeholder of the component list gives way to it).
  auto* images = findChild<TImageList*>(QStringLiteral("ImageList1"));
  // When no real TImageList exists, the direct-child placeholders named ImageList1 are deleted
  // before the list is made.
  if (!images) {
    for (QObject* placeholder : findChildren<QObject*>(QStringLiteral("ImageList1"), Qt::FindDirectChildrenOnly))
      delete placeholder;
    images = MakeTreeImageList(this);
  }
  ConfigureDictTree(tree, tree_model_, images);
  ConnectDictTreeFocus(tree, [this](const SymbolNode& record) {
    // record is captured by reference, so the guarded call must run while the focus callback is
    // still on the stack.
    RunGuarded([this, &record] { vtrDictTreeFocusChanged(record); });
  });
}

void TfrmTavix::vtrDictTreeFocusChanged(const SymbolNode& record) {
  // The main text changes first, then lvInfo shows the record's details.
  ChangeMainText(record.SymbolText);
  if (auto* info = findChild<QTreeWidget*>(QStringLiteral("lvInfo"))) ChangeLvInfo(info, record);
}

// ------------------------------------------------------------- translation

void TfrmTavix::TranslateWord() {
  auto* words = findChild<QListWidget*>(QStringLiteral("lbWordInfos"));
  auto* edit = findChild<QLineEdit*>(QStringLiteral("edWord"));
  auto* result = findChild<QLabel*>(QStringLiteral("laDictResult"));
  // Does nothing unless all three widgets exist, and clears the old list before each look-up.
  if (!words || !edit || !result) return;
  words->clear();
  // The whole text, blanks included: the scripts decide what they mean.
  const std::u16string word = edit->text().toStdU16String();
  if (word.empty() || !Scripts()) {
    result->setText(QStringLiteral("found 0"));
    return;
  }
  // A GetWords result that is not an array counts as zero words.
  const ScriptValue found = host_->CallScript(ScriptFunction::GetWords, {word});
  std::int64_t count = found.IsArray() ? static_cast<std::int64_t>(found.AsArray().size()) : 0;
  // AdvanceTranslate's extra line, when non-empty, is listed first. With three script words plus
  // an extra, count is 4: the extra line, then the three words.
  const std::u16string extra = host_->AdvanceTranslate(word);
  if (!extra.empty()) {
    words->addItem(QString::fromStdU16String(extra));
    ++count;
  }
  // count also covers the extra line, so an extra alone still shows "found 1".
  if (count == 0) {
    result->setText(QStringLiteral("found 0"));
    return;
  }
  if (found.IsArray())
    for (const ScriptValue& entry : found.AsArray()) words->addItem(QString::fromStdU16String(ToString16(entry)));
  result->setText(QStringLiteral("found %1").arg(count));
  // count > 0 guarantees that item 0 exists here.
  qCDebug(lcLibrary).noquote() << "translated" << edit->text() << "->" << words->item(0)->text() << "and"
                               << count - 1 << "more";
  // Each entry's pronunciation and meaning as its tooltip.
  for (int i = 0; i < words->count(); ++i) {
    // Each entry calls SymbolInfoRows, and so the script, once. A row with an empty meaning shows
    // its pinyin alone.
    QListWidgetItem* item = words->item(i);
    QStringList lines;
    for (const auto& [pinyin, meaning] : SymbolInfoRows(item->text().toStdU16String()))
      lines << (meaning.isEmpty() ? pinyin : pinyin + QStringLiteral(" – ") + meaning);
    item->setToolTip(lines.join(QLatin1Char('\n')));
  }
}

void TfrmTavix::edWordKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) TranslateWord();
}

void TfrmTavix::SpeedButton1Click() { TranslateWord(); }

void TfrmTavix::lbWordInfosClick() {
  auto* words = findChild<QListWidget*>(QStringLiteral("lbWordInfos"));
  if (!words) return;
  QListWidgetItem* entry = words->currentItem();
  // Acts only on a current item that is also selected.
  if (!entry || !entry->isSelected()) return;
  ChangeMainText(entry->text().toStdU16String());
}

// ------------------------------------------------------------- info panel

std::vector<std::pair<QString, QString>> TfrmTavix::SymbolInfoRows(const std::u16string& text) {
  std::vector<std::pair<QString, QString>> rows;
  // Returns no rows when the scripts are off or lack GetSymbolInfo.
  if (!Scripts() || !host_->HasScriptFunction(ScriptFunction::GetSymbolInfo)) return rows;
  try {
    const ScriptValue found = host_->CallScript(ScriptFunction::GetSymbolInfo, {text});
    if (!found.IsArray()) return rows;
    for (const ScriptValue& row : found.AsArray()) {
      // Rows that are not two-element arrays are skipped.
      if (!row.IsArray() || row.AsArray().size() != 2) continue;
      rows.emplace_back(QString::fromStdU16String(ToString16(row.AsArray()[0])),
                        QString::fromStdU16String(ToString16(row.AsArray()[1])));
    }
  } catch (const std::exception&) {
    // The scripts printed what went wrong; the symbol shows without meaning.
    rows.clear();
  }
  return rows;
}

void TfrmTavix::ShowSymbolInfo() {
  auto* info = findChild<QTreeWidget*>(QStringLiteral("lvInfo"));
  if (!info || !fx_label_) return;
  const auto rows = SymbolInfoRows(fx_label_->Caption());
  // The list is cleared even when no rows come back, so the previous symbol's info never lingers.
  info->clear();
  for (const auto& [pinyin, meaning] : rows) {
    auto* item = new QTreeWidgetItem(info);
    item->setText(0, pinyin);
    item->setText(1, meaning);
  }
  // The joined text is built only when debug output is enabled.
  if (lcLibrary().isDebugEnabled()) {
    QStringList shown;
    for (const auto& [pinyin, meaning] : rows) shown << pinyin + QLatin1Char(' ') + meaning;
    qCDebug(lcLibrary).noquote() << "info of" << QString::fromStdU16String(fx_label_->Caption()) << "->"
                                 << shown.join(QStringLiteral(" | "));
  }
}
