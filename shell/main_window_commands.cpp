// The document commands (New, Open, Save) and the output commands (Export
// BMP and PNG, Print, Copy with its keys). Symbol files are read and written
// by the scripts; the window asks for the path and passes it on. Every
// output is the label's own picture, pixel for pixel.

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
#include <QShortcut>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

#include "main_window_p.h"
#include "output_commands.h"
#include "script_host.h"
#include "widgets/bitmap_image.h"
#include "widgets/fx_label_widget.h"

namespace {

// Repaints the window and the label when a command ends, also by an error.
class TRepaintOnExit {
 public:
  TRepaintOnExit(QWidget* window, QWidget* label) : window_(window), label_(label) {}
  ~TRepaintOnExit() {
    if (window_) window_->update();
    if (label_) label_->update();
  }

 private:
  QWidget* window_;
  QWidget* label_;
};

}  // namespace

// ---------------------------------------------------------------- creation

void TfrmTavix::CreateDocumentCommands() {
  dxBarSaveToPng_ = MakeAction(this, "dxBarSaveToPng", tr("Export PNG"));
  dxBarSaveToPngTransparent_ =
      MakeAction(this, "dxBarSaveToPngTransparent", tr("Export PNG (Transparent Background)"));
  connect(dxBarSaveToPng_, &QAction::triggered, this, [this] { dxBarSaveToPngClick(false); });
  connect(dxBarSaveToPngTransparent_, &QAction::triggered, this, [this] { dxBarSaveToPngClick(true); });

  // Beside "Export BMP" in the File menu and on the FastBar.
  if (QMenu* file = findChild<QMenu*>(QStringLiteral("dxBarSubItem1"))) {
    const QList<QAction*> actions = file->actions();
    const int at = static_cast<int>(actions.indexOf(dxBarSaveToBmp_));
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    file->insertAction(before, dxBarSaveToPng_);
    file->insertAction(before, dxBarSaveToPngTransparent_);
  }
  if (fast_bar_) {
    const QList<QAction*> actions = fast_bar_->actions();
    const int at = static_cast<int>(actions.indexOf(dxBarSaveToBmp_));
    fast_bar_->insertAction(at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr, dxBarSaveToPng_);
  }

  // Ctrl+C copies the picture while this window is the active one; in
  // another window the key is that window's.
  JvApplicationHotKey1_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_C), this);
  JvApplicationHotKey1_->setObjectName(QStringLiteral("JvApplicationHotKey1"));
  JvApplicationHotKey1_->setContext(Qt::WindowShortcut);
  connect(JvApplicationHotKey1_, &QShortcut::activated, this, [this] {
    if (!isActiveWindow() || TextFieldCopies()) return;
    copied_on_press_ = true;
    RunGuarded([this] { CopyToClipboard(); });
  });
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

void TfrmTavix::dxBarNewClick() {
  RunGuarded([this] {
    if (!fx_label_) return;
    {
      // The empty caption and the default effect render once together.
      TScopedFlag once = HoldLabelUpdating(fx_label_);
      fx_label_->SetCaption(std::u16string());
      if (Scripts()) host_->ApplyDefaultEffect();
    }
    // The panel, its groups and the tool bar show the default again.
    RefreshControls();
    LabelReposition();
  });
}

void TfrmTavix::dxBarOpenSymFileClick() {
  RunGuarded([this] {
    const std::optional<QString> path =
        ChooseFile({QStringLiteral("dlgOpen1"), false, tr("Symbol Files (*.sym)"), QString()});
    if (!path || !Scripts()) return;
    TRepaintOnExit repaint(this, fx_label_);
    const std::string file = path->toStdString();
    bool ok = false;
    {
      // The file's settings render once, whatever number of them changes.
      TScopedFlag once = HoldLabelUpdating(fx_label_);
      ok = ToBoolean(host_->CallScript(ScriptFunction::LoadSymFile, {file}));
    }
    // The panel's groups and the tool bar follow the loaded symbol.
    RefreshControls();
    LabelReposition();
    if (ok) {
      CaptionText = ToString8(host_->CallScript(ScriptFunction::ExtractFilename, {file}));
      setWindowTitle(QString::fromStdString(CaptionText));
    }
  });
}

void TfrmTavix::dxBarSaveSymFileClick() {
  RunGuarded([this] {
    std::optional<QString> path =
        ChooseFile({QStringLiteral("dlgSave1"), true, tr("Symbol Files (*.sym)"), QStringLiteral("sym")});
    if (!path || !Scripts()) return;
    const std::string file = WithDefaultExtension(path->toStdString(), "sym");
    {
      TRepaintOnExit repaint(this, nullptr);
      // The scripts write through a temporary file: a failure leaves the
      // old file as it was and raises with the reason, shown to the user.
      host_->CallScript(ScriptFunction::SaveSymFile, {file, fx_label_->Caption()});
    }
    setWindowTitle(QString::fromStdString(CaptionText));
  });
}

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

void TfrmTavix::dxBarPrintClick() {
  RunGuarded([this] {
    if (!fx_label_) return;
    // The picture itself goes to the page, centred in the printable area;
    // no temporary file is involved.
    const QImage picture = BitmapToImage(fx_label_->Label().Bitmap());
    if (options_.printPreview)
      options_.printPreview(this, picture);
    else
      ShowPrintPreview(this, picture);
  });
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
