#include "app_settings.h"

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
      if (problem) *problem = QStringLiteral("The settings file \"%1\" is damaged; it is ignored.").arg(AppSettingsPath());
      settings->clear();
      break;
    case QSettings::AccessError:
      if (problem) *problem = QStringLiteral("The settings file \"%1\" cannot be read; it is ignored.").arg(AppSettingsPath());
      break;
  }
  return settings;
}
