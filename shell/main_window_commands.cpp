// The output commands (Export BMP and PNG, Export Image and PDF at a chosen
// size, Print, Copy with its keys) and the file dialogs of the window.
// Export BMP and PNG and Copy put out the label's own picture, pixel for
// pixel; the others render the symbol anew at the size they need. The
// document's own commands (New, Open, Save) are in main_window_document.cpp.

#include "main_window.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

#include "main_window_p.h"
#include "export_image_dialog.h"
#include "export_pdf_dialog.h"
#include "label_picture.h"
#include "output_commands.h"
#include "platform/file_write.h"
#include "print_page.h"
#include "render_progress_dialog.h"
#include "script_host.h"
#include "widgets/bitmap_image.h"
#include "widgets/fx_label_widget.h"

// ---------------------------------------------------------------- creation

void TfrmTavix::CreateDocumentCommands() {
  dxBarSaveToPng_ = MakeAction(this, "dxBarSaveToPng", tr("Export PN&G"));
  dxBarSaveToPngTransparent_ =
      MakeAction(this, "dxBarSaveToPngTransparent", tr("Export PNG (&Transparent Background)"));
  connect(dxBarSaveToPng_, &QAction::triggered, this, [this] { dxBarSaveToPngClick(false); });
  connect(dxBarSaveToPngTransparent_, &QAction::triggered, this, [this] { dxBarSaveToPngClick(true); });
  dxBarExportImage_ = MakeAction(this, "dxBarExportImage", tr("Export &Image..."));
  // Qt has no standard key for exporting; Ctrl+E is the common one.
  dxBarExportImage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  dxBarExportPdf_ = MakeAction(this, "dxBarExportPdf", tr("Export P&DF..."));
  connect(dxBarExportImage_, &QAction::triggered, this, &TfrmTavix::dxBarExportImageClick);
  connect(dxBarExportPdf_, &QAction::triggered, this, &TfrmTavix::dxBarExportPdfClick);

  // Beside "Export BMP" in the File menu and on the FastBar.
  if (QMenu* file = findChild<QMenu*>(QStringLiteral("dxBarSubItem1"))) {
    const QList<QAction*> actions = file->actions();
    const int at = static_cast<int>(actions.indexOf(dxBarSaveToBmp_));
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    file->insertAction(before, dxBarSaveToPng_);
    file->insertAction(before, dxBarSaveToPngTransparent_);
    file->insertAction(before, dxBarExportImage_);
    file->insertAction(before, dxBarExportPdf_);
  }
  if (fast_bar_) {
    const QList<QAction*> actions = fast_bar_->actions();
    const int at = static_cast<int>(actions.indexOf(dxBarSaveToBmp_));
    fast_bar_->insertAction(at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr, dxBarSaveToPng_);
  }

  if (auto* test_button = findChild<QPushButton*>(QStringLiteral("btntestbtn")))
    connect(test_button, &QPushButton::clicked, this, [this] { RunGuarded([this] { CopyToClipboard(); }); });
}

std::optional<QString> TfrmTavix::ChooseFile(const TFileDialogRequest& request) {
  if (options_.chooseFile) return options_.chooseFile(request);
  QFileDialog dialog(this);
  dialog.setObjectName(request.name);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The open dialog takes a name of a file that does not exist (the
  // scripts say what is wrong with it); the picture dialog does not.
  dialog.setFileMode(request.save || request.name == QLatin1String("dlgOpen1") ? QFileDialog::AnyFile
                                                                                : QFileDialog::ExistingFile);
  dialog.setNameFilter(request.filter);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

// ---------------------------------------------------------------- commands

void TfrmTavix::dxBarSaveToBmpClick() {
  RunGuarded([this] {
    const std::optional<QString> path =
        ChooseFile({QStringLiteral("dlgSavePicture"), true, tr("Symbol Files (*.bmp)"), QStringLiteral("bmp")});
    if (!path || !fx_label_) return;
    // The path stays UTF-8 from the dialog to the file system: no character
    // of the name is lost.
    ExportBmp(fx_label_->Label().Bitmap(), path->toStdString());
  });
}

void TfrmTavix::dxBarSaveToPngClick(bool transparent) {
  RunGuarded([this, transparent] {
    const std::optional<QString> path =
        ChooseFile({QStringLiteral("dlgSavePicture"), true, tr("PNG Pictures (*.png)"), QStringLiteral("png")});
    if (!path || !fx_label_) return;
    // The transparent variant turns the label's background colour into
    // transparency; the text, its shadow and its soft edges keep their own
    // opacity and colour.
    TFxLabel& label = fx_label_->Label();
    if (transparent)
      ExportPng(*label.TransparentPicture(), path->toStdString());
    else
      ExportPng(label.Bitmap(), path->toStdString());
  });
}

std::unique_ptr<TBitmap> TfrmTavix::RenderPicture(double scale, bool transparent, const QString& what) {
  TRenderProgressDialog progress(this, what);
  TLabelPictureOptions options{scale, transparent};
  options.Progress = progress.Function();
  try {
    return ::RenderLabelPicture(fx_label_->Label(), options);
  } catch (const ERenderCancelled&) {
    return nullptr;
  }
}

TPrintSymbol TfrmTavix::PrintSymbol() {
  const TBitmap& picture = fx_label_->Label().Bitmap();
  return TPrintSymbol{QSize(picture.Width(), picture.Height()), [this](double scale) {
                        std::unique_ptr<TBitmap> rendered = RenderPicture(scale, false, tr("Rendering the symbol..."));
                        if (!rendered) throw ERenderCancelled();
                        return BitmapImage(std::move(rendered));
                      }};
}

void TfrmTavix::dxBarExportImageClick() {
  RunGuarded([this] {
    if (!fx_label_) return;
    const TBitmap& screen = fx_label_->Label().Bitmap();
    const TExportImageSetup setup{QSize(screen.Width(), screen.Height()), export_image_path_, AvailableMemoryBytes(),
                                  TiffWritable()};
    std::optional<TExportImageResult> result;
    if (options_.exportImage) {
      result = options_.exportImage(this, setup);
    } else {
      TExportImageDialog dialog(setup, this);
      if (RunModal(dialog) == QDialog::Accepted) result = dialog.Result();
    }
    if (!result) return;
    // The picture is written only once it is complete; a cancelled
    // rendering writes nothing.
    const bool transparent = result->Format == TExportFormat::TransparentPng;
    const std::unique_ptr<TBitmap> picture = RenderPicture(result->Scale, transparent, tr("Rendering the picture..."));
    if (!picture) return;
    export_image_path_ = QString::fromStdString(
        ExportPicture(*picture, result->Format, result->Path.toStdString(), result->DotsPerInch));
  });
}

void TfrmTavix::dxBarExportPdfClick() {
  RunGuarded([this] {
    if (!fx_label_) return;
    const TBitmap& screen = fx_label_->Label().Bitmap();
    const TExportPdfSetup setup{QSize(screen.Width(), screen.Height()), export_pdf_path_};
    std::optional<TExportPdfResult> result;
    if (options_.exportPdf) {
      result = options_.exportPdf(this, setup);
    } else {
      TExportPdfDialog dialog(setup, this);
      if (RunModal(dialog) == QDialog::Accepted) result = dialog.Result();
    }
    if (!result) return;
    std::vector<std::uint8_t> pdf;
    try {
      pdf = SymbolPdf(result->Page, PrintSymbol(), QString::fromStdU16String(fx_label_->Caption()));
    } catch (const ERenderCancelled&) {
      return;  // nothing written
    }
    const std::string path = WithDefaultExtension(result->Path.toStdString(), "pdf");
    WriteFileAtomic(path, pdf);
    export_pdf_path_ = QString::fromStdString(path);
  });
}

void TfrmTavix::dxBarPrintClick() {
  RunGuarded([this] {
    if (!fx_label_) return;
    // The symbol is rendered for the printer's resolution at the size
    // chosen in the preview, centred in the printable area.
    if (options_.printPreview)
      options_.printPreview(this, PrintSymbol());
    else
      ShowPrintPreview(this, PrintSymbol());
  });
}

void TfrmTavix::dxBCopyClipBoardClick() {
  // By its key (Ctrl+C while this window is the active one) or from the
  // menu. A text field with a selection takes the key itself.
  if (TextFieldCopies()) return;
  // The release of the keys must not copy a second time.
  if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) copied_on_press_ = true;
  RunGuarded([this] { CopyToClipboard(); });
}

void TfrmTavix::CopyToClipboard() {
  if (!fx_label_) return;
  TFxLabel& label = fx_label_->Label();
  ::CopyToClipboard(label.Bitmap(), label.TransparentPicture().get());
}

// -------------------------------------------------------------------- keys

bool TfrmTavix::TextFieldCopies() const {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != this) return false;
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) return edit->hasSelectedText();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
    auto* edit = spin->findChild<QLineEdit*>();
    return edit && edit->hasSelectedText();
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) return memo->textCursor().hasSelection();
  if (auto* text = qobject_cast<QTextEdit*>(focus)) return text->textCursor().hasSelection();
  return false;
}

void TfrmTavix::FormKeyUp(int key, Qt::KeyboardModifiers shift) {
  const Qt::KeyboardModifiers held = shift & ~Qt::KeypadModifier;
  if (key != Qt::Key_C || held != Qt::ControlModifier || QGuiApplication::mouseButtons() != Qt::NoButton) return;
  // The shortcut copied on the press already; a text field with a
  // selection copied its text, which the picture must not replace.
  if (copied_on_press_) {
    copied_on_press_ = false;
    return;
  }
  if (TextFieldCopies()) return;
  RunGuarded([this] { CopyToClipboard(); });
}

void TfrmTavix::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) FormKeyUp(event->key(), event->modifiers());
  QMainWindow::keyReleaseEvent(event);
}
