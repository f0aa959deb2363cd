/*
 * Builds a separate, non-modal help window: a text browser under a tool bar with Back, Forward and
 * Contents, plus a Close action on the close shortcut and Escape. ShowHelp keeps its one window in
 * a static guarded pointer, making it on demand and raising it on later calls.
 */
#include "help_window.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "program_files.h"

QString HelpPagePath(const QString& folder) {
  // An empty folder falls back to ProgramDataFolder(); "/opt/v" gives "/opt/v/help/index.html".
  return (folder.isEmpty() ? ProgramDataFolder() : folder) + QStringLiteral("/help/index.html");
}

THelpWindow::THelpWindow(const QString& page, QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(tr("Velmora Help"));
  resize(720, 640);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  // Web addresses go to the desktop's browser when there is one; the help's
  // own pages and pictures stay here.
  browser_->setOpenExternalLinks(true);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("HelpBar"));
  QAction* back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back"));
  back->setShortcut(QKeySequence::Back);
  QAction* forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("&Forward"));
  forward->setShortcut(QKeySequence::Forward);
  QAction* home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("&Contents"));
  QAction* close = new QAction(tr("Close"), this);
  close->setShortcuts({QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape)});
  addAction(close);
  // There is no history yet; from here on, the availability signals below switch both buttons.
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(home, &QAction::triggered, browser_, &QTextBrowser::home);
  connect(close, &QAction::triggered, this, &QWidget::close);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(browser_, 1);

  if (QFileInfo::exists(page)) {
    browser_->setSource(QUrl::fromLocalFile(page));
  } else {
    // Escaping keeps characters such as < or & in the path shown as text, not read as markup.
    browser_->setHtml(tr("<h1>Velmora Help</h1><p>The help pages were not found at <code>%1</code>. "
                         "They are installed with the program.</p>")
                          .arg(page.toHtmlEscaped()));
  }
}

THelpWindow* ShowHelp(QWidget* parent, const QString& page) {
  static QPointer<THelpWindow> window;
  // A request under another parent deletes the existing window, so a fresh one is made below with
  // that parent.
  if (window && window->parentWidget() != parent) delete window;
  if (!window) {
    window = new THelpWindow(page, parent);
    // Closing deletes the window and the QPointer then reads null, so the next call builds it
    // anew.
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}
