// The console's line rules, the memo's line limit, the command line and the
// conversions of script results.

#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <vector>

#include "console.h"
#include "script_value.h"
#include "platform/types.h"

namespace {

// Feeds the writes through a fresh buffer and returns the finished lines in order; text not yet
// ended by a newline goes to pending when asked for.
std::vector<std::string> Lines(const std::vector<std::string>& writes, std::string* pending = nullptr) {
  std::vector<std::string> lines;
  ConsoleLineBuffer buffer;
  buffer.SetSink([&](const std::string& l) { lines.push_back(l); });
  for (const std::string& w : writes) buffer.Write(w);
  if (pending) *pending = buffer.Pending();
  return lines;
}

// Tabs and UTF-8 bytes survive, while carriage returns and other control bytes are dropped; one
// literal is split so that c is not read as a hex digit of the \x1b escape.
TEST(ConsoleLineBuffer, LineRules) {
  struct Case {
    const char* name;
    std::vector<std::string> writes;
    std::vector<std::string> lines;
    std::string pending;
  } cases[] = {
      {"tab kept", {"a\tb\n"}, {"a\tb"}, ""},
      {"cr and controls dropped", {"a\rb\x01\x1b""c\r\n"}, {"abc"}, ""},
      {"fragments make one line", {"Trace", "back", " (most recent", ")\n", "x"}, {"Traceback (most recent)"}, "x"},
      {"empty lines kept", {"\n\n"}, {"", ""}, ""},
      {"UTF-8 kept", {"\xe5\x9b\xbd\n"}, {"\xe5\x9b\xbd"}, ""},
  };
  for (const Case& c : cases) {
    std::string pending;
    EXPECT_EQ(Lines(c.writes, &pending), c.lines) << c.name;
    EXPECT_EQ(pending, c.pending) << c.name;
  }
}

// A line is ended once it passes 256 characters, so 600 characters give 257 plus 257, with 86 left
// pending.
TEST(ConsoleLineBuffer, LongLinesAreEndedPast256Characters) {
  std::string pending;
  auto lines = Lines({std::string(600, 'a')}, &pending);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(257, 'a'));
  EXPECT_EQ(lines[1], std::string(257, 'a'));
  EXPECT_EQ(pending, std::string(86, 'a'));
  // Counted in characters, not bytes; a character is never split.
  std::string wide;
  // 300 three-byte characters: the first 257 make one line of 771 bytes and 43 characters stay
  // pending, none cut mid-character.
  for (int i = 0; i < 300; ++i) wide += "\xe5\x9b\xbd";
  lines = Lines({wide}, &pending);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 257u * 3);
  EXPECT_EQ(pending.size(), 43u * 3);
}

// With no sink the text is thrown away, not kept pending.
TEST(ConsoleLineBuffer, WithoutSinkOutputIsDropped) {
  ConsoleLineBuffer buffer;
  buffer.Write("late\n");
  EXPECT_EQ(buffer.Pending(), "");
}

// Works for any container with size, front and back, here a deque and a QStringList; the default
// limit is 1000 lines.
template <typename Lines>
void CheckMemoLimit() {
  Lines memo;
  for (int i = 0; i < 1000; ++i) AppendMemoLine(memo, std::to_string(i).c_str());
  ASSERT_EQ(memo.size(), 1000);
  // The 1001st line pushes out "0", the oldest, so "1" becomes first.
  AppendMemoLine(memo, "new");
  EXPECT_EQ(memo.size(), 1000);
  EXPECT_EQ(memo.front(), "1");
  EXPECT_EQ(memo.back(), "new");
}

TEST(AppendMemoLine, FullMemoLosesItsFirstLine) {
  CheckMemoLimit<std::deque<std::string>>();
  CheckMemoLimit<QStringList>();
  std::vector<std::string> small{"a", "b"};
  // The third argument sets the limit: with 2 lines held, adding "c" drops "a".
  AppendMemoLine(small, "c", 2);
  EXPECT_EQ(small, (std::vector<std::string>{"b", "c"}));
}

// Only the exact word clears: it goes to the clear callback, not the executor, and stays out of
// the history, while variants with blanks run as ordinary lines and are recorded.
TEST(ScriptConsole, ClearOnlyForTheExactWord) {
  std::vector<std::string> executed;
  int clears = 0;
  ScriptConsole console([&](const std::string& l) { executed.push_back(l); }, [&] { ++clears; });
  console.Enter("clear");
  EXPECT_EQ(clears, 1);
  EXPECT_TRUE(executed.empty());
  EXPECT_EQ(console.Up(), "");
  console.Enter(" clear");
  console.Enter("clear ");
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(executed, (std::vector<std::string>{" clear", "clear "}));
  EXPECT_EQ(console.Up(), "clear ");
  // Down past the newest entry gives an empty line.
  EXPECT_EQ(console.Down(), "");
}

// The line is recorded before it runs, so a throw from the executor still leaves it in the
// history, and the exception reaches the caller.
TEST(ScriptConsole, FailingLineIsStillTheLastLine) {
  ScriptConsole console([](const std::string&) { throw Exception("NameError: boom"); }, nullptr);
  EXPECT_THROW(console.Enter("boom"), Exception);
  EXPECT_EQ(console.Up(), "boom");
}

TEST(ScriptValueConversion, Successes) {
  using A = ScriptValue::Array;
  EXPECT_EQ(ToString8(ScriptValue{std::int64_t{-1}}), "-1");
  EXPECT_EQ(ToString8(ScriptValue{}), "");
  EXPECT_EQ(ToString8(ScriptValue{true}), "True");
  EXPECT_EQ(ToString8(ScriptValue{2.5}), "2.5");
  EXPECT_EQ(ToString16(ScriptValue{std::string("\xe5\x9b\xbd")}), u"\u56fd");
  EXPECT_EQ(ToString16(ScriptValue{std::int64_t{42}}), u"42");
  // Blanks around the digits are ignored.
  EXPECT_EQ(ToInteger(ScriptValue{std::string(" 17 ")}), 17);
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  EXPECT_EQ(ToInteger(ScriptValue{2.5}), 2);
  EXPECT_EQ(ToInteger(ScriptValue{3.5}), 4);
  EXPECT_EQ(ToInteger(ScriptValue{true}), 1);
  // Text is compared without regard to case, any nonzero number is true and the empty value is
  // false.
  EXPECT_TRUE(ToBoolean(ScriptValue{std::string("TRUE")}));
  EXPECT_FALSE(ToBoolean(ScriptValue{std::string("0")}));
  EXPECT_TRUE(ToBoolean(ScriptValue{std::int64_t{-1}}));
  EXPECT_FALSE(ToBoolean(ScriptValue{}));
  ScriptValue array{A{ScriptValue{std::int64_t{1}}}};
  EXPECT_TRUE(array.IsArray());
}

// Each failure must be an EConvertError whose text quotes the input or names its kind; a case that
// does not throw is reported without stopping the loop.
TEST(ScriptValueConversion, FailuresNameTheValue) {
  using A = ScriptValue::Array;
  struct Case {
    std::function<void()> convert;
    std::string text;
  } cases[] = {
      {[] { ToInteger(ScriptValue{std::string("abc")}); }, "'abc' is not a valid integer value"},
      {[] { ToInteger(ScriptValue{std::string("12x")}); }, "'12x' is not a valid integer value"},
      {[] { ToBoolean(ScriptValue{std::string("yes")}); }, "'yes' is not a valid boolean value"},
      {[] { ToString8(ScriptValue{A{}}); }, "Could not convert an array to a string"},
      {[] { ToInteger(ScriptValue{A{}}); }, "Could not convert an array to an integer"},
  };
  for (const Case& c : cases) {
    try {
      c.convert();
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.text);
    }
  }
}

}  // namespace
