#pragma once
// The program's own help window: the help pages shipped in help/ next to the
// program, shown in a text browser, so that Help works without a web browser
// or a desktop launcher.

#include <QString>
#include <QWidget>

class QTextBrowser;

// <folder>/help/index.html; folder empty: the program's data folder.
QString HelpPagePath(const QString& folder = QString());

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // A window of its own (not modal), showing page; a missing page shows a
  // short text that says where the help was looked for.
  explicit THelpWindow(const QString& page, QWidget* parent = nullptr);

  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_ = nullptr;
};

// Shows the help window beside parent: made on first use, raised later.
THelpWindow* ShowHelp(QWidget* parent, const QString& page = HelpPagePath());
