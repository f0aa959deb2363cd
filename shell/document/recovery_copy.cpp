/*
 * Manages recovery copies in a state folder, keyed by process id. Write and Remove touch only this
 * process's pair of files. LeftOvers scans for pairs whose process is no longer running, and
 * Discard deletes such a pair.
 */
#include "recovery_copy.h"


#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

#include "run_folder.h"

namespace {

QString NotePath(const QString& copy) {
  // Swaps the trailing ".sym" for ".source"; this relies on copy ending in ".sym", as every path
  // built or matched here does.
  return copy.left(copy.size() - int(QStringLiteral(".sym").size())) + QStringLiteral(".source");
}

}  // namespace

QString TRecoveryCopy::DefaultFolder() {
  QString base = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is not to be used: the user's home takes its place.
  if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
  return base + QStringLiteral("/Velmora");
}

TRecoveryCopy::TRecoveryCopy(QString folder) : folder_(std::move(folder)) {}

QString TRecoveryCopy::Path() const {
  return folder_ + QStringLiteral("/recovery-%1.sym").arg(QCoreApplication::applicationPid());
}

bool TRecoveryCopy::Exists() const { return QFileInfo::exists(Path()); }

void TRecoveryCopy::Write(const std::function<void(const QString& path)>& writer, const QString& document_file) const {
  if (!QDir().mkpath(folder_))
    throw std::runtime_error(QStringLiteral("Cannot make the folder \"%1\"").arg(folder_).toStdString());
  // Owner-only access is set on every write, also when the folder already existed.
  QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The symbol file is written before the note, so when writer throws, the note is left untouched.
  writer(Path());
  QSaveFile note(NotePath(Path()));
  if (!note.open(QIODevice::WriteOnly) || note.write(document_file.toUtf8()) < 0 || !note.commit())
    throw std::runtime_error(
        QStringLiteral("Cannot write \"%1\": %2").arg(note.fileName(), note.errorString()).toStdString());
}

void TRecoveryCopy::Remove() const {
  QFile::remove(Path());
  QFile::remove(NotePath(Path()));
}

std::vector<TRecoveryCopy::TLeftOver> TRecoveryCopy::LeftOvers() const {
  // The glob also admits names such as recovery-abc.sym; this pattern keeps only names with a
  // decimal process id and captures that id.
  static const QRegularExpression name(QStringLiteral("^recovery-(\\d+)\\.sym$"));
  std::vector<TLeftOver> copies;
  const QDir dir(folder_);
  for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("recovery-*.sym")}, QDir::Files)) {
    const QRegularExpressionMatch match = name.match(file.fileName());
    if (!match.hasMatch() || ProcessRuns(match.captured(1).toLongLong())) continue;
    TLeftOver copy;
    copy.copy = file.absoluteFilePath();
    copy.written = file.lastModified();
    QFile note(NotePath(copy.copy));
    // At most 65536 bytes of the note are read; a missing or unreadable note leaves documentFile
    // empty, which means untitled.
    if (note.open(QIODevice::ReadOnly)) copy.documentFile = QString::fromUtf8(note.read(1 << 16));
    copies.push_back(std::move(copy));
  }
  std::sort(copies.begin(), copies.end(),
            [](const TLeftOver& a, const TLeftOver& b) { return a.written > b.written; });
  return copies;
}

void TRecoveryCopy::Discard(const TLeftOver& copy) {
  QFile::remove(copy.copy);
  QFile::remove(NotePath(copy.copy));
}
