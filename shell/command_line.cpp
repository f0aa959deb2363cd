/*
 * Splits argv into symbol files and the program's own options, skipping the toolkit's options so
 * the application object can take them later. The loop stops at the first --help, --version or
 * unknown option. Otherwise each argument without a leading dash, a lone "-", and everything after
 * "--" is kept as a file, in order.
 */
#include "command_line.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace {

// The toolkit's own options (one or two leading dashes), which the
// application object takes out of the command line itself.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowicon", "qwindowtitle", "title", "session", "display", "name", "style", "stylesheet",
    "visual", "ncols"};
constexpr std::string_view kToolkitSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                                 "cmap", "testability"};

// The name of an option without its dashes and without "=value".
std::string_view OptionName(std::string_view argument) {
  // One dash is stripped as well, so "-style" and "--style" give the same name; argument always
  // starts with '-' when this is called.
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return argument.substr(0, argument.find('='));
}

bool Contains(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    // A null argv entry is read as an empty argument, which has no leading dash and so becomes an
    // empty file name.
    const std::string_view argument = argv[i] ? argv[i] : "";
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      line.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      line.action = TCommandLine::Action::Help;
      return line;
    }
    if (argument == "--version") {
      line.action = TCommandLine::Action::Version;
      return line;
    }
    const std::string_view name = OptionName(argument);
    if (Contains(kToolkitSwitches, name)) continue;
    if (Contains(kToolkitOptionsWithValue, name)) {
      // "-style fusion" takes the next argument; "-style=fusion" does not.
      if (argument.find('=') == std::string_view::npos) ++i;
      continue;
    }
    line.action = TCommandLine::Action::Misuse;
    line.error = "unknown option '" + std::string(argument) + "'";
    // Files gathered before the unknown option are dropped, so a Misuse result carries no files.
    line.files.clear();
    return line;
  }
  return line;
}

std::string UsageText() {
  return "Usage: velmora [FILE.sym ...]\n"
         "       velmora --help | --version\n"
         "Renders one Chinese character as artwork.\n"
         "\n"
         "  FILE.sym    open this symbol file; a running Velmora window is handed the\n"
         "              file instead (with several files the first is opened)\n"
         "  --help      show this help and exit\n"
         "  --version   show the version and exit\n";
}

std::string VersionText() { return std::string("velmora ") + VELMORA_VERSION + "\n"; }
