// The style gallery (ievPreviewBox), the tool bar's style list (dxbStyle)
// and the preview pictures the scripts ask the program to render.

// The interpreter's headers come before Qt's (Qt's `slots` keyword).
#include "script_host.h"

#include "main_window.h"
#include "output_commands.h"

#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <algorithm>

#include "platform/font_coverage.h"
#include "widgets/fx_label_widget.h"
#include "label.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace py = pybind11;

namespace {

constexpr std::int64_t kMaxStyles = 1000;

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

// Sets Updating for a scope; it is False again when the scope is left, also
// by an error.
class TUpdatingGuard {
 public:
  explicit TUpdatingGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TUpdatingGuard() { flag_ = false; }

 private:
  bool& flag_;
};

// The preview picture of a style: the text in the face, 122 x 90 (the
// gallery's inner rectangle, so it shows unscaled). What the face lacks is
// never drawn by a substitute: the picture then shows what the face has and
// names what it lacks, or says that the face is not installed. Returns the
// characters of text drawn in the face.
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
    DrawCentred(painter, RenderFaceText(text, face, 72), whole.adjusted(2, 2, -2, -2));
    return covered;
  }

  // Only what the face has is drawn, with a note of what it lacks.
  std::u16string shown = covered;
  if (shown.empty()) shown = FontHasCharacters(face, kPreviewSamples).substr(0, 2);
  std::u16string missing;
  for (char16_t c : text)
    if (covered.find(c) == std::u16string::npos && missing.find(c) == std::u16string::npos) missing += c;
  const QRect glyphs(2, 2, kWidth - 4, kHeight - 22);
  if (!shown.empty()) DrawCentred(painter, RenderFaceText(shown, face, 56), glyphs);
  DrawNote(painter, QRect(2, kHeight - 19, kWidth - 4, 17),
           missing.empty() ? QStringLiteral("no glyphs") : QStringLiteral("lacks %1").arg(U16(missing)),
           QColor(176, 0, 0));
  return covered;
}

}  // namespace

// ------------------------------------------------------------- set-up

void TfrmTavix::AddScriptStyleFunctions() {
  // RenderPreview(text, face, path): writes the text's preview in the face
  // as a BMP file; returns the characters drawn in the face itself.
  host_->AddModuleFunction("RenderPreview", "render style preview", [](py::args args) -> py::object {
    if (args.size() != 3) throw py::type_error("RenderPreview(text, face, path) takes 3 arguments");
    const std::u16string text = args[0].cast<std::u16string>();
    const std::string face = args[1].cast<std::string>();
    const std::string path = args[2].cast<std::string>();
    QImage picture;
    const std::u16string covered = RenderStylePreview(text, face, picture);
    if (!picture.save(QString::fromStdString(path), "BMP")) throw py::value_error("cannot write the preview file " + path);
    return py::cast(covered);
  });
  // FontHasCharacters(face, text): the characters of text the face has.
  host_->AddModuleFunction("FontHasCharacters", "characters a face has", [](py::args args) -> py::object {
    if (args.size() != 2) throw py::type_error("FontHasCharacters(face, text) takes 2 arguments");
    return py::cast(FontHasCharacters(args[0].cast<std::string>(), args[1].cast<std::u16string>()));
  });
  host_->AddModuleFunction("FontInstalled", "whether a face is installed", [](py::args args) -> py::object {
    if (args.size() != 1) throw py::type_error("FontInstalled(face) takes 1 argument");
    return py::bool_(FontFaceInstalled(args[0].cast<std::string>()));
  });
}

// ------------------------------------------------------------- gallery

void TfrmTavix::LoadStyleGallery() {
  if (!gallery_ || !Scripts()) return;
  gallery_->Clear();
  const std::int64_t count = ToInteger(ScriptValue{host_->Evaluate("FontManager.GetCount()")});
  // Each style is a thumbnail with a picture: a count in the millions is a
  // fault of the scripts, not a catalogue.
  if (count > kMaxStyles)
    throw EConvertError("FontManager.GetCount() gave " + std::to_string(count) + " styles; at most " +
                        std::to_string(kMaxStyles) + " are shown");
  for (std::int64_t i = 0; i < count; ++i) {
    gallery_->SetFramed(0, QColor(255, 255, 255), QColor(0, 255, 0));
    const std::string path = host_->Evaluate("FontManager.GetPreviewFilname(" + std::to_string(i) + ")");
    gallery_->AppendFile(QString::fromStdString(path));
    gallery_->SetCaption(static_cast<int>(i),
                         QString::fromStdU16String(ToString16(host_->CallScript(ScriptFunction::GetFontDesc, {i}))));
  }
}

void TfrmTavix::FillStyleCombo() {
  if (!gallery_ || !style_combo_) return;
  QStringList captions;
  for (int i = 0; i < gallery_->Count(); ++i) captions << gallery_->Caption(i);
  style_combo_->SetItems(captions);
  gallery_->SetSelectedIndex(0);
  // -1 -> 0 raises the change event: the first style is applied as if the
  // user had picked it. Without styles nothing changes.
  style_combo_->setCurrentIndex(gallery_->SelectedIndex());
}

void TfrmTavix::dxbStyleChange() {
  if (Updating || !gallery_ || !style_combo_ || !Scripts()) return;
  TUpdatingGuard updating(Updating);
  gallery_->SetSelectedIndex(style_combo_->currentIndex());
  const std::string name =
      ToString8(host_->CallScript(ScriptFunction::GetFontName, {std::int64_t{gallery_->SelectedIndex()}}));
  ApplyStyleFontName(name);
  style_combo_->SetShownText(gallery_->Caption(style_combo_->currentIndex()));
  LabelReposition();
}

void TfrmTavix::ievPreviewBoxImageSelect(int /*index*/) {
  if (Updating) return;
  // The update cycle takes the style from the gallery's selection.
  OnUpdateControlExecute(gallery_);
  // The scripts' UpdateControl does not carry edFontName to the label: the
  // chosen face goes there from here, as a list pick does.
  if (auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName"));
      font_name && fx_label_->FontName() != font_name->text().toStdString()) {
    fx_label_->SetFontName(font_name->text().toStdString());
    LabelReposition();
  }
}

void TfrmTavix::ApplyStyleFontName(const std::string& name) {
  auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName"));
  if (!font_name) return;
  font_name->setText(QString::fromStdString(name));
  if (auto* words = findChild<QListWidget*>(QStringLiteral("lbWordInfos"))) {
    QFont font = words->font();
    font.setFamily(font_name->text());
    words->setFont(font);
  }
  fx_label_->SetFontName(font_name->text().toStdString());
}

void TfrmTavix::SelectStyleThumbnail(long long index) {
  // From the program: no pick event follows.
  if (!gallery_ || index < 0 || index >= gallery_->Count()) return;
  gallery_->SetSelectedIndex(static_cast<int>(index));
}
