// The embedded interpreter as the window sees it: start-up settings, the
// console object, `spam`, script calls and their results, errors.

#include <gtest/gtest.h>

#include "host_environment.h"
#include "scrambler.h"
#include "script_host_p.h"

namespace py = pybind11;

namespace {

// The host and its record are shared by every test, so interpreter globals persist from test to
// test; only the record is reset before each.
class ScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override { HostEnvironment::Record().Reset(); }
  ScriptHost& host = HostEnvironment::Host();
  HostRecord& record = HostEnvironment::Record();

  // Returns the text of an EScriptError thrown by f, or "(no error)"; other exceptions reach the
  // test.
  std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const EScriptError& e) {
      return e.what();
    }
    return "(no error)";
  }
};

TEST_F(ScriptHostTest, StartsIsolatedWithTheProgramsArgumentsAndLibs) {
  // Linux only: the program's own path, which the host gives as argv[0] and sys.executable.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  // The Libs folder under the data directory is the last entry of the search path.
  std::string libs = (HostEnvironment::DataDir() / "Libs").string();
  struct Case {
    const char* expression;
    std::string value;
  } cases[] = {
      {"__import__('sys').argv", "['" + exe + "', '--first', '\xe5\x9b\xbd']"},
      {"__import__('sys').executable", exe},
      {"__import__('sys').path[-1]", libs},
      {"'' in __import__('sys').path or __import__('os').getcwd() in __import__('sys').path", "False"},
      {"'site' in __import__('sys').modules", "False"},
      {"__import__('sys').flags.ignore_environment", "1"},
      {"__import__('sys').flags.no_user_site", "1"},
      {"__import__('sys').stdout is __import__('sys').stderr is __import__('sys').stdin", "True"},
      {"FontManager.Value", "None"},
  };
  // Isolation: no empty or working-directory path entry, site not imported, environment and user
  // site ignored, and one object stands for stdout, stderr and stdin.
  for (const Case& c : cases) EXPECT_EQ(host.Evaluate(c.expression), c.value) << c.expression;
  // FontManager has only Value; setting any other attribute fails.
  EXPECT_EQ(ErrorOf([&] { host.Execute("FontManager.Other = 1"); }),
            "AttributeError: 'spam.ValueHolder' object has no attribute 'Other'");
}

// Only one interpreter per process: a second Start throws and the running one keeps working.
TEST_F(ScriptHostTest, SecondInterpreterIsRefused) {
  ScriptHost other;
  EXPECT_EQ(ErrorOf([&] { other.Start({"/bin/true", {}, {}}, {}); }),
            "The interpreter can be started only once per process");
  EXPECT_EQ(host.Evaluate("6 * 7"), "42");
}

// foo records the repr of its argument tuple as a message, so a single argument shows a trailing
// comma.
TEST_F(ScriptHostTest, FooShowsItsArgumentTupleAndReturnsNone) {
  EXPECT_EQ(host.Evaluate("__import__('spam').foo('hi')"), "None");
  EXPECT_EQ(host.Evaluate("__import__('spam').foo(1, 'x')"), "None");
  EXPECT_EQ(record.messages, (std::vector<std::string>{"('hi',)", "(1, 'x')"}));
  EXPECT_EQ(host.Evaluate("__import__('spam').foo.__doc__"), "foo");
}

// The C++ doubles the backslashes so Python sees the escapes; tabs are kept and carriage returns
// dropped, print with end='' joins the next print into one line, and stderr lands in the same
// memo.
TEST_F(ScriptHostTest, PrintedTextReachesTheMemoLineByLine) {
  host.Execute("print('a\\tb\\r')\nprint('x', end='')\nprint('y')\nimport sys\nsys.stderr.write('err\\n')\n");
  EXPECT_EQ(record.memo, (std::deque<std::string>{"a\tb", "xy", "err"}));
}

// input shows a query with the prompt and caption below and returns the answer; with no answer, as
// when the user cancels, it raises EOFError.
TEST_F(ScriptHostTest, InputAsksTheUser) {
  record.answer = "typed \xe5\x9b\xbd";
  EXPECT_EQ(host.Evaluate("input()"), "typed \xe5\x9b\xbd");
  ASSERT_EQ(record.queries.size(), 1u);
  EXPECT_EQ(record.queries[0], std::make_pair(std::string("Enter text"), std::string("Query for Python")));
  record.answer.reset();  // the user cancels
  EXPECT_EQ(ErrorOf([&] { host.Evaluate("input()"); }), "EOFError: EOF when reading a line");
}

// None converts to integer 0 and bytes to a string, tuples and lists become arrays at any depth,
// and anything else, such as a dict or a plain object, gives the empty value.
TEST_F(ScriptHostTest, ResultsConvert) {
  using A = ScriptValue::Array;
  struct Case {
    const char* function;
    ScriptValue expected;
  } cases[] = {
      {"lambda: None", ScriptValue{std::int64_t{0}}},
      {"lambda: True", ScriptValue{true}},
      {"lambda: False", ScriptValue{false}},
      {"lambda: 7", ScriptValue{std::int64_t{7}}},
      {"lambda: -2**40", ScriptValue{std::int64_t{-(std::int64_t{1} << 40)}}},
      {"lambda: 2.5", ScriptValue{2.5}},
      {"lambda: 'x'", ScriptValue{std::string("x")}},
      {"lambda: u'\\u56fd'", ScriptValue{std::string("\xe5\x9b\xbd")}},
      {"lambda: b'raw'", ScriptValue{std::string("raw")}},
      {"lambda: ['a', 'b', 'c']",
       ScriptValue{A{ScriptValue{std::string("a")}, ScriptValue{std::string("b")}, ScriptValue{std::string("c")}}}},
      {"lambda: (1, [None, 'z'])",
       ScriptValue{A{ScriptValue{std::int64_t{1}}, ScriptValue{A{ScriptValue{std::int64_t{0}}, ScriptValue{std::string("z")}}}}}},
      {"lambda: {'a': 1}", ScriptValue{}},
      {"lambda: object()", ScriptValue{}},
  };
  for (const Case& c : cases) {
    ScriptValue v = CallObject(EvaluateObject(c.function), {});
    // On failure the variant's index tells which kind came back.
    EXPECT_TRUE(v == c.expected) << c.function << " gave kind " << v.value.index();
  }
}

// Integers arrive as int and both UTF-8 and UTF-16 strings as str; the \U00020000 character, a
// surrogate pair in UTF-16, arrives as one character and reads back as four UTF-8 bytes.
TEST_F(ScriptHostTest, ArgumentsArriveAsIntAndStr) {
  py::object f = EvaluateObject("lambda *a: [type(x).__name__ + ':' + str(x) for x in a]");
  ScriptValue v = CallObject(f, {std::int64_t{-5}, std::string("a.bmp"), std::u16string(u"\u56fd\U00020000")});
  ASSERT_TRUE(v.IsArray());
  std::vector<std::string> got;
  for (const ScriptValue& e : v.AsArray()) got.push_back(ToString8(e));
  EXPECT_EQ(got, (std::vector<std::string>{"int:-5", "str:a.bmp", "str:\xe5\x9b\xbd\xf0\xa0\x80\x80"}));
}

TEST_F(ScriptHostTest, ResolvedFunctionsAndTheWrappers) {
  host.Execute(
      "def GetTempFileName(ext):\n    return '/tmp/t1' + ext\n"
      "def AdvanceTranslate(word):\n    return word + u'\\u56fd'\n"
      "GetFontName = 'not callable'\n"
      "calls = []\n"
      "def SaveCurrentEffectAsDefaultEffect():\n    calls.append('save')\n"
      "def ApplyDefaultEffect():\n    calls.append('apply')\n",
      "<functions>");
  // Makes sure GetWords is not defined, whatever earlier tests left.
  host.Execute("globals().pop('GetWords', None)");
  // Looks the names up once and holds the function objects found.
  host.ResolveScriptFunctions();
  EXPECT_EQ(host.GetTempFileName(".bmp"), "/tmp/t1.bmp");
  EXPECT_EQ(host.AdvanceTranslate(u"go "), u"go \u56fd");
  host.SaveCurrentEffectAsDefault();
  host.ApplyDefaultEffect();
  EXPECT_EQ(host.Evaluate("calls"), "['save', 'apply']");
  // Missing or not callable: -1 without a call.
  EXPECT_FALSE(host.HasScriptFunction(ScriptFunction::GetFontName));
  // A name that is not callable counts as missing: CallScript returns -1 without calling anything.
  EXPECT_EQ(ToString8(host.CallScript(ScriptFunction::GetFontName, {std::int64_t{0}})), "-1");
  EXPECT_EQ(ToInteger(host.CallScript(ScriptFunction::GetWords, {u"word"})), -1);
  // References are held: rebinding the name later changes nothing.
  host.Execute("def GetTempFileName(ext):\n    return 'other'\n");
  EXPECT_EQ(host.GetTempFileName(".bmp"), "/tmp/t1.bmp");
  EXPECT_STREQ(ScriptFunctionName(ScriptFunction::AdvanceTranslate), "AdvanceTranslate");
}

TEST_F(ScriptHostTest, ExceptionBecomesHostErrorWithTracebackInTheMemo) {
  py::object f = EvaluateObject("lambda: int('x')");
  // The file name given to Execute is the one the traceback shows.
  host.Execute("def bad():\n    raise ValueError('bad')\n", "<crypto>");
  // The failure becomes an EScriptError reading "Type: message", while the full traceback goes to
  // the memo.
  EXPECT_EQ(ErrorOf([&] { CallObject(EvaluateObject("bad"), {}); }), "ValueError: bad");
  std::string memo = HostEnvironment::MemoText();
  EXPECT_NE(memo.find("Traceback (most recent call last):\n"), std::string::npos) << memo;
  EXPECT_NE(memo.find("File \"<crypto>\", line 2, in bad\n"), std::string::npos) << memo;
  EXPECT_NE(memo.find("ValueError: bad\n"), std::string::npos) << memo;
  // The error is cleared after being reported, so none stays pending in the interpreter.
  EXPECT_EQ(host.Evaluate("__import__('sys').exc_info()[0]"), "None");
}

// A bare exception class gives just its name and a message adds ": message"; SystemExit is caught
// like any other error; syntax errors add line, offset and the offending line.
TEST_F(ScriptHostTest, ErrorTexts) {
  struct Case {
    const char* statement;
    std::string text;
  } cases[] = {
      {"raise ValueError", "ValueError"},
      {"raise KeyError('k')", "KeyError: 'k'"},
      {"undefined_name", "NameError: name 'undefined_name' is not defined"},
      {"class MyError(Exception): pass\nraise MyError('mine')", "MyError: mine"},
      // Not the end of the program, just an error.
      {"import sys\nsys.exit(3)", "SystemExit: 3"},
      {"a = 1\nb = = 2\n", "SyntaxError: invalid syntax (line 2, offset 5): 'b = = 2'"},
      {"if 1:\nx = 1\n", "IndentationError: expected an indented block after 'if' statement on line 1 (line 2, offset 1): 'x = 1'"},
      {"raise SyntaxError('plain')", "SyntaxError: plain (line 0, offset 0): ''"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { host.Execute(c.statement, "<console>"); }), c.text) << c.statement;
  // A syntax error has no traceback, only its own report.
  record.Reset();
  ErrorOf([&] { host.Execute("a = 1\nb = = 2\n", "<console>"); });
  std::string memo = HostEnvironment::MemoText();
  EXPECT_EQ(memo.find("Traceback"), std::string::npos) << memo;
  EXPECT_NE(memo.find("File \"<console>\", line 2"), std::string::npos) << memo;
  EXPECT_EQ(ErrorOf([&] { host.Evaluate("1 +"); }), "SyntaxError: invalid syntax (line 1, offset 0): '1 +'");
}

// Text after the first zero byte is never compiled, so what follows it need not be Python.
TEST_F(ScriptHostTest, TextEndsAtTheFirstZeroByte) {
  host.Execute(std::string("cut_here = 1\r\n\0\xFD this is not Python", 34));
  EXPECT_EQ(host.Evaluate(std::string("cut_here + 1\0junk", 17)), "2");
}

// Evaluate gives str() of the result: a string comes back without quotes, a list as its repr.
TEST_F(ScriptHostTest, EvaluateGivesTheTextForm) {
  EXPECT_EQ(host.Evaluate("'\xe5\x9b\xbd' * 2"), "\xe5\x9b\xbd\xe5\x9b\xbd");
  EXPECT_EQ(host.Evaluate("[1, 'a']"), "[1, 'a']");
  // Evaluate takes only an expression; a statement is a syntax error.
  EXPECT_EQ(ErrorOf([&] { host.Evaluate("x = 1"); }).rfind("SyntaxError: ", 0), 0u);
}

// Each element is converted with str, so None becomes "None"; the old contents of out are
// replaced.
TEST_F(ScriptHostTest, ListToStrings) {
  std::vector<std::string> out{"old"};
  host.EvaluateList("[1, 'a', None, '\xe5\x9b\xbd']", out);
  EXPECT_EQ(out, (std::vector<std::string>{"1", "a", "None", "\xe5\x9b\xbd"}));
  for (const char* notList : {"('a',)", "'abc'", "None"}) {
    // Only a list is accepted: a tuple, a string or None throws and leaves out as it was.
    EXPECT_EQ(ErrorOf([&] { host.EvaluateList(notList, out); }), "the python object is not a list") << notList;
    EXPECT_EQ(ErrorOf([&] { ListToStrings(EvaluateObject(notList), out); }), "the python object is not a list")
        << notList;
  }
  EXPECT_EQ(out, (std::vector<std::string>{"1", "a", "None", "\xe5\x9b\xbd"}));
}

TEST_F(ScriptHostTest, EvaluateValueConvertsLikeACallResult) {
  using A = ScriptValue::Array;
  EXPECT_EQ(host.EvaluateValue("None"), ScriptValue{std::int64_t{0}});
  EXPECT_EQ(host.EvaluateValue("[u'\\u56fd', (2, 2.5)]"),
            (ScriptValue{A{ScriptValue{std::string("\xe5\x9b\xbd")},
                           ScriptValue{A{ScriptValue{std::int64_t{2}}, ScriptValue{2.5}}}}}));
  EXPECT_EQ(ErrorOf([&] { host.EvaluateValue("undefined_name"); }), "NameError: name 'undefined_name' is not defined");
}

// LoadScript reads the named script from the data folder, runs it and returns its text.
TEST_F(ScriptHostTest, ScriptsLoadFromTheDataFolder) {
  const TempDir& dir = HostEnvironment::DataDir();
  dir.Write("demo.py", "# \xe4\xb8\xad\xe6\x96\x87\r\ndef demo_word():\r\n\treturn u'\xe5\x9b\xbd'\r\n");
  std::string text = host.LoadScript("demo");
  // c_str cuts at the first zero byte, which the reader puts after the text, leaving exactly the
  // file's contents.
  EXPECT_EQ(std::string(text.c_str()), dir.Read("demo.py"));
  EXPECT_EQ(host.Evaluate("demo_word()"), "\xe5\x9b\xbd");
  // Only the scrambled file: the same.
  std::filesystem::remove(dir / "demo.py");
  // Deleting the function first shows that the second load defined it again.
  host.Execute("del demo_word");
  host.LoadScript("demo");
  EXPECT_EQ(host.Evaluate("demo_word()"), "\xe5\x9b\xbd");
  // An error raised while the script runs is reported with "<name>" as the traceback's file.
  dir.Write("failing.py", "x = 1\nraise RuntimeError('at load')\n");
  EXPECT_EQ(ErrorOf([&] { host.LoadScript("failing"); }), "RuntimeError: at load");
  EXPECT_NE(HostEnvironment::MemoText().find("File \"<failing>\", line 2"), std::string::npos);
  // A script with neither file is a file error, not a script error.
  EXPECT_THROW(host.LoadScript("missing"), EFileError);
}

// The console runs lines through the host and clears the memo on the exact word clear.
TEST_F(ScriptHostTest, ConsoleLines) {
  ScriptConsole console([&](const std::string& line) { host.Execute(line, "<console>"); },
                        [&] { record.memo.clear(); });
  console.Enter("print('shown')");
  EXPECT_EQ(record.memo, std::deque<std::string>{"shown"});
  console.Enter("clear");
  EXPECT_TRUE(record.memo.empty());
  // With a leading blank it is Python, and not valid Python at that.
  EXPECT_THROW(console.Enter(" clear"), EScriptError);
  // The failure's report reaches the memo, and the line stays in the history.
  EXPECT_FALSE(record.memo.empty());
  EXPECT_EQ(console.Up(), " clear");
}

// A host function added to spam gets its doc string; ParseFourStrings accepts exactly four str
// arguments, refusing three, five, a bytes value or an int.
TEST_F(ScriptHostTest, WindowFunctionsInSpam) {
  std::vector<std::array<std::u16string, 4>> added;
  int rejected = 0;
  host.AddModuleFunction("AddNode", "add tree node", [&](const ScriptArgs& args) {
    std::array<std::u16string, 4> node;
    if (ScriptHost::ParseFourStrings(args, node)) added.push_back(node);
    else ++rejected;
    // The empty value reaches the script as None.
    return ScriptValue{};
  });
  EXPECT_EQ(host.Evaluate("__import__('spam').AddNode.__doc__"), "add tree node");
  EXPECT_EQ(host.Evaluate("__import__('spam').AddNode(u'\\u56fd', 'g', 'guo2', 'country')"), "None");
  for (const char* call : {"('a', 'b', 'c')", "('a', 'b', 'c', 'd', 'e')", "('a', b'b', 'c', 'd')", "(1, 'b', 'c', 'd')"})
    EXPECT_EQ(host.Evaluate(std::string("__import__('spam').AddNode") + call), "None") << call;
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], (std::array<std::u16string, 4>{u"\u56fd", u"g", u"guo2", u"country"}));
  EXPECT_EQ(rejected, 4);
}

TEST_F(ScriptHostTest, HostFunctionsSeeKindsAndValuesAndReturnPlainValues) {
  // Each argument as "kind:type:value"; the result is what the test asks
  // for, by the first argument.
  using Kind = ScriptArgument::Kind;
  std::vector<std::string> seen;
  host.AddModuleFunction("Probe", "probe", [&](const ScriptArgs& args) -> ScriptValue {
    seen.clear();
    for (const ScriptArgument& a : args) {
      const char* kind = a.kind == Kind::None      ? "none"
                         : a.kind == Kind::Boolean ? "bool"
                         : a.kind == Kind::Integer ? "int"
                         : a.kind == Kind::Real    ? "real"
                         : a.kind == Kind::Text    ? "text"
                         : a.kind == Kind::Bytes   ? "bytes"
                         : a.kind == Kind::Sequence ? "seq"
                                                    : "other";
      seen.push_back(std::string(kind) + ":" + a.typeName + ":" +
                     (a.value.IsArray() ? "[" + std::to_string(a.value.AsArray().size()) + "]" : ToString8(a.value)));
    }
    // The first argument chooses the outcome: one of three errors, a list, or None.
    const std::string ask = args.empty() ? std::string() : ToString8(args[0].value);
    // EScriptTypeError becomes TypeError, EScriptValueError becomes ValueError and any other
    // Exception becomes RuntimeError, each keeping its message.
    if (ask == "type") throw EScriptTypeError("Probe takes no such thing");
    if (ask == "value") throw EScriptValueError("Probe cannot use it");
    if (ask == "other") throw Exception("Probe failed");
    // An array result reaches the script as a list.
    if (ask == "list") return ScriptValue{ScriptValue::Array{ScriptValue{true}, ScriptValue{std::string("\xe5\x9b\xbd")}}};
    return ScriptValue{};
  });
  host.Execute("import spam");
  // Each argument's kind follows its Python type: a list is a sequence shown with its length, and
  // a dict has kind other and an empty value.
  EXPECT_EQ(host.Evaluate("repr(spam.Probe(None, True, -3, 2.5, u'\\u56fd', b'raw', [1, 2], {}))"), "None");
  EXPECT_EQ(seen, (std::vector<std::string>{"none:NoneType:", "bool:bool:True", "int:int:-3", "real:float:2.5",
                                            "text:str:\xe5\x9b\xbd", "bytes:bytes:raw", "seq:list:[2]",
                                            "other:dict:"}));
  EXPECT_EQ(host.Evaluate("repr(spam.Probe('list'))"), "[True, '\xe5\x9b\xbd']");
  EXPECT_EQ(ErrorOf([&] { host.Execute("spam.Probe('type')"); }), "TypeError: Probe takes no such thing");
  EXPECT_EQ(ErrorOf([&] { host.Execute("spam.Probe('value')"); }), "ValueError: Probe cannot use it");
  EXPECT_EQ(ErrorOf([&] { host.Execute("spam.Probe('other')"); }), "RuntimeError: Probe failed");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new HostEnvironment);
  return RUN_ALL_TESTS();
}
