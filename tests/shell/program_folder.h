#pragma once
// A program folder of a test's own, so that starting a window (which
// rewrites the scrambled scripts) never races with other programs started
// from the build folder: the named scripts copied from the build, the given
// script texts written, the built "Libs" (the scripts' modules), and
// optionally the built data.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <initializer_list>
#include <utility>

struct TProgramFolderContent {
  std::initializer_list<const char*> builtScripts;                  // copied from the build
  std::initializer_list<std::pair<const char*, QByteArray>> scripts;  // file name, text
  bool builtData = false;                                           // link the built data/ in
};

// Fills the folder at path; false when anything could not be made.
inline bool FillProgramFolder(const QString& path, const TProgramFolderContent& content) {
  const QString build = QStringLiteral(VELMORA_BINARY_DIR "/shell/");
  const QDir folder(path);
  bool ok = folder.exists();
  for (const char* script : content.builtScripts)
    ok = ok && QFile::copy(build + QLatin1String(script), folder.filePath(QLatin1String(script)));
  for (const auto& [name, text] : content.scripts) {
    QFile file(folder.filePath(QLatin1String(name)));
    ok = ok && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
  }
  if (content.builtData) ok = ok && QFile::link(build + QStringLiteral("data"), folder.filePath(QStringLiteral("data")));
  return ok && QFile::link(build + QStringLiteral("Libs"), folder.filePath(QStringLiteral("Libs")));
}
