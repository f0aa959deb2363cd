// The tool bar's style list: rows of an ordinary height, each a preview
// fitted into a small box beside the style's short name; the closed list
// shows the short name, the tip the whole caption; silent filling.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <vector>

#include "qt_app.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

// Colours chosen apart from any theme; kCanvas marks pixels that no painting reached.
const QColor kHighlight(10, 20, 200);
const QColor kBase(250, 250, 240);
const QColor kText(0, 0, 0);
const QColor kCanvas(255, 0, 255);

QImage Solid(QSize size, const QColor& colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A gallery of solid red pictures and a combo filled from captions; the gallery is handed to the
// combo as thumbnails after the items are set.
struct StyleList {
  TThumbnailView gallery;
  TStyleCombo combo;

  // Pictures in red; captions "Style i – a description of style i".
  explicit StyleList(const std::vector<QSize>& pictures, int extra_items = 0) {
    QStringList captions;
    for (size_t i = 0; i < pictures.size(); ++i) {
      gallery.AppendPicture(Solid(pictures[i], Qt::red));
      captions << QString::fromUtf8("Style %1 – a description of style %1 that is long").arg(i);
    }
    // Extra captions have no picture in the gallery.
    for (int i = 0; i < extra_items; ++i) captions << QStringLiteral("extra");
    combo.SetItems(captions);
    combo.SetThumbnails(&gallery);
  }

  // Fixed palette colours make the pixel checks independent of the platform theme; selected adds
  // State_Selected.
  QStyleOptionViewItem Option(const QRect& rect, bool selected) const {
    QStyleOptionViewItem option;
    option.initFrom(combo.view());
    option.palette.setColor(QPalette::Highlight, kHighlight);
    option.palette.setColor(QPalette::Base, kBase);
    option.palette.setColor(QPalette::Text, kText);
    option.palette.setColor(QPalette::HighlightedText, Qt::white);
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected) option.state |= QStyle::State_Selected;
    return option;
  }

  // Paints one row into a 240 by 80 image filled with kCanvas, so any pixel outside rect that is
  // not kCanvas was painted outside the row.
  QImage DrawRow(int row, const QRect& rect, bool selected) const {
    QImage image(QSize(240, 80), QImage::Format_RGB32);
    image.fill(kCanvas);
    QPainter painter(&image);
    combo.StyleDelegate()->paint(&painter, Option(rect, selected), combo.model()->index(row, 0));
    return image;
  }
};

// Pictures from 120 by 20 to 122 by 90 all give one row height, at least the preview height and at
// most 48.
TEST(StyleCombo, RowsHaveOneOrdinaryHeightWhateverThePicture) {
  TestApp();
  StyleList list({{120, 20}, {80, 57}, {122, 90}, {96, 48}});
  QAbstractItemView* view = list.combo.view();
  const int height = view->sizeHintForRow(0);
  EXPECT_GE(height, TStyleItemDelegate::kPreviewHeight);
  EXPECT_LE(height, 48);
  for (int row = 1; row < 4; ++row) EXPECT_EQ(view->sizeHintForRow(row), height) << row;
}

TEST(StyleCombo, RowShowsTheFittedPreviewBesideTheShortName) {
  TestApp();
  StyleList list({{122, 90}, {40, 90}});
  const QRect rect(0, 10, 220, 40);
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    const QImage row = list.DrawRow(0, rect, selected);
    // The preview, shrunk with its proportions into the box at the start.
    const QRect preview = TStyleItemDelegate::PreviewRect(rect, QSize(122, 90));
    EXPECT_EQ(preview.height(), TStyleItemDelegate::kPreviewHeight);
    EXPECT_LE(preview.width(), TStyleItemDelegate::kPreviewWidth);
    EXPECT_EQ(row.pixelColor(preview.center()), QColor(Qt::red));
    // The name beside it, in the text colour of the row's state (white on
    // the highlight when chosen, black otherwise).
    int inked = 0;
    // Text pixels are counted from four pixels right of the preview to the row's end, bright ones
    // on a selected row and dark ones otherwise; more than 20 means the name was drawn.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = preview.right() + 4; x < rect.right(); ++x) {
        const int lightness = row.pixelColor(x, y).lightness();
        inked += selected ? lightness > 200 : lightness < 60;
      }
    EXPECT_GT(inked, 20);
    // The top right corner has the highlight colour exactly when the row is selected.
    EXPECT_EQ(row.pixelColor(rect.right() - 2, rect.top() + 2) == kHighlight, selected);
    // Nothing outside the row.
    EXPECT_EQ(row.pixelColor(rect.left() + 5, rect.top() - 1), kCanvas);
    EXPECT_EQ(row.pixelColor(rect.left() + 5, rect.bottom() + 1), kCanvas);
  }
  // A tall picture keeps its proportions: narrower than the box, centred.
  const QRect tall = TStyleItemDelegate::PreviewRect(rect, QSize(40, 90));
  EXPECT_LT(tall.width(), TStyleItemDelegate::kPreviewWidth / 2);
  EXPECT_EQ(list.DrawRow(1, rect, false).pixelColor(tall.center()), QColor(Qt::red));
}

TEST(StyleCombo, ClosedListShowsTheShortNameAndTipsTheWholeCaption) {
  TestApp();
  StyleList list({{10, 10}, {10, 10}, {10, 10}});
  std::vector<int> changes;
  QObject::connect(&list.combo, &QComboBox::currentIndexChanged, [&](int index) { changes.push_back(index); });
  list.combo.setCurrentIndex(0);
  EXPECT_EQ(list.combo.DisplayedText(), QStringLiteral("Style 0"));
  EXPECT_EQ(list.combo.toolTip(), QStringLiteral("Style: ") + list.combo.itemText(0));
  // SetShownText shows item 1's caption while the index stays 0; setting 0 again emits nothing, so
  // changes holds only 0 and 2.
  list.combo.SetShownText(list.combo.itemText(1));
  list.combo.setCurrentIndex(0);
  EXPECT_EQ(list.combo.ShownText(), list.combo.itemText(1));
  EXPECT_EQ(list.combo.DisplayedText(), QStringLiteral("Style 1"));
  list.combo.setCurrentIndex(2);
  EXPECT_EQ(list.combo.DisplayedText(), QStringLiteral("Style 2"));
  EXPECT_EQ(changes, (std::vector<int>{0, 2}));
  EXPECT_FALSE(list.combo.isEditable());
  // A caption without a name is shown whole.
  list.combo.SetShownText(QStringLiteral("plain"));
  EXPECT_EQ(list.combo.DisplayedText(), QStringLiteral("plain"));
}

TEST(StyleCombo, FillingIsSilentAndMakesTheListWideEnoughForEveryName) {
  TestApp();
  StyleList list({{10, 10}, {10, 10}});
  std::vector<int> changes;
  QObject::connect(&list.combo, &QComboBox::currentIndexChanged, [&](int index) { changes.push_back(index); });
  list.combo.setCurrentIndex(1);
  // setCurrentIndex(1) is the only report: refilling moves the index to -1 without a signal.
  list.combo.SetItems({QStringLiteral("a"), QString::fromUtf8("A much longer style name – with a description"),
                       QStringLiteral("c")});
  EXPECT_EQ(list.combo.count(), 3);
  EXPECT_EQ(list.combo.currentIndex(), -1);
  EXPECT_EQ(changes, (std::vector<int>{1}));
  // The combo is wider than the longest short name but narrower than that whole caption.
  EXPECT_GT(list.combo.width(),
            list.combo.fontMetrics().horizontalAdvance(QStringLiteral("A much longer style name")));
  EXPECT_LT(list.combo.width(), list.combo.fontMetrics().horizontalAdvance(list.combo.itemText(1)));
  // The start-up step: the index moves from -1 to 0 and that is reported once.
  list.combo.setCurrentIndex(0);
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
  // Emptying the list is silent as well.
  list.combo.SetItems({});
  EXPECT_EQ(list.combo.currentIndex(), -1);
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

// The open popup is a window of its own, at least as wide as its rows' hint yet narrower than a
// whole caption.
TEST(StyleCombo, PopupIsAsWideAsItsRowsNotAsTheCaptions) {
  TestApp();
  StyleList list({{122, 90}, {122, 90}, {122, 90}});
  list.combo.show();
  list.combo.showPopup();
  QWidget* popup = list.combo.view()->window();
  ASSERT_NE(popup, list.combo.window());
  EXPECT_GE(popup->width(), list.combo.view()->sizeHintForColumn(0));
  EXPECT_LT(popup->width(), list.combo.fontMetrics().horizontalAdvance(list.combo.itemText(0)));
  list.combo.hidePopup();
}

}  // namespace
