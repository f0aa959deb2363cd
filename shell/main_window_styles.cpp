// The style gallery (ievPreviewBox) and the tool bar's style list
// (dxbStyle), which always show the same style. The preview pictures are
// drawn by style_preview.cpp for the scripts' RenderPreview; when the
// symbol changes they are made again in the background, a thumbnail per
// turn of the event loop (visible ones first), so typing never waits.

#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "main_window.h"
#include "main_window_p.h"
#include "platform/scoped_flag.h"
#include "script_host.h"
#include "widgets/fx_label_widget.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

constexpr std::int64_t kMaxStyles = 1000;
// Previews kept in memory, by style and symbol (about 33 KB each).
constexpr std::size_t kMaxCachedPreviews = 300;

QImage ReadPreview(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  return reader.read();
}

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
  preview_texts_.clear();
  preview_cache_.clear();
  const std::u16string symbol = fx_label_->Caption();
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string path = host_->Evaluate("FontManager.GetPreviewFilname(" + std::to_string(i) + ")");
    gallery_->AppendFile(QString::fromStdString(path));
    gallery_->SetCaption(static_cast<int>(i),
                         QString::fromStdU16String(ToString16(host_->CallScript(ScriptFunction::GetFontDesc, {i}))));
    preview_texts_.push_back(symbol);
    if (!gallery_->IsPlaceholder(static_cast<int>(i)))
      preview_cache_[{static_cast<int>(i), symbol}] = gallery_->Picture(static_cast<int>(i));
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

void TfrmTavix::ievPreviewBoxImageSelect(int index) {
  if (Updating) return;
  // The list shows the picked style too (its change event finds Updating
  // set and does nothing).
  ShowStyleChoice(index);
  // The update cycle takes the style from the gallery's selection.
  OnUpdateControlExecute(gallery_);
  // The scripts' UpdateControl does not carry edFontName to the label: the
  // chosen face goes there from here, as a list pick does.
  if (auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName"));
      font_name && fx_label_->FontName() != font_name->text().toStdString()) {
    {
      // One rendering, also when the face changes the label's size.
      TScopedFlag batch = HoldLabelUpdating(fx_label_);
      fx_label_->SetFontName(font_name->text().toStdString());
    }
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
  // One rendering, also when the face changes the label's size.
  TScopedFlag batch = HoldLabelUpdating(fx_label_);
  fx_label_->SetFontName(font_name->text().toStdString());
}

void TfrmTavix::SelectStyleThumbnail(long long index) {
  // From the program: no pick event follows.
  if (!gallery_ || index < 0 || index >= gallery_->Count()) return;
  ShowStyleChoice(static_cast<int>(index));
}

void TfrmTavix::ShowStyleChoice(int index) {
  if (gallery_) gallery_->SetSelectedIndex(index);
  if (!style_combo_ || index < 0 || index >= style_combo_->count() || style_combo_->currentIndex() == index) return;
  TScopedFlag updating(Updating);
  style_combo_->setCurrentIndex(index);
}

// ------------------------------------------------------------- previews

bool TfrmTavix::StylePreviewsPending() const { return NextStylePreview() >= 0; }

int TfrmTavix::NextStylePreview() const {
  if (!gallery_ || !fx_label_) return -1;
  const std::u16string& symbol = fx_label_->Caption();
  const int count = std::min(gallery_->Count(), static_cast<int>(preview_texts_.size()));
  auto pending = [&](int i) { return preview_texts_[i] != symbol; };
  // What the user sees first: the visible cells, then the chosen style (the
  // list's closed face and the first rows of its popup), then in order.
  if (gallery_->isVisible()) {
    const QRect view = gallery_->viewport()->rect();
    for (int i = 0; i < count; ++i)
      if (pending(i) && gallery_->CellRect(i).intersects(view)) return i;
  }
  const int chosen = gallery_->SelectedIndex();
  if (chosen >= 0 && chosen < count && pending(chosen)) return chosen;
  for (int i = 0; i < count; ++i)
    if (pending(i)) return i;
  return -1;
}

void TfrmTavix::ScheduleStylePreviews() {
  if (!preview_timer_) {
    preview_timer_ = Named(new QTimer(this), "tmrStylePreviews");
    preview_timer_->setSingleShot(true);
    preview_timer_->setInterval(0);
    connect(preview_timer_, &QTimer::timeout, this, [this] {
      RenderNextStylePreview();
      if (StylePreviewsPending()) preview_timer_->start();
    });
  }
  if (StylePreviewsPending() && !preview_timer_->isActive()) preview_timer_->start();
}

void TfrmTavix::RenderNextStylePreview() {
  const int index = NextStylePreview();
  if (index < 0) return;
  const std::u16string symbol = fx_label_->Caption();
  preview_texts_[index] = symbol;
  const auto key = std::make_pair(index, symbol);
  if (auto cached = preview_cache_.find(key); cached != preview_cache_.end()) {
    gallery_->SetPicture(index, cached->second);
    return;
  }
  if (!Scripts()) return;
  try {
    const QImage picture =
        ReadPreview(host_->Evaluate("FontManager.GetPreviewFilname(" + std::to_string(index) + ")"));
    // A preview that cannot be made keeps the picture the thumbnail has.
    if (picture.isNull()) return;
    if (preview_cache_.size() >= kMaxCachedPreviews) preview_cache_.clear();
    preview_cache_[key] = picture;
    gallery_->SetPicture(index, picture);
  } catch (const std::exception& e) {
    // Background work has no error box of its own: the thumbnail keeps its
    // picture and the console's stream gets the reason.
    std::fprintf(stderr, "velmora: style preview %d: %s\n", index, e.what());
  }
}

void TfrmTavix::RenderPendingStylePreviews() {
  while (StylePreviewsPending()) RenderNextStylePreview();
}
