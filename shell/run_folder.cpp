/*
 * Gives each run its own temporary folder, named with the process id. Before making it, the
 * constructor removes earlier run folders whose process no longer runs, judged by ProcessRuns
 * through a signal-0 kill and /proc.
 */
#include "run_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>

namespace {

const QString kPrefix = QStringLiteral("velmora-run-");

}  // namespace

bool ProcessRuns(qint64 pid) {
  if (pid <= 0) return false;
  // Signal 0 only tests whether the process exists. EPERM means it exists but belongs to another
  // user, so it counts as running.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  // Without /proc, the result of kill is the answer.
  if (!stat.open(QIODevice::ReadOnly)) return true;
  // "pid (name) state ...": the state follows the name's last parenthesis.
  const QByteArray line = stat.read(4096);
  const qsizetype close = line.lastIndexOf(')');
  // The state is read after the last ')' because a name may itself contain ')'. Example: "12 (a)
  // b) Z" gives state 'Z'.
  if (close < 0 || close + 2 >= line.size()) return true;
  const char state = line.at(close + 2);
  return state != 'Z' && state != 'X';
}

TRunFolder::TRunFolder(const QString& parent) {
  const QString base = parent.isEmpty() ? QDir::tempPath() : parent;
  RemoveLeftOvers(base);
  folder_ = std::make_unique<QTemporaryDir>(
      QStringLiteral("%1/%2%3-XXXXXX").arg(base, kPrefix).arg(QCoreApplication::applicationPid()));
  // QTemporaryDir makes the folder with mode 0700.
  if (folder_->isValid()) path_ = folder_->path();
}

TRunFolder::~TRunFolder() = default;

int TRunFolder::RemoveLeftOvers(const QString& parent) {
  static const QRegularExpression name(QStringLiteral("^velmora-run-(\\d+)-[A-Za-z0-9]{6}$"));
  QDir dir(parent);
  int removed = 0;
  const QStringList entries = dir.entryList({kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& entry : entries) {
    const QRegularExpressionMatch match = name.match(entry);
    // Names that do not match the pattern, and the folders of live runs, are left alone.
    if (!match.hasMatch() || ProcessRuns(match.captured(1).toLongLong())) continue;
    // Only a real folder of this user (never one a link leads to).
    struct stat info {};
    if (::lstat(QFile::encodeName(dir.filePath(entry)).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
      continue;
    if (QDir(dir.filePath(entry)).removeRecursively()) ++removed;
  }
  return removed;
}
