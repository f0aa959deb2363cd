#pragma once
// Where the program finds what it ships: the scripts "crypto" and "gui",
// their "Libs" folder, the dictionary database data/velmora.db and the help
// pages help/. Always found from the program file itself, never from the
// current directory: installed (cmake --install, the package) they are in
// <prefix>/share/velmora beside <prefix>/bin; in a build folder they are
// beside the program.

#include <QString>
#include <QStringList>

// The data folder of the program at programPath (empty: this program): the
// program's own folder when it holds "Libs" or a script "crypto" (a build
// folder), otherwise the installed data folder.
QString ProgramDataFolder(const QString& programPath = QString());

// The installed data folder of a program in binFolder: <prefix>/share/velmora
// for <prefix>/bin.
QString InstalledDataFolder(const QString& binFolder);

// What is wrong with the data the program can do without (the dictionary
// database): one text per file, naming it and saying what still works.
// Empty when all is well. The scripts are checked when they are run.
QStringList DataFileProblems(const QString& dataFolder);
