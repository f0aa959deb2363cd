// The window's side of the document: the caption, New, Open, Save and Save
// As, the question about unsaved changes, Undo and Redo, the recent files,
// the files of the command line and of a second start, the recovery copy,
// the end of the window and the settings kept between runs. Symbol files
// are read and written by the scripts; the window asks for the path and
// passes it on.

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <cstdio>

#include "app_settings.h"
#include "help_window.h"
#include "main_window.h"
#include "output_commands.h"
#include "platform/scoped_flag.h"
#include "recent_files.h"
#include "script_host.h"
#include "widgets/fx_label_widget.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

Q_LOGGING_CATEGORY(lcDocument, "velmora.document", QtWarningMsg)

namespace {

const QString kCaptionSuffix = QStringLiteral(" - Velmora");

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

// The window title for a caption: Qt's modification mark "[*]" after the
// file's name ("love[*] - Velmora"); a "[*]" of the name itself is doubled
// so that Qt shows it as it is.
QString TitleWithMark(const QString& caption) {
  QString name = caption;
  QString suffix;
  if (name.endsWith(kCaptionSuffix)) {
    suffix = kCaptionSuffix;
    name.chop(kCaptionSuffix.size());
  }
  name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return name + QStringLiteral("[*]") + suffix;
}

// Undo and Redo in a spin edit are the document's: the keys pass the
// edit's own text undo by, to the window's commands.
class TUndoKeysToDocument : public QObject {
 public:
  TUndoKeysToDocument(QAction* undo, QAction* redo, QObject* parent) : QObject(parent), undo_(undo), redo_(redo) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
      if (undo_->shortcuts().contains(pressed) || redo_->shortcuts().contains(pressed)) {
        event->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QAction* undo_;
  QAction* redo_;
};

int RecoveryIntervalFromEnvironment() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("VELMORA_RECOVERY_INTERVAL", &ok);
  return ok && ms > 0 ? ms : 0;
}

}  // namespace

// ---------------------------------------------------------------- creation

void TfrmTavix::CreateDocument() {
  TRecoveryCopy recovery(options_.recoveryFolder.empty() ? TRecoveryCopy::DefaultFolder()
                                                         : QString::fromStdString(options_.recoveryFolder));
  document_ = new TSymbolDocument(*this, std::move(recovery), this);
  const int interval = options_.recoveryIntervalMs > 0 ? options_.recoveryIntervalMs : RecoveryIntervalFromEnvironment();
  if (interval > 0) document_->SetRecoveryInterval(interval);
  connect(document_, &TSymbolDocument::documentChanged, this, &TfrmTavix::UpdateCaption);
  connect(document_, &TSymbolDocument::recoveryFailed, this, [this](const QString& error) {
    Note(tr("The recovery copy could not be written: %1").arg(error));
  });
  QUndoStack* stack = document_->UndoStack();
  connect(stack, &QUndoStack::indexChanged, this, &TfrmTavix::UpdateUndoActions);
  connect(stack, &QUndoStack::cleanChanged, this, &TfrmTavix::UpdateUndoActions);
  // Any rendering of the label may come from a change (a control, the
  // scripts, the symbol's text from anywhere): the document compares once
  // the event is handled.
  connect(fx_label_, &TFxLabelWidget::pictureChanged, document_, &TSymbolDocument::ScheduleSettle);
  // A new control in hand starts a new step.
  connect(qApp, &QApplication::focusChanged, document_, &TSymbolDocument::CloseRun);
  auto* undo_keys = new TUndoKeysToDocument(dxBarUndo_, dxBarRedo_, this);
  for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>()) spin->installEventFilter(undo_keys);
}

const void* TfrmTavix::RunSource() const {
  // Typing or dragging in a spin edit or a text field of this window makes
  // one step, when the change comes from the control in hand; a click on
  // anything else (a tool bar button takes no focus) is a step of its own.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != this || !change_origin_) return nullptr;
  QWidget* control = qobject_cast<QAbstractSpinBox*>(focus->parentWidget()) ? focus->parentWidget() : focus;
  if (control != change_origin_) return nullptr;
  if (qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QLineEdit*>(control)) return control;
  return nullptr;
}

void TfrmTavix::ChangeFrom(QObject* origin, const std::function<void()>& body) {
  QObject* const outer = change_origin_;
  if (handler_depth_++ == 0) change_origin_ = origin;
  RunGuarded(body);
  if (--handler_depth_ == 0) {
    if (!Updating && document_) RunGuarded([this] { document_->Settle(); });
    change_origin_ = outer;
  }
}

void TfrmTavix::WriteSymbolFile(const QString& path) {
  if (!Scripts()) throw std::runtime_error("The script host is not running");
  host_->CallScript(ScriptFunction::SaveSymFile, {path.toStdString(), fx_label_->Caption()});
}

// ------------------------------------------------------- caption and undo

void TfrmTavix::UpdateCaption() {
  if (!document_) return;
  const QString file = document_->FilePath();
  QString caption = tr("Untitled") + kCaptionSuffix;
  if (!file.isEmpty()) {
    caption = QFileInfo(file).completeBaseName() + kCaptionSuffix;
    if (Scripts()) {
      try {
        caption = QString::fromStdString(ToString8(host_->CallScript(ScriptFunction::ExtractFilename, {file.toStdString()})));
      } catch (const std::exception& e) {
        Note(QString::fromUtf8(e.what()));
      }
    }
  }
  CaptionText = caption.toStdString();
  setWindowTitle(TitleWithMark(caption));
  setWindowModified(document_->IsModified());
}

void TfrmTavix::UpdateUndoActions() {
  if (!document_) return;
  const QUndoStack* stack = document_->UndoStack();
  dxBarUndo_->setEnabled(stack->canUndo());
  dxBarRedo_->setEnabled(stack->canRedo());
  // "Undo Shadow Blur": the menu says what it undoes.
  dxBarUndo_->setText(stack->canUndo() ? tr("&Undo %1").arg(stack->undoText()) : tr("&Undo"));
  dxBarRedo_->setText(stack->canRedo() ? tr("&Redo %1").arg(stack->redoText()) : tr("&Redo"));
  dxBarUndo_->setToolTip(QString(dxBarUndo_->text()).remove(QLatin1Char('&')));
  dxBarRedo_->setToolTip(QString(dxBarRedo_->text()).remove(QLatin1Char('&')));
}

void TfrmTavix::dxBarUndoClick() {
  if (document_) RunGuarded([this] { document_->Undo(); });
}

void TfrmTavix::dxBarRedoClick() {
  if (document_) RunGuarded([this] { document_->Redo(); });
}

// ------------------------------------------------------------- questions

int TfrmTavix::Ask(const QString& text, int buttons, int default_button) {
  if (options_.ask) return options_.ask(text, buttons, default_button);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Velmora"), text,
                  QMessageBox::StandardButtons(buttons), isVisible() ? this : nullptr);
  box.setDefaultButton(QMessageBox::StandardButton(default_button));
  return box.exec();
}

void TfrmTavix::Inform(const QString& text) {
  qCDebug(lcDocument) << "message:" << text;
  if (options_.showMessage)
    options_.showMessage(text);
  else
    QMessageBox::information(isVisible() ? this : nullptr, QStringLiteral("Velmora"), text);
}

void TfrmTavix::Note(const QString& text) {
  AppendConsoleLine(text.toStdString());
  std::fprintf(stderr, "velmora: %s\n", text.toLocal8Bit().constData());
}

bool TfrmTavix::MaybeSave() {
  if (!document_) return true;
  document_->Settle();
  if (!document_->IsModified()) return true;
  switch (Ask(tr("Save changes to %1?").arg(document_->DisplayName()),
              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save: {
      bool saved = false;
      RunGuarded([&] { saved = Save(); });
      return saved;
    }
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

// -------------------------------------------------------------- commands

void TfrmTavix::dxBarNewClick() {
  RunGuarded([this] {
    if (!fx_label_ || !document_ || !MaybeSave()) return;
    document_->Replace(tr("New"), QString(), [this] {
      {
        // The empty caption and the default effect render once together.
        TScopedFlag once = HoldLabelUpdating(fx_label_);
        fx_label_->SetCaption(std::u16string());
        if (Scripts()) host_->ApplyDefaultEffect();
      }
      // The panel, its groups and the tool bar show the default again.
      RefreshControls();
      LabelReposition();
      return true;
    });
  });
}

void TfrmTavix::dxBarOpenSymFileClick() {
  RunGuarded([this] {
    if (!Scripts() || !MaybeSave()) return;
    const std::optional<QString> path =
        ChooseFile({QStringLiteral("dlgOpen1"), false, tr("Symbol Files (*.sym)"), QString()});
    if (!path) return;
    OpenSymbolFile(*path);
  });
}

bool TfrmTavix::OpenSymbolFile(const QString& path) {
  bool opened = false;
  RunGuarded([&] {
    if (!Scripts() || !document_) return;
    TRepaintOnExit repaint(this, fx_label_);
    const std::string file = path.toStdString();
    opened = document_->Replace(tr("Open %1").arg(QFileInfo(path).fileName()), path, [&] {
      bool loaded = false;
      {
        // The file's settings render once, whatever number of them changes.
        TScopedFlag once = HoldLabelUpdating(fx_label_);
        loaded = ToBoolean(host_->CallScript(ScriptFunction::LoadSymFile, {file}));
      }
      // The panel's groups and the tool bar follow the loaded symbol.
      RefreshControls();
      LabelReposition();
      return loaded;
    });
  });
  if (opened) {
    AddRecentFile(document_->FilePath());
    qCDebug(lcDocument) << "opened" << path;
  }
  return opened;
}

void TfrmTavix::dxBarSaveSymFileClick() {
  RunGuarded([this] { Save(); });
}

void TfrmTavix::dxBarSaveAsClick() {
  RunGuarded([this] { SaveAs(); });
}

bool TfrmTavix::Save() {
  if (!document_ || document_->FilePath().isEmpty()) return SaveAs();
  if (document_->FileChangedOnDisk() &&
      Ask(tr("The file \"%1\" was changed on disk since it was opened or saved here. Save over it?")
              .arg(document_->FilePath()),
          QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Save)
    return false;
  return SaveTo(document_->FilePath());
}

bool TfrmTavix::SaveAs() {
  const std::optional<QString> path =
      ChooseFile({QStringLiteral("dlgSave1"), true, tr("Symbol Files (*.sym)"), QStringLiteral("sym")});
  if (!path) return false;
  return SaveTo(QString::fromStdString(WithDefaultExtension(path->toStdString(), "sym")));
}

bool TfrmTavix::SaveTo(const QString& file) {
  if (!Scripts() || !document_) return false;
  document_->Settle();
  {
    TRepaintOnExit repaint(this, nullptr);
    // The scripts write through a temporary file: a failure leaves the old
    // file as it was and raises with the reason, shown to the user.
    host_->CallScript(ScriptFunction::SaveSymFile, {file.toStdString(), fx_label_->Caption()});
  }
  document_->MarkSaved(file);
  AddRecentFile(file);
  qCDebug(lcDocument) << "saved" << file;
  return true;
}

// ---------------------------------------------------------- recent files

QStringList TfrmTavix::RecentFiles() const {
  const std::unique_ptr<QSettings> settings = OpenAppSettings();
  return TRecentFiles(*settings).Files();
}

void TfrmTavix::AddRecentFile(const QString& path) {
  const std::unique_ptr<QSettings> settings = OpenAppSettings();
  TRecentFiles(*settings).Add(QFileInfo(path).absoluteFilePath());
}

void TfrmTavix::FillRecentMenu() {
  dxBarOpenRecent_->clear();
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    // "&1 love.sym": a digit as each entry's mnemonic; the tip is the path.
    QString name = QFileInfo(files[i]).fileName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* entry = dxBarOpenRecent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
    entry->setToolTip(files[i]);
    entry->setStatusTip(files[i]);
    connect(entry, &QAction::triggered, this, [this, file = files[i]] { OpenRecentFile(file); });
  }
  if (files.isEmpty()) dxBarOpenRecent_->addAction(tr("No recent files"))->setEnabled(false);
}

void TfrmTavix::OpenRecentFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    {
      const std::unique_ptr<QSettings> settings = OpenAppSettings();
      TRecentFiles(*settings).Remove(path);
    }
    Inform(tr("The file \"%1\" no longer exists. It was removed from the recent files.").arg(path));
    return;
  }
  if (!MaybeSave()) return;
  OpenSymbolFile(path);
}

// ------------------------------------------------ command line, hand-over

void TfrmTavix::StartDocument(const QStringList& files) {
  OfferRecovery();
  if (!files.isEmpty()) OpenFiles(files);
}

void TfrmTavix::OpenHandedOver(const QStringList& files) {
  BringToFront();
  // A dialog of this window is open: the files wait until it is closed.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(250, this, [this, files] { OpenHandedOver(files); });
    return;
  }
  if (!files.isEmpty()) OpenFiles(files);
}

void TfrmTavix::OpenFiles(const QStringList& files) {
  if (MaybeSave()) OpenSymbolFile(files.first());
  if (files.size() > 1) {
    QStringList others;
    for (qsizetype i = 1; i < files.size(); ++i) others << QStringLiteral("\"%1\"").arg(files[i]);
    Inform(tr("Velmora opens one symbol file at a time. These files were not opened: %1").arg(others.join(QStringLiteral(", "))));
  }
}

// --------------------------------------------------------- recovery copy

void TfrmTavix::OfferRecovery() {
  if (!document_ || !Scripts()) return;
  for (const TRecoveryCopy::TLeftOver& copy : document_->Recovery().LeftOvers()) {
    const QString name = copy.documentFile.isEmpty() ? tr("Untitled") : QFileInfo(copy.documentFile).fileName();
    const int answer = Ask(tr("Velmora was not closed properly. Restore the unsaved changes to %1 from %2?")
                               .arg(name, QLocale().toString(copy.written, QLocale::ShortFormat)),
                           QMessageBox::Yes | QMessageBox::Discard, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
      TRecoveryCopy::Discard(copy);
      continue;
    }
    bool restored = false;
    try {
      restored = document_->Restore(copy.documentFile, [&] {
        bool loaded = false;
        {
          TScopedFlag once = HoldLabelUpdating(fx_label_);
          loaded = ToBoolean(host_->CallScript(ScriptFunction::LoadSymFile, {copy.copy.toStdString()}));
        }
        RefreshControls();
        LabelReposition();
        return loaded;
      });
    } catch (const std::exception& e) {
      // A damaged copy is no symbol: it is dropped with a note.
      Note(tr("The recovery copy \"%1\" could not be read and was dropped: %2").arg(copy.copy, QString::fromUtf8(e.what())));
    }
    TRecoveryCopy::Discard(copy);
    if (restored) {
      // This run's own copy takes over at once.
      QString error;
      if (!document_->WriteRecoveryNow(&error)) Note(tr("The recovery copy could not be written: %1").arg(error));
      qCDebug(lcDocument) << "restored" << copy.copy;
      return;
    }
  }
}

// ------------------------------------------------------------------- end

void TfrmTavix::EndWithoutAsking() {
  ending_without_asking_ = true;
  // A dialog of this window stays open no longer.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->close()) break;
  }
  close();
}

void TfrmTavix::closeEvent(QCloseEvent* event) {
  if (!ending_without_asking_ && !MaybeSave()) {
    event->ignore();
    return;
  }
  if (document_) document_->EndSession(ending_without_asking_);
  SaveWindowSettings();
  for (THelpWindow* help : findChildren<THelpWindow*>()) help->close();
  event->accept();
  QMainWindow::closeEvent(event);
  emit ended();
}

// ------------------------------------------------------------- settings

void TfrmTavix::RestoreWindowSettings() {
  QString problem;
  const std::unique_ptr<QSettings> settings = OpenAppSettings(&problem);
  if (!problem.isEmpty()) Note(problem);
  const QByteArray geometry = settings->value(QStringLiteral("Window/Geometry")).toByteArray();
  if (!geometry.isEmpty() && !restoreGeometry(geometry)) Note(tr("The saved size and place of the window were not usable."));
  else restored_geometry_ = geometry;
  const QByteArray state = settings->value(QStringLiteral("Window/State")).toByteArray();
  if (!state.isEmpty()) {
    layout_restored_ = restoreState(state);
    if (!layout_restored_) Note(tr("The saved layout of the panels was not usable."));
  }
  bool ok = false;
  const int style = settings->value(QStringLiteral("Style")).toInt(&ok);
  if (ok && style_combo_ && gallery_ && style >= 0 && style < gallery_->Count() &&
      style != style_combo_->currentIndex())
    style_combo_->setCurrentIndex(style);
}

void TfrmTavix::SaveWindowSettings() {
  const std::unique_ptr<QSettings> settings = OpenAppSettings();
  settings->setValue(QStringLiteral("Window/Geometry"), saveGeometry());
  settings->setValue(QStringLiteral("Window/State"), saveState());
  if (gallery_ && gallery_->SelectedIndex() >= 0) settings->setValue(QStringLiteral("Style"), gallery_->SelectedIndex());
}
