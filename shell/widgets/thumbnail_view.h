#pragma once
// ievPreviewBox: the style gallery, a single column of framed thumbnails.
//
// Each cell is a 162 x 175 card in the frame colour (by default the
// palette's base colour, and for the selected cell a tint of its highlight
// with a highlight-coloured edge); the style's preview picture is fitted,
// aspect kept, into the inner rectangle (18, 29)-(140, 119) with a thin
// border. A caption "Name – description" shows the name above the picture
// and the description below it, wrapped; other captions go below whole.
// Cells are 1 pixel apart. Thumbnail i is always style i: a preview file
// that cannot be read still gives one thumbnail, showing a placeholder.

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

class QPainter;

class TThumbnailView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kCellWidth = 162;
  static constexpr int kCellHeight = 175;
  static constexpr int kCellGap = 1;
  // The inner rectangle of the frame, (18, 29) up to (140, 119) exclusive.
  static QRect InnerRect() { return QRect(18, 29, 140 - 18, 119 - 29); }
  // The name line above the inner rectangle and the caption strip under it.
  static QRect NameRect() { return QRect(5, 5, kCellWidth - 10, 22); }
  static QRect CaptionRect() { return QRect(5, 121, kCellWidth - 10, kCellHeight - 125); }

  explicit TThumbnailView(QWidget* parent = nullptr);

  // Removes all thumbnails; nothing is selected afterwards (no event).
  void Clear();
  // The framed presentation: frame number (0 is the one frame there is; other
  // numbers draw it too) and the frame colours of unselected and selected
  // cells. Invalid colours follow the palette (the default).
  void SetFramed(int frame, const QColor& unselected, const QColor& selected);
  // Appends exactly one thumbnail: the picture in the file, or the
  // placeholder when the file is missing or cannot be read.
  void AppendFile(const QString& path);
  // Appends a picture already in memory (same as a file that held it).
  void AppendPicture(const QImage& picture);
  // Replaces thumbnail index's picture (a null one gives the placeholder).
  void SetPicture(int index, const QImage& picture);
  void SetCaption(int index, const QString& caption);
  QString Caption(int index) const;
  int Count() const { return static_cast<int>(thumbs_.size()); }
  // -1 for none.
  int SelectedIndex() const { return selected_; }
  // From the program: no imageSelect. An index outside 0..Count()-1 or the
  // one already selected changes nothing.
  void SetSelectedIndex(int index);
  // The preview as loaded (the placeholder for a file that could not be
  // read); a null image outside 0..Count()-1.
  QImage Picture(int index) const;
  bool IsPlaceholder(int index) const;
  // The card's colour: the set frame colour, or the palette's.
  QColor FrameColor(bool selected) const;

  // Whether a wheel step moves the selection (and raises imageSelect) rather
  // than scrolling. Off: the wheel scrolls.
  void SetWheelSelects(bool on) { wheel_selects_ = on; }
  bool WheelSelects() const { return wheel_selects_; }

  // Geometry in viewport coordinates, following the scroll position.
  QRect CellRect(int index) const;
  // Where thumbnail index's picture is drawn: fitted into the inner rectangle.
  QRect PreviewRect(int index) const;
  // -1 when the point is on no cell.
  int IndexAt(const QPoint& viewport_pos) const;
  // The largest rectangle of picture_size's proportions centred in box.
  static QRect FitInto(const QSize& picture_size, const QRect& box);
  // What a thumbnail shows for a file it cannot read.
  static QImage PlaceholderPicture();

  QSize sizeHint() const override;

 signals:
  // A pick by the user (mouse, keyboard, or the wheel when it selects).
  void imageSelect(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Thumb {
    QImage picture;
    QString caption;
    bool placeholder = false;
  };

  void UserPick(int index);
  void ScrollToCell(int index);
  void UpdateScrollBars();
  int ContentHeight() const;
  int CellLeft() const;
  int RowsPerPage() const;
  void DrawCell(QPainter& painter, int index) const;

  std::vector<Thumb> thumbs_;
  int selected_ = -1;
  int frame_ = 0;
  QColor unselected_colour_;
  QColor selected_colour_;
  bool wheel_selects_ = false;
  int wheel_rest_ = 0;
};
