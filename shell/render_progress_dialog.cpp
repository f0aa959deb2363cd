#include "render_progress_dialog.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <cmath>

namespace {

constexpr int kSteps = 1000;

}  // namespace

TRenderProgressDialog::TRenderProgressDialog(QWidget* parent, const QString& text)
    : dialog_(std::make_unique<QProgressDialog>(text, QObject::tr("Cancel"), 0, kSteps, parent)) {
  dialog_->setObjectName(QStringLiteral("dlgRenderProgress"));
  dialog_->setWindowTitle(QObject::tr("Rendering"));
  dialog_->setWindowModality(Qt::ApplicationModal);
  // The dialog's own timer shows it after this long (its bar runs from 0);
  // it stays up to the end rather than closing by itself.
  dialog_->setMinimumDuration(kRenderProgressShowAfterMs);
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setValue(0);
}

TRenderProgressDialog::~TRenderProgressDialog() = default;

bool TRenderProgressDialog::Cancelled() const { return dialog_->wasCanceled(); }

TRenderProgressFunction TRenderProgressDialog::Function() {
  return [this](double done) {
    QProgressDialog& dialog = *dialog_;
    const bool shown = dialog.isVisible();
    dialog.setValue(static_cast<int>(std::lround(done * (kSteps - 1))));
    // A shown dialog is modal: events run and the window's input reaches
    // only it. Before, only what is not user input runs - among it the
    // dialog's timer that shows it.
    QCoreApplication::processEvents(shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !dialog.wasCanceled();
  };
}
