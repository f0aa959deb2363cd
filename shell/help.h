#pragma once
// The help page shipped in help/ next to the program.

#include <QString>

// <program folder>/help/index.html
QString HelpPagePath();
// Opens the help page with the desktop's default handler. A missing page or
// no handler shows nothing; the result says whether it was opened.
bool OpenHelpPage();
