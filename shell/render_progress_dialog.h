#pragma once
// A long rendering on the one user-interface thread: a modal progress
// dialog with Cancel that shows itself once the rendering has taken half a
// second. Between the bands of the rendering pending events run; the
// window's own input is held back (before the dialog shows, input events
// are left waiting; once it shows, it is modal), so the user can only
// cancel.

#include <QString>
#include <memory>

#include "render_progress.h"

class QProgressDialog;
class QWidget;

// How long a rendering runs before its progress dialog shows.
constexpr int kRenderProgressShowAfterMs = 500;

class TRenderProgressDialog {
 public:
  // The dialog (objectName "dlgRenderProgress", hidden until needed) over
  // parent, saying text.
  TRenderProgressDialog(QWidget* parent, const QString& text);
  ~TRenderProgressDialog();
  TRenderProgressDialog(const TRenderProgressDialog&) = delete;
  TRenderProgressDialog& operator=(const TRenderProgressDialog&) = delete;

  // The progress function of the rendering (TLabelPictureOptions): moves
  // the bar, lets pending events run and returns false once Cancel was
  // pressed.
  TRenderProgressFunction Function();
  bool Cancelled() const;
  QProgressDialog* Dialog() const { return dialog_.get(); }

 private:
  std::unique_ptr<QProgressDialog> dialog_;
};
