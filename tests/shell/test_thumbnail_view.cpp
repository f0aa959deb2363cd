// The style gallery view: cell and preview geometry, card colours that
// follow the selection and the palette, user picks against program
// selection, and one thumbnail per style whatever the preview file holds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <vector>

#include "qt_app.h"
#include "widgets/thumbnail_view.h"

namespace {

const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 255, 0);

// Builds a single-colour picture in an opaque 32-bit format, so pixels read back from a grab
// compare exactly against QColor values.
QImage Solid(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A shown view with picks recorded.
struct Gallery {
  // The widget under test sits inside the struct, so the lambda connected in the constructor can
  // capture this and reach picks.
  TThumbnailView view;
  // Indices reported through imageSelect, in the order they arrived; selection made by the program
  // must leave this untouched.
  std::vector<int> picks;

  // Fills the view with count pictures of 244 x 180 and captions "Style i". Each picture has its
  // own colour (red 200, green 30 * i), so a grab tells the cells apart. The default 200 x 500
  // size holds one column of cells.
  explicit Gallery(int count, QSize size = QSize(200, 500)) {
    for (int i = 0; i < count; ++i) {
      // The second colour is the card for unselected cells and the third for the selected one;
      // FrameColourFollowsTheSelection probes exactly these two.
      view.SetFramed(0, kWhite, kGreen);
      view.AppendPicture(Solid(244, 180, QColor(200, 30 * i, 0)));
      view.SetCaption(i, QStringLiteral("Style %1").arg(i));
    }
    // Connected after filling, so only picks from later events are recorded.
    QObject::connect(&view, &TThumbnailView::imageSelect, [this](int index) { picks.push_back(index); });
    view.resize(size);
    view.show();
  }

  // Grabs the viewport only, so shot coordinates match CellRect and PreviewRect, which the tests
  // use directly as pixel positions.
  QImage Shot() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Sends the press and release straight to the viewport, so no real pointer is needed; the
  // release carries NoButton because no button is held after it.
  void Click(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), view.viewport()->mapToGlobal(QPointF(pos)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), view.viewport()->mapToGlobal(QPointF(pos)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &release);
  }

  // Key presses go to the view itself, not to its viewport.
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
  }

  // delta is in angleDelta units: 120 is one notch, and a negative value turns the wheel towards
  // the user. The point lies near the top, in the middle of the column.
  void Wheel(int delta) {
    const QPointF pos(view.viewport()->width() / 2.0, 50.0);
    QWheelEvent wheel(pos, view.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
  }
};

// Each cell is 162 x 175, centred across the viewport, with a top margin of 1 and a stride of 176,
// which leaves one empty pixel row between neighbours. For cell 2: top = 1 + 2 * 176 = 353 and
// bottom = 353 + 174 = 527.
TEST(ThumbnailView, CellsAreFramedOneColumnOnePixelApart) {
  TestApp();
  Gallery g(3);
  // The viewport is whatever the frame and scroll bar leave of the 200 pixels; the 162-pixel
  // column is centred in it.
  const int left = (g.view.viewport()->width() - 162) / 2;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.view.CellRect(i), QRect(left, 1 + i * 176, 162, 175));
    EXPECT_EQ(g.view.IndexAt(g.view.CellRect(i).center()), i);
  }
  // The gap between cells and the space beside them pick nothing.
  EXPECT_EQ(g.view.IndexAt(QPoint(left + 80, 176)), -1);
  // left - 1 and left + 162 are the first columns outside the cell, because QRect's right edge is
  // left + 161.
  EXPECT_EQ(g.view.IndexAt(QPoint(left - 1, 80)), -1);
  EXPECT_EQ(g.view.IndexAt(QPoint(left + 162, 80)), -1);
  // y = 1 + 3 * 176 + 5 = 534 lies below the last of the three cells.
  EXPECT_EQ(g.view.IndexAt(QPoint(left + 80, 1 + 3 * 176 + 5)), -1);
  // Index 3 is one past the end, so it has no cell.
  EXPECT_TRUE(g.view.CellRect(3).isNull());
}

// The inner rectangle is 122 x 90 at (18, 29) in the cell. Each picture is scaled to fit it, up or
// down, keeping its proportions, and is centred along the short side. Tall 61 x 90: x = 18 + (122
// - 61) / 2 = 48. Wide 400 x 100: scale 122 / 400 gives a height of 30, so y = 29 + (90 - 30) / 2
// = 59. 10 x 10 grows to 90 x 90, so x = 18 + 16 = 34.
TEST(ThumbnailView, PreviewIsFittedIntoTheInnerRectangleAspectKept) {
  TestApp();
  struct Case {
    QSize picture;
    QRect fitted;  // relative to the cell
  };
  const std::vector<Case> cases = {
      {{244, 180}, {18, 29, 122, 90}},  // same proportions, shrunk
      {{122, 90}, {18, 29, 122, 90}},   // exactly the inner size
      {{61, 90}, {48, 29, 61, 90}},     // tall: centred across
      {{400, 100}, {18, 59, 122, 30}},  // wide: centred down
      {{10, 10}, {34, 29, 90, 90}},     // small: enlarged to fit
  };
  // A bare view with pictures only: no captions and no frame colours.
  TThumbnailView view;
  for (const Case& c : cases) view.AppendPicture(Solid(c.picture.width(), c.picture.height(), Qt::red));
  view.resize(300, 400);
  view.show();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const QRect cell = view.CellRect(static_cast<int>(i));
    // PreviewRect is in viewport coordinates, so each expected cell-relative rectangle is shifted
    // by the cell's top-left.
    EXPECT_EQ(view.PreviewRect(static_cast<int>(i)), cases[i].fitted.translated(cell.topLeft()));
  }
}

TEST(ThumbnailView, FrameColourFollowsTheSelection) {
  TestApp();
  Gallery g(3, QSize(200, 600));
  // Probes on the frame picture: above the inner rectangle, beside it, and
  // in the caption strip's corner.
  const std::vector<QPoint> frame_points = {{40, 10}, {8, 70}, {150, 70}, {10, 150}};
  // Reads the colour under each probe, offset by the top-left of the given cell.
  auto frame_colours = [&](const QImage& shot, int index) {
    std::vector<QColor> colours;
    for (const QPoint& p : frame_points) colours.push_back(shot.pixelColor(g.view.CellRect(index).topLeft() + p));
    return colours;
  };
  auto all = [](const QColor& c) { return std::vector<QColor>(4, c); };

  QImage shot = g.Shot();
  // Nothing is selected yet, so every card shows the unselected colour.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame_colours(shot, i), all(kWhite)) << i;

  // The order 1, 0, 2 checks that the previously selected cell goes back to white, not only that
  // the new one turns green.
  const std::vector<int> selections = {1, 0, 2};
  for (int selected : selections) {
    SCOPED_TRACE(selected);
    g.view.SetSelectedIndex(selected);
    shot = g.Shot();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame_colours(shot, i), all(i == selected ? kGreen : kWhite)) << i;
  }

  // New colours repaint at once. Cell 2 is still selected, so cell 0 takes the unselected colour
  // (10, 20, 30) and cell 2 the selected one.
  g.view.SetFramed(0, QColor(10, 20, 30), QColor(200, 0, 200));
  shot = g.Shot();
  EXPECT_EQ(frame_colours(shot, 0), all(QColor(10, 20, 30)));
  EXPECT_EQ(frame_colours(shot, 2), all(QColor(200, 0, 200)));
}

// Cell 1's picture is red 200, green 30 (30 * 1). Its top-left pixel is still picture, and the
// palette's Mid colour shows one pixel outside on the left, right and bottom.
TEST(ThumbnailView, PreviewIsDrawnInsideAThinBorder) {
  TestApp();
  Gallery g(2);
  const QImage shot = g.Shot();
  const QRect preview = g.view.PreviewRect(1);
  const QRgb border = g.view.palette().color(QPalette::Mid).rgb();
  EXPECT_EQ(shot.pixelColor(preview.center()), QColor(200, 30, 0));
  EXPECT_EQ(shot.pixelColor(preview.topLeft()), QColor(200, 30, 0));
  EXPECT_EQ(shot.pixel(preview.left() - 1, preview.center().y()), border);
  EXPECT_EQ(shot.pixel(preview.right() + 1, preview.center().y()), border);
  EXPECT_EQ(shot.pixel(preview.center().x(), preview.bottom() + 1), border);
}

// With no SetFramed call, cards take their colours from the palette: Base for unselected cards,
// and a tint plus an edge in Highlight for the selected one.
TEST(ThumbnailView, CardsFollowThePaletteUnlessColoursAreSet) {
  TestApp();
  TThumbnailView view;
  view.AppendPicture(Solid(122, 90, Qt::white));
  view.AppendPicture(Solid(122, 90, Qt::white));
  QPalette palette = view.palette();
  palette.setColor(QPalette::Base, QColor(30, 30, 30));
  palette.setColor(QPalette::Highlight, QColor(0, 120, 240));
  view.setPalette(palette);
  view.resize(200, 400);
  view.show();
  view.SetSelectedIndex(1);
  const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint inside(8, 70);
  EXPECT_EQ(shot.pixel(view.CellRect(0).topLeft() + inside), QColor(30, 30, 30).rgb());
  // The chosen card: tinted towards the highlight and edged in it.
  const QColor tint = shot.pixelColor(view.CellRect(1).topLeft() + inside);
  // FrameColor(true) reports exactly the tint that is painted.
  EXPECT_EQ(tint.rgb(), view.FrameColor(true).rgb());
  // A blue value strictly between Base's 30 and Highlight's 240 shows a mix, not either colour
  // alone.
  EXPECT_GT(tint.blue(), 30);
  EXPECT_LT(tint.blue(), 240);
  // Column 1 of the selected cell is its edge, drawn in the Highlight colour itself.
  EXPECT_EQ(shot.pixel(view.CellRect(1).topLeft() + QPoint(1, 70)), QColor(0, 120, 240).rgb());
}

// The caption is split at " – ". The part before it is the name, drawn in NameRect above the
// picture; the rest is the description, wrapped in CaptionRect below. A caption with no separator
// leaves the name strip empty and goes wholly into the caption strip.
TEST(ThumbnailView, NameAboveThePictureDescriptionWrappedBelow) {
  TestApp();
  TThumbnailView view;
  view.AppendPicture(Solid(122, 90, Qt::white));
  view.AppendPicture(Solid(122, 90, Qt::white));
  view.SetCaption(0, QString::fromUtf8("Kai – brush-written regular script; good for cards and for teaching"));
  view.SetCaption(1, QStringLiteral("no separator"));
  view.resize(200, 400);
  view.show();
  const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Nothing is selected, so both cards have the unselected colour.
  const QRgb card = view.FrameColor(false).rgb();
  // Ink in a strip of the cell: how many pixels are not the card's colour.
  auto ink = [&](int index, const QRect& strip) {
    int count = 0;
    const QRect at = strip.translated(view.CellRect(index).topLeft());
    for (int y = at.top(); y <= at.bottom(); ++y)
      for (int x = at.left(); x <= at.right(); ++x) count += shot.pixel(x, y) != card;
    return count;
  };
  EXPECT_GT(ink(0, TThumbnailView::NameRect()), 20);
  EXPECT_EQ(ink(1, TThumbnailView::NameRect()), 0);
  // The description takes more than one line: ink in the lower half of the strip too.
  const QRect caption = TThumbnailView::CaptionRect();
  // The lower half of the caption strip, from its centre line down.
  EXPECT_GT(ink(0, QRect(caption.left(), caption.center().y(), caption.width(), caption.height() / 2)), 20);
  EXPECT_GT(ink(1, caption), 20);
  // A picture replaced: the placeholder for none.
  view.SetPicture(1, Solid(50, 20, Qt::blue));
  EXPECT_EQ(view.Picture(1).size(), QSize(50, 20));
  // A null image puts the placeholder in the cell.
  view.SetPicture(1, QImage());
  EXPECT_TRUE(view.IsPlaceholder(1));
}

// Steps run in order on one gallery, and each expects the totals so far. Program calls never
// report. Out-of-range indices are ignored. Clicking the selected cell or a gap, Down at the end
// and Up at the top report nothing. PageDown moves one page.
TEST(ThumbnailView, ProgramSelectionIsSilentUserPicksAreReported) {
  TestApp();
  // 560 pixels hold three strides of 176 (528), so PageDown from 0 lands on 3.
  Gallery g(4, QSize(200, 560));  // three rows a page
  struct Step {
    const char* what;
    std::function<void(Gallery&)> act;
    int selected;
    std::vector<int> picks;
  };
  const std::vector<Step> steps = {
      {"program selects 2", [](Gallery& g) { g.view.SetSelectedIndex(2); }, 2, {}},
      {"out of range below", [](Gallery& g) { g.view.SetSelectedIndex(-1); }, 2, {}},
      {"out of range above", [](Gallery& g) { g.view.SetSelectedIndex(4); }, 2, {}},
      {"click on cell 1", [](Gallery& g) { g.Click(g.view.CellRect(1).center()); }, 1, {1}},
      {"click on the selected cell", [](Gallery& g) { g.Click(g.view.CellRect(1).center()); }, 1, {1}},
      {"click between cells", [](Gallery& g) { g.Click(g.view.CellRect(1).bottomLeft() + QPoint(5, 1)); }, 1, {1}},
      {"key down", [](Gallery& g) { g.Key(Qt::Key_Down); }, 2, {1, 2}},
      {"key end", [](Gallery& g) { g.Key(Qt::Key_End); }, 3, {1, 2, 3}},
      {"key down at the end", [](Gallery& g) { g.Key(Qt::Key_Down); }, 3, {1, 2, 3}},
      {"key home", [](Gallery& g) { g.Key(Qt::Key_Home); }, 0, {1, 2, 3, 0}},
      {"key up at the top", [](Gallery& g) { g.Key(Qt::Key_Up); }, 0, {1, 2, 3, 0}},
      {"key page down", [](Gallery& g) { g.Key(Qt::Key_PageDown); }, 3, {1, 2, 3, 0, 3}},
      {"program selects 0", [](Gallery& g) { g.view.SetSelectedIndex(0); }, 0, {1, 2, 3, 0, 3}},
      {"wheel scrolls only", [](Gallery& g) { g.Wheel(-120); }, 0, {1, 2, 3, 0, 3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(g);
    EXPECT_EQ(g.view.SelectedIndex(), step.selected);
    EXPECT_EQ(g.picks, step.picks);
  }
}

// By default the wheel only scrolls. With SetWheelSelects(true), each notch steps the selection:
// the first notch with nothing selected picks 0, -120 moves to 1, -240 counts two notches (to 3),
// and +120 goes back to 2.
TEST(ThumbnailView, WheelScrollsOrSelects) {
  TestApp();
  Gallery g(6, QSize(200, 300));
  QScrollBar* bar = g.view.verticalScrollBar();
  // Six cells at a stride of 176 need about 1056 pixels, more than 300, so there is something to
  // scroll.
  ASSERT_GT(bar->maximum(), 0);
  g.Wheel(-120);
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(g.view.SelectedIndex(), -1);
  EXPECT_TRUE(g.picks.empty());

  g.view.SetWheelSelects(true);
  g.Wheel(-120);  // nothing selected yet: the first
  g.Wheel(-120);
  g.Wheel(-240);
  g.Wheel(120);
  EXPECT_EQ(g.picks, (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(g.view.SelectedIndex(), 2);
}

// A fresh gallery for each key, so none starts with a selection: Down, Up, PageDown and Home all
// pick 0, while End picks the last cell.
TEST(ThumbnailView, KeyboardPickWithNothingSelectedStartsAtTheTop) {
  TestApp();
  for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home}) {
    Gallery g(3);
    g.Key(key);
    EXPECT_EQ(g.picks, std::vector<int>{0}) << key;
  }
  Gallery g(3);
  g.Key(Qt::Key_End);
  EXPECT_EQ(g.picks, std::vector<int>{2});
}

// AppendFile adds one cell per path whatever it points at. A good PNG or BMP keeps its own size; a
// missing file, bytes that are not an image, an empty path and a folder each give the placeholder.
// Captions set afterwards land on the matching cells.
TEST(ThumbnailView, EveryFileGivesExactlyOneThumbnail) {
  TestApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good = dir.filePath("good.png");
  ASSERT_TRUE(Solid(30, 20, Qt::blue).save(good));
  const QString garbage = dir.filePath("garbage.png");
  {
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
  }
  const QString bmp = dir.filePath("style.bmp");
  ASSERT_TRUE(Solid(12, 34, Qt::yellow).save(bmp));

  TThumbnailView view;
  const std::vector<QString> files = {good, dir.filePath("missing.png"), garbage, QString(), dir.path(), bmp};
  // Entry i says whether files[i] must end up as the placeholder.
  const std::vector<bool> placeholder = {false, true, true, true, true, false};
  for (size_t i = 0; i < files.size(); ++i) {
    view.AppendFile(files[i]);
    view.SetCaption(static_cast<int>(i), QStringLiteral("caption %1").arg(i));
  }
  ASSERT_EQ(view.Count(), static_cast<int>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    const int index = static_cast<int>(i);
    EXPECT_EQ(view.IsPlaceholder(index), placeholder[i]);
    EXPECT_EQ(view.Caption(index), QStringLiteral("caption %1").arg(i));
    // Placeholder cells hold a real picture too, never a null image.
    EXPECT_FALSE(view.Picture(index).isNull());
  }
  EXPECT_EQ(view.Picture(0).size(), QSize(30, 20));
  EXPECT_EQ(view.Picture(0).pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(view.Picture(1), TThumbnailView::PlaceholderPicture());
  EXPECT_EQ(view.Picture(5).size(), QSize(12, 34));
  // Indices outside 0..Count()-1 give a null image.
  EXPECT_TRUE(view.Picture(6).isNull());
  EXPECT_TRUE(view.Picture(-1).isNull());
}

// After Clear there are no cells: a selection request, a key and a click all do nothing, and
// nothing remains to scroll.
TEST(ThumbnailView, ClearEmptiesAndUnselects) {
  TestApp();
  Gallery g(3);
  g.view.SetSelectedIndex(1);
  g.view.Clear();
  EXPECT_EQ(g.view.Count(), 0);
  EXPECT_EQ(g.view.SelectedIndex(), -1);
  g.view.SetSelectedIndex(0);
  EXPECT_EQ(g.view.SelectedIndex(), -1);
  g.Key(Qt::Key_Down);
  g.Click(QPoint(100, 50));
  EXPECT_TRUE(g.picks.empty());
  EXPECT_EQ(g.view.verticalScrollBar()->maximum(), 0);
}

// CellRect follows the scrolling, so after End the last of ten cells lies wholly inside the
// 300-pixel viewport, and after Home the first cell does too.
TEST(ThumbnailView, KeyboardPickScrollsTheCellIntoView) {
  TestApp();
  Gallery g(10, QSize(200, 300));
  g.Key(Qt::Key_End);
  const QRect last = g.view.CellRect(9);
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), g.view.viewport()->height() - 1);
  g.Key(Qt::Key_Home);
  EXPECT_GE(g.view.CellRect(0).top(), 0);
}

// A tooltip event over a cell shows that cell's caption. hideText stops the tip lingering into
// later tests.
TEST(ThumbnailView, HintIsTheCaption) {
  TestApp();
  Gallery g(2);
  const QPoint pos = g.view.CellRect(1).center();
  QHelpEvent help(QEvent::ToolTip, pos, g.view.viewport()->mapToGlobal(pos));
  QApplication::sendEvent(g.view.viewport(), &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Style 1"));
  QToolTip::hideText();
}

}  // namespace
