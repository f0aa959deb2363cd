#pragma once
// The embedded interpreter: one per process, started once and finalised
// once. Scripts and every expression or statement of the host run in
// __main__; the extension module `spam` carries `foo`, `MainForm` and the
// functions the window adds.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script_error.h"
#include "script_value.h"

class QObject;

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
  // The error text of a script function set as a control's event that
  // raised (its traceback went to the console); the program goes on.
  std::function<void(const std::string& text)> ShowError;
};

// One argument of a call from a script into a host function: its kind, its
// value converted as a call's result is (a str gives UTF-8 text, bytes their
// 8-bit text, a list or tuple an array; None and other objects an empty
// value) and the name of its Python type, for messages.
struct ScriptArgument {
  enum class Kind { None, Boolean, Integer, Real, Text, Bytes, Sequence, Other };
  Kind kind = Kind::None;
  ScriptValue value;
  std::string typeName;
};
using ScriptArgs = std::vector<ScriptArgument>;

class ScriptHost {
 public:
  ScriptHost();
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
  // Adds a function to `spam` with its documentation text. It gets the
  // converted arguments; what it returns goes back as None (empty), bool,
  // int, float, str (UTF-8 text) or list. An EScriptTypeError or
  // EScriptValueError it raises reaches the script as TypeError or
  // ValueError, other errors as RuntimeError, each with the same text.
  using ModuleFunction = std::function<ScriptValue(const ScriptArgs& args)>;
  void AddModuleFunction(const std::string& name, const std::string& doc, ModuleFunction fn);
  // True when args are exactly four texts (Python str); they are stored in out.
  static bool ParseFourStrings(const ScriptArgs& args, std::array<std::u16string, 4>& out);

  // Unscrambles script `name` from the data folder and executes it (file
  // name "<name>" in tracebacks). Returns the text it ran.
  std::string LoadScript(const std::string& name);

  // Statement(s), expression -> str of the result, expression -> its value
  // converted as a call's result is (CallScript). The text ends at its first
  // zero byte. A Python error is printed with its traceback to sys.stderr
  // and raised as EScriptError.
  void Execute(const std::string& text, const std::string& filename = "<string>");
  std::string Evaluate(const std::string& expression, const std::string& filename = "<string>");
  ScriptValue EvaluateValue(const std::string& expression, const std::string& filename = "<string>");
  // Evaluates an expression that gives a list and puts str() of every
  // element into `out` (cleared first); EScriptError "the python object is
  // not a list" for anything but a list, `out` then left as it was.
  void EvaluateList(const std::string& expression, std::vector<std::string>& out);

  void ResolveScriptFunctions();
  bool HasScriptFunction(ScriptFunction f) const;
  // Calls a resolved function (an empty one gives the integer -1 without a
  // call) and converts its result.
  ScriptValue CallScript(ScriptFunction f, const std::vector<ScriptArg>& args = {});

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
  // The references of the resolved functions (interpreter objects).
  struct Functions;
  std::unique_ptr<Functions> functions_;
};
