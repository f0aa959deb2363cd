/*
 * Runs the embedded Python interpreter for the host. Start configures an isolated interpreter,
 * points sys.stdout, stderr and stdin at a console object that feeds the window's callbacks, and
 * builds the `spam` module. Scripts and expressions are then compiled and run in __main__'s
 * dictionary through Run, and the host's entry points wrap this in Guarded, which prints a Python
 * error with its traceback and rethrows it as EScriptError. ResolveScriptFunctions must run after
 * the scripts have defined their functions; it caches callable references by the names in
 * kFunctionNames, which CallScript then uses. Shared state lives in g_state and g_started, and
 * Shutdown clears the callbacks, calls GuiFini, drops the references and finalises.
 */
#include "script_host.h"
#include "script_host_p.h"

#include <pybind11/embed.h>
#include <pybind11/functional.h>

#include <QString>

#include <bit>
#include <utility>

#include "bridge_p.h"
#include "console.h"
#include "scrambler.h"

namespace py = pybind11;

namespace {

// Interpreter-wide state reached from the objects inside the interpreter.
struct HostState {
  // Read at call time by the console stream, `foo`, the output sink and ReportHandlerError, so
  // SetCallbacks and Shutdown take effect for all later output and dialogs.
  ScriptHostCallbacks callbacks;
  // Start gives this buffer a sink that forwards each line to AppendConsoleLine.
  ConsoleLineBuffer output;
};
HostState g_state;
// Unlike Py_IsInitialized, this stays true after Shutdown, so Start refuses to run a second
// interpreter.
bool g_started = false;  // an interpreter has run in this process

// Indexed by the ScriptFunction value, so the order must match the enum exactly, with
// kScriptFunctionCount entries.
constexpr const char* kFunctionNames[kScriptFunctionCount] = {
    "GetWords",
    "SaveSymFile",
    "LoadSymFile",
    "ExtractFilename",
    "GetTempFileName",
    "GetFontName",
    "GuiInit",
    "GuiFini",
    "UpdateControl",
    "RefreshControl",
    "GetFontIndex",
    "SaveCurrentEffectAsDefaultEffect",
    "ApplyDefaultEffect",
    "SyncToolBarToSettingsPanel",
    "SyncSettingsPanelToToolBar",
    "GetFontDesc",
    "AdvanceTranslate",
    "GetSymbolInfo",
};

// sys.stdout, sys.stderr and sys.stdin in one.
struct ConsoleStream {
  // Accepts any object through str(). It returns len() of the argument, which for a str is its
  // character count rather than the byte count of the UTF-8 written.
  py::int_ write(const py::object& text) {
    std::string s = py::str(text).cast<std::string>();
    g_state.output.Write(s);
    return py::int_(py::len(text));
  }
  // Nothing is held here to flush; the method exists because Python code calls flush on the
  // standard streams.
  void flush() {}
  // The size argument is ignored. With no QueryInput callback, or when the dialog gives nothing,
  // the empty string is returned, which Python reads as end of input; otherwise a "\n" is appended
  // so input() strips it as it would from a terminal.
  std::string readline(py::object /*size*/) {
    if (!g_state.callbacks.QueryInput) return {};
    std::optional<std::string> line = g_state.callbacks.QueryInput("Enter text", "Query for Python");
    return line ? *line + "\n" : std::string();
  }
};

// The value holder first bound to __main__.FontManager.
struct ValueHolder {
  py::object Value = py::none();
};

std::string ToUtf8(PyObject* str) {
  // surrogateescape first turns the lone surrogates made by FromUtf8 back into the original bytes;
  // if encoding still fails, "replace" substitutes the characters it cannot encode.
  py::object bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(str, "utf-8", "surrogateescape"));
  if (!bytes) {
    PyErr_Clear();
    bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(str, "utf-8", "replace"));
    if (!bytes) throw py::error_already_set();
  }
  // Copied out while `bytes` still holds the buffer.
  return std::string(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

std::string StrOf(const py::handle& obj) {
  py::object s = py::reinterpret_steal<py::object>(PyObject_Str(obj.ptr()));
  if (!s) throw py::error_already_set();
  return ToUtf8(s.ptr());
}

py::object FromUtf8(const std::string& s) {
  // Invalid UTF-8 bytes become lone surrogates instead of raising, and ToUtf8 restores them.
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogateescape");
  if (!o) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

py::object FromUtf16(const std::u16string& s) {
  // -1 tells the decoder the data is little-endian and 1 big-endian, matching the native char16_t
  // layout. The length is in bytes, and surrogatepass lets unpaired surrogates through.
  int order = std::endian::native == std::endian::little ? -1 : 1;
  PyObject* o = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(s.data()),
                                      static_cast<Py_ssize_t>(s.size() * 2), "surrogatepass", &order);
  if (!o) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

ScriptValue Convert(const py::handle& o) {
  PyObject* p = o.ptr();
  // None becomes the integer 0 here, whereas ConvertArgument leaves a None argument empty.
  if (p == Py_None) return ScriptValue{std::int64_t{0}};
  // Checked before PyLong_Check because a Python bool is also an int.
  if (PyBool_Check(p)) return ScriptValue{p == Py_True};
  if (PyLong_Check(p)) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(p, &overflow);
    // An int outside 64 bits falls back to a double, e.g. 2**70 becomes about 1.18e21; one too
    // large even for a double raises OverflowError, which propagates.
    if (!overflow) return ScriptValue{static_cast<std::int64_t>(v)};
    double d = PyLong_AsDouble(p);
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return ScriptValue{d};
  }
  if (PyFloat_Check(p)) return ScriptValue{PyFloat_AS_DOUBLE(p)};
  if (PyUnicode_Check(p)) return ScriptValue{ToUtf8(p)};
  if (PyBytes_Check(p)) return ScriptValue{std::string(PyBytes_AS_STRING(p), static_cast<std::size_t>(PyBytes_GET_SIZE(p)))};
  if (PyList_Check(p) || PyTuple_Check(p)) {
    ScriptValue::Array items;
    for (py::handle item : py::reinterpret_borrow<py::sequence>(o)) items.push_back(Convert(item));
    return ScriptValue{std::move(items)};
  }
  // dicts, sets and any other object give an empty value.
  return {};
}

ScriptArgument ConvertArgument(const py::handle& o) {
  using Kind = ScriptArgument::Kind;
  PyObject* p = o.ptr();
  ScriptArgument a;
  a.typeName = Py_TYPE(p)->tp_name;
  // Returns before Convert, so kind stays None and value stays empty.
  if (p == Py_None) return a;
  // The same order as Convert, with bool before int.
  a.kind = PyBool_Check(p)                         ? Kind::Boolean
           : PyLong_Check(p)                       ? Kind::Integer
           : PyFloat_Check(p)                      ? Kind::Real
           : PyUnicode_Check(p)                    ? Kind::Text
           : PyBytes_Check(p)                      ? Kind::Bytes
           : PyList_Check(p) || PyTuple_Check(p)   ? Kind::Sequence
                                                   : Kind::Other;
  a.value = Convert(o);
  return a;
}

// A host function's result as a Python object.
py::object FromValue(const ScriptValue& v) {
  struct Visitor {
    py::object operator()(std::monostate) const { return py::none(); }
    py::object operator()(bool b) const { return py::bool_(b); }
    py::object operator()(std::int64_t i) const { return py::int_(i); }
    py::object operator()(double d) const { return py::float_(d); }
    py::object operator()(const std::string& s) const { return FromUtf8(s); }
    py::object operator()(const ScriptValue::Array& items) const {
      py::list list;
      // Recurses through *this, so nested arrays become nested lists.
      for (const ScriptValue& item : items) list.append(std::visit(*this, item.value));
      return list;
    }
  };
  return std::visit(Visitor{}, v.value);
}

// Prints a Python error with its traceback to sys.stderr and gives its text.
std::string PrintError(py::error_already_set& e) {
  std::string text;
  // str() of the value can itself raise; the text then falls back to "Exception".
  try {
    text = FormatScriptError(e.value());
  } catch (py::error_already_set&) {
    text = "Exception";
  }
  // Printing, not PyErr_Print: a SystemExit must not end the program.
  PyErr_Display(e.type().ptr(), e.value().ptr(), e.trace().ptr());
  // Any error raised while displaying is discarded so it cannot surface at the next, unrelated
  // call.
  if (PyErr_Occurred()) PyErr_Clear();
  return text;
}

// Prints a Python error and turns it into the host's error.
[[noreturn]] void Raise(py::error_already_set& e) { throw EScriptError(PrintError(e)); }

// Runs `body`, turning Python errors into EScriptError.
template <typename F>
auto Guarded(F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (py::error_already_set& e) {
    // Raise never returns, so no value is needed after the catch.
    Raise(e);
  }
}

// PyImport_AddModule returns a borrowed reference, so the dict is borrowed as well.
py::dict MainDict() { return py::reinterpret_borrow<py::dict>(PyModule_GetDict(PyImport_AddModule("__main__"))); }

py::object Run(const std::string& text, const std::string& filename, int start) {
  // The text is zero-terminated: the interpreter sees it up to its first
  // zero byte (the end of an unscrambled script).
  py::object code = py::reinterpret_steal<py::object>(
      Py_CompileStringExFlags(text.c_str(), filename.c_str(), start, nullptr, -1));
  if (!code) throw py::error_already_set();
  py::dict d = MainDict();
  py::object result = py::reinterpret_steal<py::object>(PyEval_EvalCode(code.ptr(), d.ptr(), d.ptr()));
  if (!result) throw py::error_already_set();
  return result;
}

// PyImport_AddModule creates "spam" in sys.modules on first use and later returns that same
// module, so scripts can import it.
py::module_ Spam() { return py::reinterpret_borrow<py::module_>(PyImport_AddModule("spam")); }

}  // namespace

struct ScriptHost::Functions {
  // An empty object means the name was missing or not callable at the last resolve.
  std::array<py::object, kScriptFunctionCount> references;
};

const char* ScriptFunctionName(ScriptFunction f) { return kFunctionNames[static_cast<std::size_t>(f)]; }

std::string FormatScriptError(const py::handle& value) {
  std::string cls = py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
  if (PyObject_IsInstance(value.ptr(), PyExc_SyntaxError) == 1) {
    auto text = [](const py::object& o) { return o.is_none() ? std::string() : StrOf(o); };
    auto number = [](const py::object& o) -> long long {
      return PyLong_Check(o.ptr()) ? o.cast<long long>() : 0;
    };
    std::string line = text(value.attr("text"));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return cls + ": " + text(value.attr("msg")) + " (line " + std::to_string(number(value.attr("lineno"))) +
           ", offset " + std::to_string(number(value.attr("offset"))) + "): '" + line + "'";
  }
  std::string s = StrOf(value);
  // An exception with an empty str(), such as KeyError(), gives just "KeyError".
  return s.empty() ? cls : cls + ": " + s;
}

void ReportHandlerError(py::error_already_set& error) {
  const std::string text = PrintError(error);
  // The text is still printed when ShowError is unset.
  if (g_state.callbacks.ShowError) g_state.callbacks.ShowError(text);
}

ScriptHost::ScriptHost() : functions_(std::make_unique<Functions>()) {}

ScriptHost::~ScriptHost() {
  if (running_) Shutdown();
}

void ScriptHost::Start(const ScriptHostSettings& settings, ScriptHostCallbacks callbacks) {
  // Py_IsInitialized catches an interpreter started elsewhere in the process, and g_started
  // catches one this code started and finalised.
  if (g_started || Py_IsInitialized()) throw EScriptError("The interpreter can be started only once per process");
  namespace fs = std::filesystem;
  // For example, a programPath of "/opt/app/bin/tool" gives "/opt/app/bin". A bare "tool" has an
  // empty parent, hence the "." fallback, and the result is made absolute so later changes of the
  // working directory do not move it.
  dataFolder_ = settings.dataFolder.empty() ? fs::path(settings.programPath).parent_path() : settings.dataFolder;
  if (dataFolder_.empty()) dataFolder_ = ".";
  dataFolder_ = fs::absolute(dataFolder_);

  PyConfig config;
  // The flags below also switch off site, the user site directory, environment variables, argv
  // parsing and signal handlers, and safe_path keeps the script's folder off sys.path.
  PyConfig_InitIsolatedConfig(&config);
  config.site_import = 0;
  config.user_site_directory = 0;
  config.use_environment = 0;
  config.safe_path = 1;
  config.parse_argv = 0;
  config.install_signal_handlers = 0;
  // The program's folders may be read-only and are never written: modules
  // are compiled in memory, no __pycache__ is made beside them.
  config.write_bytecode = 0;
  auto check = [&](PyStatus status) {
    if (PyStatus_Exception(status)) {
      // Releases the strings already set on the config before throwing.
      PyConfig_Clear(&config);
      throw EScriptError(std::string("Python could not be properly initialized: ") +
                         (status.err_msg ? status.err_msg : "unknown error"));
    }
  };
  std::wstring program = QString::fromStdString(settings.programPath).toStdWString();
  check(PyConfig_SetString(&config, &config.program_name, program.c_str()));
  check(PyConfig_SetString(&config, &config.executable, program.c_str()));
  // Set before initialising, so even a failed attempt blocks a second Start.
  g_started = true;
  try {
    // sys.argv is set below, from UTF-8 rather than the C locale's coding.
    py::initialize_interpreter(&config, 0, nullptr, false);
  } catch (const std::exception& e) {
    throw EScriptError(std::string("Python could not be properly initialized: ") + e.what());
  }
  running_ = true;
  // Stored only after the interpreter is up; a failed start leaves the previous callbacks in
  // place.
  g_state.callbacks = std::move(callbacks);
  g_state.output.SetSink([](const std::string& line) {
    if (g_state.callbacks.AppendConsoleLine) g_state.callbacks.AppendConsoleLine(line);
  });

  Guarded([&] {
    py::module_ sys = py::module_::import("sys");
    py::list argv;
    for (const std::string& a : settings.arguments) argv.append(FromUtf8(a));
    // Python code expects argv[0] to exist.
    if (settings.arguments.empty()) argv.append(FromUtf8(settings.programPath));
    sys.attr("argv") = argv;
    // Appended, so the standard library still comes first in sys.path.
    sys.attr("path").attr("append")(FromUtf8((dataFolder_ / "Libs").string()));

    py::module_ spam = Spam();
    py::options options;
    options.disable_function_signatures();
    py::class_<ConsoleStream>(spam, "ConsoleStream")
        .def("write", &ConsoleStream::write)
        .def("flush", &ConsoleStream::flush)
        .def("readline", &ConsoleStream::readline, py::arg("size") = -1)
        .def("read", &ConsoleStream::readline, py::arg("size") = -1)
        .def("isatty", [](ConsoleStream&) { return false; })
        .def_property_readonly("encoding", [](ConsoleStream&) { return "utf-8"; });
    // A single instance serves all three streams, so output and errors share one buffer.
    py::object stream = py::cast(ConsoleStream{});
    sys.attr("stdout") = stream;
    sys.attr("stderr") = stream;
    sys.attr("stdin") = stream;

    spam.def(
        "foo",
        [](py::args args) {
          // str() of the whole argument tuple, e.g. foo("a", 1) shows "('a', 1)".
          std::string text = StrOf(args);
          if (g_state.callbacks.ShowMessage) g_state.callbacks.ShowMessage(text);
        },
        "foo");
    // Registering the class lets scripts create more holders; FontManager starts out as one with
    // Value None.
    py::class_<ValueHolder>(spam, "ValueHolder").def(py::init<>()).def_readwrite("Value", &ValueHolder::Value);
    RegisterBridge(spam);
    MainDict()["FontManager"] = py::cast(ValueHolder{});
  });
}

void ScriptHost::SetCallbacks(ScriptHostCallbacks callbacks) { g_state.callbacks = std::move(callbacks); }

void ScriptHost::SetMainForm(QObject* form) {
  Guarded([&] { Spam().attr("MainForm") = WrapObject(form); });
}

void ScriptHost::AddModuleFunction(const std::string& name, const std::string& doc, ModuleFunction fn) {
  Guarded([&] {
    py::options options;
    options.disable_function_signatures();
    Spam().def(
        name.c_str(),
        [fn = std::move(fn)](py::args args) {
          ScriptArgs converted;
          converted.reserve(args.size());
          // Each argument is converted into a ScriptArgument; fn's result becomes a Python object
          // through FromValue.
          for (py::handle a : args) converted.push_back(ConvertArgument(a));
          return FromValue(fn(converted));
        },
        doc.c_str());
  });
}

bool ScriptHost::ParseFourStrings(const ScriptArgs& args, std::array<std::u16string, 4>& out) {
  // All four kinds are checked before anything is written, so `out` is untouched when false is
  // returned; bytes arguments do not count as text.
  if (args.size() != 4) return false;
  for (const ScriptArgument& a : args)
    if (a.kind != ScriptArgument::Kind::Text) return false;
  for (std::size_t i = 0; i < 4; ++i) out[i] = Utf8ToUtf16(ToString8(args[i].value));
  return true;
}

std::string ScriptHost::LoadScript(const std::string& name) {
  // The unscrambled text ends in a zero byte, where Run's c_str() stops the compiler.
  std::string text = LoadScriptFile(dataFolder_, name);
  Execute(text, "<" + name + ">");
  return text;
}

void ScriptHost::Execute(const std::string& text, const std::string& filename) {
  Guarded([&] { Run(text, filename, Py_file_input); });
}

std::string ScriptHost::Evaluate(const std::string& expression, const std::string& filename) {
  return Guarded([&] { return StrOf(Run(expression, filename, Py_eval_input)); });
}

ScriptValue ScriptHost::EvaluateValue(const std::string& expression, const std::string& filename) {
  return Guarded([&] { return Convert(Run(expression, filename, Py_eval_input)); });
}

void ScriptHost::EvaluateList(const std::string& expression, std::vector<std::string>& out) {
  // An evaluation error is thrown before ListToStrings runs, so `out` keeps its contents.
  ListToStrings(EvaluateObject(expression), out);
}

py::object EvaluateObject(const std::string& expression, const std::string& filename) {
  return Guarded([&] { return Run(expression, filename, Py_eval_input); });
}

void ListToStrings(const py::handle& list, std::vector<std::string>& out) {
  // The check comes before the clear, which keeps `out` intact for a non-list; a tuple counts as a
  // non-list.
  if (!list || !PyList_Check(list.ptr())) throw EScriptError("the python object is not a list");
  out.clear();
  Guarded([&] {
    for (py::handle item : py::reinterpret_borrow<py::list>(list)) out.push_back(StrOf(item));
  });
}

void ScriptHost::ResolveScriptFunctions() {
  Guarded([&] {
    py::dict d = MainDict();
    for (std::size_t i = 0; i < kScriptFunctionCount; ++i) {
      py::object& reference = functions_->references[i];
      // Each reference is reset first, so a function removed since the last resolve becomes empty
      // instead of keeping its previous object.
      reference = py::object();
      PyObject* f = PyDict_GetItemString(d.ptr(), kFunctionNames[i]);
      // PyDict_GetItemString gives a borrowed reference, so borrowing here takes a reference of
      // our own.
      if (f && PyCallable_Check(f)) reference = py::reinterpret_borrow<py::object>(f);
    }
  });
}

bool ScriptHost::HasScriptFunction(ScriptFunction f) const {
  return static_cast<bool>(functions_->references[static_cast<std::size_t>(f)]);
}

ScriptValue ScriptHost::CallScript(ScriptFunction f, const std::vector<ScriptArg>& args) {
  // A copy: the call may re-enter the host and resolve again.
  py::object fn = functions_->references[static_cast<std::size_t>(f)];
  return CallObject(fn, args);
}

ScriptValue CallObject(const py::handle& fn, const std::vector<ScriptArg>& args) {
  // A missing function gives -1 without entering Python.
  if (!fn) return ScriptValue{std::int64_t{-1}};
  return Guarded([&] {
    py::tuple tuple(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      py::object a = std::visit(
          [](const auto& v) -> py::object {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) return py::int_(v);
            else if constexpr (std::is_same_v<T, std::string>) return FromUtf8(v);
            else return FromUtf16(v);
          },
          args[i]);
      // PyTuple_SET_ITEM steals the reference, so release() hands ownership to the tuple; it is
      // used only on this freshly made tuple.
      PyTuple_SET_ITEM(tuple.ptr(), static_cast<Py_ssize_t>(i), a.release().ptr());
    }
    py::object result = py::reinterpret_steal<py::object>(PyObject_Call(fn.ptr(), tuple.ptr(), nullptr));
    if (!result) throw py::error_already_set();
    return Convert(result);
  });
}

std::string ScriptHost::GetTempFileName(const std::string& extension) {
  // When GetTempFileName is not defined, the -1 result comes back as the text "-1".
  return ToString8(CallScript(ScriptFunction::GetTempFileName, {extension}));
}

void ScriptHost::SaveCurrentEffectAsDefault() { CallScript(ScriptFunction::SaveCurrentEffectAsDefaultEffect); }

void ScriptHost::ApplyDefaultEffect() { CallScript(ScriptFunction::ApplyDefaultEffect); }

std::u16string ScriptHost::AdvanceTranslate(const std::u16string& word) {
  return ToString16(CallScript(ScriptFunction::AdvanceTranslate, {word}));
}

std::optional<std::string> ScriptHost::Shutdown() {
  if (!running_) return std::nullopt;
  // The window and its memo are gone: late output is dropped.
  g_state.callbacks = {};
  std::optional<std::string> error;
  try {
    // Any traceback printed here goes to a console whose callbacks were just cleared, so only the
    // returned text survives.
    CallScript(ScriptFunction::GuiFini);
  } catch (const std::exception& e) {
    error = e.what();
  }
  // References are released while the interpreter still exists, since decrementing them after
  // finalisation would touch freed objects.
  for (py::object& f : functions_->references) f = py::object();
  py::finalize_interpreter();
  // g_started stays true, so this host cannot be started again in the same process.
  running_ = false;
  return error;
}
