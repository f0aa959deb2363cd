// The tool bar's style list: rows as high as their preview pictures, drawn
// unscaled at the row's corner with two 1-pixel frames in the state colour.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPainter>
#include <vector>

#include "qt_app.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

const QColor kHighlight(10, 20, 200);
const QColor kBase(250, 250, 240);
const QColor kCanvas(255, 0, 255);

// Every pixel different, so that any scaling or shift shows.
QImage Pattern(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(x * 2 % 256, y * 3 % 256, 100));
  return image;
}

struct StyleList {
  TThumbnailView gallery;
  TStyleCombo combo;

  explicit StyleList(const std::vector<QSize>& pictures, int extra_items = 0) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      gallery.AppendPicture(Pattern(pictures[i].width(), pictures[i].height()));
      combo.addItem(QStringLiteral("Style %1").arg(i));
    }
    for (int i = 0; i < extra_items; ++i) combo.addItem(QStringLiteral("extra"));
    combo.SetThumbnails(&gallery);
  }

  QStyleOptionViewItem Option(const QRect& rect, bool selected) const {
    QStyleOptionViewItem option;
    option.initFrom(combo.view());
    option.palette.setColor(QPalette::Highlight, kHighlight);
    option.palette.setColor(QPalette::Base, kBase);
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected) option.state |= QStyle::State_Selected;
    return option;
  }

  QImage DrawRow(int row, const QRect& rect, bool selected, QSize canvas = QSize(160, 120)) const {
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(kCanvas);
    QPainter painter(&image);
    combo.StyleDelegate()->paint(&painter, Option(rect, selected), combo.model()->index(row, 0));
    return image;
  }
};

TEST(StyleCombo, RowIsAsHighAsItsPicture) {
  TestApp();
  const std::vector<QSize> pictures = {{120, 20}, {80, 57}, {130, 90}, {96, 48}};
  StyleList list(pictures, 1);
  QAbstractItemView* view = list.combo.view();
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(view->sizeHintForRow(static_cast<int>(i)), pictures[i].height()) << i;
  }
  // An item without a picture keeps the usual height.
  QStyledItemDelegate plain;
  const QModelIndex extra = list.combo.model()->index(4, 0);
  EXPECT_EQ(list.combo.StyleDelegate()->sizeHint(list.Option(QRect(), false), extra).height(),
            plain.sizeHint(list.Option(QRect(), false), extra).height());
}

TEST(StyleCombo, RowShowsThePictureUnscaledInsideTwoStateColouredFrames) {
  TestApp();
  StyleList list({{120, 40}, {60, 30}});
  const QImage picture = list.gallery.Picture(0);
  const QRect rect(5, 7, 100, 40);  // narrower than the picture: clipped, not scaled
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    const QColor state = selected ? kHighlight : kBase;
    const QImage row = list.DrawRow(0, rect, selected);
    // The two outer rings of the row.
    for (int ring = 0; ring < 2; ++ring) {
      const QRect r = rect.adjusted(ring, ring, -ring, -ring);
      for (const QPoint& p : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                              QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                              QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())}) {
        EXPECT_EQ(row.pixelColor(p), state) << ring << " at " << p.x() << "," << p.y();
      }
    }
    // Inside the frames: the picture pixel for pixel from the row's corner.
    for (const QPoint& p : {QPoint(2, 2), QPoint(50, 20), QPoint(97, 37), QPoint(2, 37)}) {
      EXPECT_EQ(row.pixelColor(rect.topLeft() + p), picture.pixelColor(p)) << p.x() << "," << p.y();
    }
    // Nothing outside the row.
    EXPECT_EQ(row.pixelColor(rect.left() - 1, rect.top()), kCanvas);
    EXPECT_EQ(row.pixelColor(rect.right() + 1, rect.center().y()), kCanvas);
    EXPECT_EQ(row.pixelColor(rect.left(), rect.bottom() + 1), kCanvas);
  }
}

TEST(StyleCombo, RowWiderThanItsPictureShowsTheStateColourBeside) {
  TestApp();
  StyleList list({{120, 40}, {60, 30}});
  const QRect rect(0, 0, 100, 30);
  const QImage row = list.DrawRow(1, rect, true);
  EXPECT_EQ(row.pixelColor(30, 15), list.gallery.Picture(1).pixelColor(30, 15));
  EXPECT_EQ(row.pixelColor(80, 15), kHighlight);
}

TEST(StyleCombo, RowsWithoutAPictureDrawNothing) {
  TestApp();
  StyleList list({{120, 40}}, 1);
  QImage untouched(160, 120, QImage::Format_RGB32);
  untouched.fill(kCanvas);
  EXPECT_EQ(list.DrawRow(1, QRect(0, 0, 100, 40), true), untouched);
  // Gallery emptied after the list was filled.
  list.gallery.Clear();
  EXPECT_EQ(list.DrawRow(0, QRect(0, 0, 100, 40), false), untouched);
}

TEST(StyleCombo, ShownTextHoldsUntilTheIndexChanges) {
  TestApp();
  StyleList list({{10, 10}, {10, 10}, {10, 10}});
  std::vector<int> changes;
  QObject::connect(&list.combo, &QComboBox::currentIndexChanged, [&](int index) { changes.push_back(index); });
  list.combo.setCurrentIndex(0);
  EXPECT_EQ(list.combo.ShownText(), QStringLiteral("Style 0"));
  list.combo.SetShownText(QStringLiteral("shown"));
  list.combo.setCurrentIndex(0);
  EXPECT_EQ(list.combo.ShownText(), QStringLiteral("shown"));
  list.combo.setCurrentIndex(2);
  EXPECT_EQ(list.combo.ShownText(), QStringLiteral("Style 2"));
  EXPECT_EQ(changes, (std::vector<int>{2}));
  EXPECT_FALSE(list.combo.isEditable());
}

TEST(StyleCombo, FillingTheItemsIsSilentAndLeavesNoIndex) {
  TestApp();
  StyleList list({{10, 10}, {10, 10}});
  std::vector<int> changes;
  QObject::connect(&list.combo, &QComboBox::currentIndexChanged, [&](int index) { changes.push_back(index); });
  list.combo.setCurrentIndex(1);
  list.combo.SetItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  EXPECT_EQ(list.combo.count(), 3);
  EXPECT_EQ(list.combo.currentIndex(), -1);
  EXPECT_EQ(changes, (std::vector<int>{1}));
  // The start-up step: the index moves from -1 to 0 and that is reported once.
  list.combo.setCurrentIndex(0);
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
  list.combo.SetItems({});
  EXPECT_EQ(list.combo.currentIndex(), -1);
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
}

}  // namespace
