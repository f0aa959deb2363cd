#pragma once
// The user's settings kept between runs (window size and place, the panels'
// layout, the last style, the recent files, the default effect), in
// $XDG_CONFIG_HOME/Velmora/Velmora.conf.

#include <QSettings>
#include <QString>
#include <memory>

// The settings file.
QString AppSettingsPath();
// The settings, read from the file. A file that cannot be read is ignored
// (the settings start empty and are written anew); problem then says why.
std::unique_ptr<QSettings> OpenAppSettings(QString* problem = nullptr);
// Whether the settings can be kept: the settings folder exists (it is made
// when missing) and it and the file can be written. When not, problem says
// so, naming the folder; the program then works with settings that last
// for the run only.
bool AppSettingsWritable(QString* problem = nullptr);
