/*
 * Finds the help page in the executable's folder and opens it with the desktop's default handler,
 * only when the file exists.
 */
#include "help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString HelpPagePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html"); }

bool OpenHelpPage() {
  const QString path = HelpPagePath();
  if (!QFileInfo::exists(path)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
