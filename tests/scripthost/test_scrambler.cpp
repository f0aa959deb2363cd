// Scrambled script files: what the reader gives back, how "N.co" is kept up
// to date, and what happens without files or without write access.

#include <gtest/gtest.h>

#include <cstring>

#include "scrambler.h"
#include "temp_dir.h"
#include "platform/types.h"

namespace {

// What the interpreter gets: the text up to the first zero byte.
std::string AsCString(const std::string& text) { return std::string(text.c_str()); }

std::string Shifted(const std::string& text, int shift) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + shift);
  return out;
}

TEST(ScriptShift, KeyTextSpellsTheShiftElseTheDefault) {
  struct Case {
    const char* key;
    int shift;
  } cases[] = {{"13", 13}, {"1", 1}, {"255", 255}, {"0", 13}, {"256", 13}, {"", 13}, {"abc", 13}, {"-5", 13}, {" 7", 13}};
  for (const Case& c : cases) EXPECT_EQ(ScriptShift(c.key), c.shift) << "key \"" << c.key << "\"";
  EXPECT_EQ(ScriptShift(), 13);
}

TEST(ScrambleFile, AddsTheShiftToEveryByteInPlace) {
  TempDir dir;
  dir.Write("a.bin", std::string("\x00\x01\xF3\xFF", 4));
  ScrambleFile(dir / "a.bin", 13);
  EXPECT_EQ(dir.Read("a.bin"), std::string("\x0D\x0E\x00\x0C", 4));
}

TEST(ScrambleFile, MissingFileIsAnErrorNamingIt) {
  TempDir dir;
  try {
    ScrambleFile(dir / "none.co");
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find((dir / "none.co").string()), std::string::npos) << e.what();
  }
}

// Sources the round trip must carry through unchanged.
struct RoundTrip {
  const char* name;
  std::string source;
};

class ScriptRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ScriptRoundTrip, InterpreterSeesTheOriginalText) {
  TempDir dir;
  dir.Write("s.py", GetParam().source);
  std::string text = LoadScriptFile(dir.path(), "s");
  EXPECT_EQ(AsCString(text), GetParam().source);
  // The reader's own line end after the last line, unscrambled.
  if (!GetParam().source.empty()) {
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), std::string("\x00\xFD", 2));
  }
  // "s.co" is the scrambled source, byte for byte; the source stays.
  EXPECT_EQ(dir.Read("s.co"), Shifted(GetParam().source, 13));
  EXPECT_EQ(dir.Read("s.py"), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ScriptRoundTrip,
    ::testing::Values(RoundTrip{"Tabs", "def f():\n\treturn 1\n\tpass\n"},
                      RoundTrip{"CrLf", "a = 1\r\nb = 2\r\n\r\nc = 3\r\n"},
                      RoundTrip{"LoneCr", "a = 1\rb = 2\r"},
                      RoundTrip{"Chinese", "word = u'\xe5\x9b\xbd\xe5\xae\xb6'  # \xe4\xb8\xad\xe6\x96\x87\n"},
                      RoundTrip{"ExtensionB", "x = '\xf0\xa0\x80\x80'\n"},
                      RoundTrip{"NoFinalNewline", "print(1)"},
                      RoundTrip{"Empty", ""}),
    [](const auto& info) { return info.param.name; });

TEST(LoadScriptFile, RealScriptsSurvive) {
  namespace fs = std::filesystem;
  fs::path scripts = fs::path(VELMORA_SOURCE_DIR) / "scripts";
  int found = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(scripts, ec)) {
    if (entry.path().extension() != ".py") continue;
    ++found;
    TempDir dir;
    fs::copy_file(entry.path(), dir / "s.py");
    std::string source = dir.Read("s.py");
    EXPECT_EQ(AsCString(LoadScriptFile(dir.path(), "s")), source) << entry.path();
  }
  if (found == 0) GTEST_SKIP() << "no scripts in " << scripts;
}

TEST(LoadScriptFile, SourceRewritesAStaleScrambledFile) {
  TempDir dir;
  dir.Write("crypto.py", "x = 2\n");
  dir.Write("crypto.co", Shifted("x = 1\n", 13));
  EXPECT_EQ(AsCString(LoadScriptFile(dir.path(), "crypto")), "x = 2\n");
  EXPECT_EQ(dir.Read("crypto.co"), Shifted("x = 2\n", 13));
}

TEST(LoadScriptFile, ScrambledFileAloneIsReadUnchanged) {
  TempDir dir;
  dir.Write("gui.co", Shifted("y = 3\n", 13));
  EXPECT_EQ(AsCString(LoadScriptFile(dir.path(), "gui")), "y = 3\n");
  EXPECT_EQ(dir.Read("gui.co"), Shifted("y = 3\n", 13));
  EXPECT_FALSE(std::filesystem::exists(dir / "gui.py"));
}

TEST(LoadScriptFile, ReaderSplitsAtEveryLineBreakAndStopsAtZero) {
  // Scrambled bytes that are line breaks or a zero (from source bytes that
  // UTF-8 never holds): LF CR is two breaks, CR LF one, zero ends the file.
  TempDir dir;
  std::string co = Shifted("a", 13) + "\n\r" + Shifted("b", 13) + "\r\n" + Shifted("c", 13) + std::string(1, '\0') +
                   Shifted("d", 13);
  dir.Write("t.co", co);
  const std::string eol("\x00\xFD", 2);  // CR LF, unscrambled
  EXPECT_EQ(LoadScriptFile(dir.path(), "t"), "a" + eol + eol + "b" + eol + "c" + eol);
}

TEST(LoadScriptFile, NeitherFileFailsNamingBoth) {
  TempDir dir;
  try {
    LoadScriptFile(dir.path(), "gui");
    FAIL() << "no error";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot find script \"gui\" (looked for " + (dir / "gui").string() + ".py and gui.co)");
  }
}

TEST(LoadScriptFile, UnwritableScrambledFileFallsBackToTheSource) {
  // Root ignores file modes; a folder in the way stops the copy just as a
  // read-only install would.
  TempDir dir;
  dir.Write("crypto.py", "z = 'plain'\r\n");
  std::filesystem::create_directory(dir / "crypto.co");
  EXPECT_EQ(LoadScriptFile(dir.path(), "crypto"), "z = 'plain'\r\n");
}

}  // namespace
