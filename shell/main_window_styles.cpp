// The style gallery (ievPreviewBox) and the tool bar's style list
// (dxbStyle). The preview pictures are drawn by style_preview.cpp for the
// scripts' RenderPreview.

#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "main_window.h"
#include "platform/scoped_flag.h"
#include "script_host.h"
#include "widgets/fx_label_widget.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

constexpr std::int64_t kMaxStyles = 1000;

}  // namespace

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
  TScopedFlag updating(Updating);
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
