#include "program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An SQLite database file starts with this text and its zero byte.
constexpr char kSqliteHeader[] = "SQLite format 3";
constexpr qint64 kSqliteHeaderSize = sizeof kSqliteHeader;
// The smallest page an SQLite database has; a shorter file is cut off.
constexpr qint64 kSqliteMinimumSize = 512;

}  // namespace

QString InstalledDataFolder(const QString& binFolder) {
  // The path from the installed bin folder to the data folder, as the
  // install rules lay them out (GNUInstallDirs); relative, so the installed
  // tree may be moved as a whole.
  return QDir::cleanPath(binFolder + QLatin1Char('/') + QStringLiteral(VELMORA_DATA_FROM_BIN));
}

QString ProgramDataFolder(const QString& programPath) {
  const QString program = programPath.isEmpty() ? QCoreApplication::applicationFilePath() : programPath;
  const QDir folder = QFileInfo(program).absoluteDir();
  for (const char* beside : {"Libs", "crypto.co", "crypto.py"})
    if (folder.exists(QLatin1String(beside))) return folder.absolutePath();
  return InstalledDataFolder(folder.absolutePath());
}

QStringList DataFileProblems(const QString& dataFolder) {
  QStringList problems;
  const QString database = QDir(dataFolder).filePath(QStringLiteral("data/velmora.db"));
  const QString without = QCoreApplication::translate(
      "ProgramFiles", "The symbol library, the translation and the pronunciations stay empty until it is reinstalled.");
  QFile file(database);
  if (!file.exists()) {
    problems << QCoreApplication::translate("ProgramFiles", "The dictionary database \"%1\" is missing. %2")
                    .arg(database, without);
  } else if (!file.open(QIODevice::ReadOnly)) {
    problems << QCoreApplication::translate("ProgramFiles", "The dictionary database \"%1\" cannot be read: %2. %3")
                    .arg(database, file.errorString(), without);
  } else if (file.size() < kSqliteMinimumSize ||
             file.read(kSqliteHeaderSize) != QByteArray(kSqliteHeader, kSqliteHeaderSize)) {
    problems << QCoreApplication::translate("ProgramFiles", "The dictionary database \"%1\" is damaged. %2")
                    .arg(database, without);
  }
  return problems;
}
