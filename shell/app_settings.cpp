/*
 * Locates, opens and checks the INI settings file under the generic config location.
 * OpenAppSettings reports a damaged or unreadable file through problem and still returns a usable
 * settings object. AppSettingsWritable makes the folder when it is missing and tests both the
 * folder and the file for write access.
 */
#include "app_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString AppSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Velmora/Velmora.conf");
}

std::unique_ptr<QSettings> OpenAppSettings(QString* problem) {
  auto settings = std::make_unique<QSettings>(AppSettingsPath(), QSettings::IniFormat);
  switch (settings->status()) {
    case QSettings::NoError:
      break;
    case QSettings::FormatError:
      // A damaged file is cleared, so none of its partly read keys are used and the settings start
      // empty.
      if (problem) *problem = QStringLiteral("The settings file \"%1\" is damaged; it is ignored.").arg(AppSettingsPath());
      settings->clear();
      break;
    case QSettings::AccessError:
      if (problem) *problem = QStringLiteral("The settings file \"%1\" cannot be read; it is ignored.").arg(AppSettingsPath());
      break;
  }
  return settings;
}

bool AppSettingsWritable(QString* problem) {
  const QFileInfo file(AppSettingsPath());
  const QString folder = file.absolutePath();
  // access() sees read-only mounts too, which even root cannot write.
  const bool writable = QDir().mkpath(folder) && QFileInfo(folder).isWritable() && (!file.exists() || file.isWritable());
  if (!writable && problem)
    *problem = QCoreApplication::translate("AppSettings",
                                           "The settings folder \"%1\" cannot be written: Velmora works as usual, but "
                                           "the window's layout, the style, the recent files and the default effect "
                                           "are not kept after this run.")
                   .arg(folder);
  return writable;
}
