#pragma once
// The embedded interpreter: one per process, started once and finalised
// once. Scripts and every expression or statement of the host run in
// __main__; the extension module `spam` carries `foo`, `MainForm` and the
// functions the window adds.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "python.h"
#include "script_error.h"
#include "script_value.h"

class QObject;
class TPersistent;

// The script functions the host calls, resolved by name after the scripts
// have run, in this order.
enum class ScriptFunction {
  GetWords,
  SaveSymFile,
  LoadSymFile,
  ExtractFilename,
  GetTempFileName,
  GetFontName,
  GuiInit,
  GuiFini,
  UpdateControl,
  RefreshControl,
  GetFontIndex,
  SaveCurrentEffectAsDefaultEffect,
  ApplyDefaultEffect,
  SyncToolBarToSettingsPanel,
  SyncSettingsPanelToToolBar,
  GetFontDesc,
  AdvanceTranslate,
  GetSymbolInfo,
};
inline constexpr std::size_t kScriptFunctionCount = 18;
const char* ScriptFunctionName(ScriptFunction f);

struct ScriptHostSettings {
  std::string programPath;             // sys.executable; the program folder is its folder
  std::vector<std::string> arguments;  // sys.argv; empty: just programPath
  std::filesystem::path dataFolder;    // scripts and "Libs"; empty: the program folder
};

// The window's side of the console and the dialogs. Any may be empty.
struct ScriptHostCallbacks {
  std::function<void(const std::string& line)> AppendConsoleLine;
  std::function<std::optional<std::string>(const std::string& prompt, const std::string& title)> QueryInput;
  std::function<void(const std::string& text)> ShowMessage;
};

// Hidden like pybind11's own types, which it holds.
class __attribute__((visibility("hidden"))) ScriptHost {
 public:
  ScriptHost() = default;
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;
  ~ScriptHost();  // shuts down if still running

  // Starts the interpreter: flags, sys.path + "<data folder>/Libs",
  // sys.argv, the console object as sys.stdout/stderr/stdin, `spam` with
  // `foo`, __main__.FontManager = a value holder. EScriptError on failure,
  // also when an interpreter has ever run in this process.
  void Start(const ScriptHostSettings& settings, ScriptHostCallbacks callbacks);
  bool IsRunning() const { return running_; }
  void SetCallbacks(ScriptHostCallbacks callbacks);
  const std::filesystem::path& DataFolder() const { return dataFolder_; }

  // spam.MainForm := the form, wrapped without ownership.
  void SetMainForm(QObject* form);
  // Adds a function to `spam`; it gets the raw argument tuple.
  using ModuleFunction = std::function<pybind11::object(pybind11::args)>;
  void AddModuleFunction(const std::string& name, const std::string& doc, ModuleFunction fn);
  // True when args are exactly four str objects; they are stored in out.
  static bool ParseFourStrings(const pybind11::args& args, std::array<std::u16string, 4>& out);

  // Unscrambles script `name` from the data folder and executes it (file
  // name "<name>" in tracebacks). Returns the text it ran.
  std::string LoadScript(const std::string& name);

  // Statement(s), expression -> str of the result, expression -> object.
  // The text ends at its first zero byte. A Python error is printed with its
  // traceback to sys.stderr and raised as EScriptError.
  void Execute(const std::string& text, const std::string& filename = "<string>");
  std::string Evaluate(const std::string& expression, const std::string& filename = "<string>");
  pybind11::object EvaluateObject(const std::string& expression, const std::string& filename = "<string>");
  // Clears `out` and appends str() of every element; EScriptError
  // "the python object is not a list" for anything but a list.
  static void ListToStrings(const pybind11::handle& list, std::vector<std::string>& out);

  void ResolveScriptFunctions();
  bool HasScriptFunction(ScriptFunction f) const;
  // Calls a resolved function (an empty one gives the integer -1 without a
  // call) and converts its result.
  ScriptValue CallScript(ScriptFunction f, const std::vector<ScriptArg>& args = {});
  static ScriptValue CallObject(const pybind11::handle& fn, const std::vector<ScriptArg>& args);

  std::string GetTempFileName(const std::string& extension);
  void SaveCurrentEffectAsDefault();
  void ApplyDefaultEffect();
  std::u16string AdvanceTranslate(const std::u16string& word);

  // Drops the console and dialog callbacks (the window is gone), calls
  // GuiFini, releases the function references and finalises the
  // interpreter. Returns GuiFini's error text, if it failed.
  std::optional<std::string> Shutdown();

 private:
  bool running_ = false;
  std::filesystem::path dataFolder_;
  std::array<pybind11::object, kScriptFunctionCount> functions_;
};

// The text an exception becomes in the host: "<class>: <value>", just the
// class when str(value) is empty; a syntax error gives
// "<class>: <msg> (line <n>, offset <n>): '<text line>'".
std::string FormatScriptError(const pybind11::handle& value);
