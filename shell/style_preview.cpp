#include "style_preview.h"

#include <QPainter>
#include <algorithm>

#include "label.h"
#include "platform/font_coverage.h"
#include "widgets/bitmap_image.h"

namespace {

// Characters a preview falls back to when the face lacks the symbol: common
// ones in both scripts, so that simplified-only and traditional-only faces
// each find some of their own.
constexpr char16_t kPreviewSamples[] = u"永字国國书書龙龍";

// The text in the face at the given pixel height, black on white, drawn by
// the program's renderer.
QImage RenderFaceText(const std::u16string& text, const std::string& face, int pixel_height) {
  TFxLabel label;
  label.IncludeState(csLoading | csReading);
  label.ParentEffect()->SetParentColor(false);
  label.ParentEffect()->SetParentFont(false);
  label.SetCaption(text);
  TFont& font = label.Font();
  font.SetCharset(GB2312_CHARSET);
  font.SetColor(clBlack);
  font.SetHeight(-pixel_height);
  font.SetName(face);
  label.Effect()->SetQuality(aqHigh);
  label.Effect()->SetBackColor(clWhite);
  label.Loaded();
  return BitmapToImage(label.Bitmap());
}

// Draws picture centred in box, shrunk (aspect kept) when it is larger.
void DrawCentred(QPainter& painter, const QImage& picture, const QRect& box) {
  if (picture.isNull()) return;
  QSize size = picture.size();
  if (size.width() > box.width() || size.height() > box.height()) size.scale(box.size(), Qt::KeepAspectRatio);
  QRect target(QPoint(0, 0), size);
  target.moveCenter(box.center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture);
}

void DrawNote(QPainter& painter, const QRect& box, const QString& text, const QColor& colour) {
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap,
                   QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width() * 2));
}

QString U16(const std::u16string& text) { return QString::fromStdU16String(text); }

// Characters of text, a pair of surrogates counting once.
int CharacterCount(const std::u16string& text) {
  int count = 0;
  for (char16_t c : text) count += (c & 0xFC00) != 0xDC00;
  return count;
}

// The pixel height at which count characters side by side fill width, at
// most tallest: the glyphs are drawn at about the size they are shown, not
// shrunk afterwards.
int FittingHeight(int count, int width, int tallest) {
  return std::clamp(width * 9 / (10 * std::max(count, 1)), 8, tallest);
}

}  // namespace

std::u16string RenderStylePreview(const std::u16string& text, const std::string& face, QImage& out) {
  constexpr int kWidth = 122, kHeight = 90;  // the gallery's inner rectangle
  out = QImage(kWidth, kHeight, QImage::Format_RGB888);
  out.fill(Qt::white);
  QPainter painter(&out);
  const QRect whole(0, 0, kWidth, kHeight);

  if (!FontFaceInstalled(face)) {
    // No glyphs at all: the renderer would substitute another font.
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    DrawNote(painter, whole.adjusted(4, 4, -4, -4),
             QStringLiteral("%1\nnot installed").arg(QString::fromStdString(face)), QColor(176, 0, 0));
    return {};
  }

  const std::u16string covered = FontHasCharacters(face, text);
  if (!text.empty() && covered == text) {
    const QRect box = whole.adjusted(2, 2, -2, -2);
    DrawCentred(painter, RenderFaceText(text, face, FittingHeight(CharacterCount(text), box.width(), 72)), box);
    return covered;
  }

  // Only what the face has is drawn, with a note of what it lacks.
  std::u16string shown = covered;
  if (shown.empty()) shown = FontHasCharacters(face, kPreviewSamples).substr(0, 2);
  std::u16string missing;
  for (char16_t c : text)
    if (covered.find(c) == std::u16string::npos && missing.find(c) == std::u16string::npos) missing += c;
  const QRect glyphs(2, 2, kWidth - 4, kHeight - 22);
  if (!shown.empty())
    DrawCentred(painter, RenderFaceText(shown, face, FittingHeight(CharacterCount(shown), glyphs.width(), 56)), glyphs);
  DrawNote(painter, QRect(2, kHeight - 19, kWidth - 4, 17),
           missing.empty() ? QStringLiteral("no glyphs") : QStringLiteral("lacks %1").arg(U16(missing)),
           QColor(176, 0, 0));
  return covered;
}

