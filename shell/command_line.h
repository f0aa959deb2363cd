#pragma once
// The program's command line: symbol files to open, --help, --version.
// Read before the application object exists, so that --help and --version
// work without a display; the options of the toolkit itself (-platform,
// -style, ...) are left for it.

#include <string>
#include <vector>

struct TCommandLine {
  enum class Action {
    Run,      // start (or hand the files to the running window)
    Help,     // print UsageText() and exit 0
    Version,  // print VersionText() and exit 0
    Misuse,   // print Error and UsageText() to stderr and exit 2
  };
  Action action = Action::Run;
  // The symbol files named, in order, as given.
  std::vector<std::string> files;
  // Misuse: what is wrong ("unknown option '--frob'").
  std::string error;
};

// Reads argv[1..argc-1]. "--" ends the options; every later argument is a
// file, also one beginning with "-".
TCommandLine ParseCommandLine(int argc, const char* const* argv);

// "Usage: velmora [FILE.sym ...]" and the options, one per line.
std::string UsageText();
// "velmora 0.1\n".
std::string VersionText();

// The program's exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitMisuse = 2;
