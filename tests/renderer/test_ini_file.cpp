// The INI store: number reading, line-preserving rewrites, files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/types.h"

namespace {

class TempDir {
 public:
  TempDir() {
    // mkdtemp rewrites the trailing X characters in place, so the pattern has to be a writable
    // array rather than a string literal.
    char pattern[] = "/tmp/velmora-ini-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // remove_all deletes the folder with everything the tests put in it, including the folders
  // created to block a save.
  ~TempDir() { std::filesystem::remove_all(path_); }
  // Joins with a slash, so a name may itself hold a subfolder, as "missing/effect.ini" does.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the byte order mark and each carriage return exactly as stored, so file
  // contents compare byte for byte.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the next line reads it.
  std::ofstream(path, std::ios::binary) << text;
}

// --- Numbers -------------------------------------------------------------------

struct TNumberRow {
  // Used as the test's name, so it must be unique and made only of letters.
  const char* name;
  const char* text;
  bool ok;
  // Expected result, looked at only when ok is true.
  std::int32_t value;
};
// Makes failure messages show the row's name instead of its raw bytes.
void PrintTo(const TNumberRow& row, std::ostream* os) { *os << row.name; }

class Numbers : public testing::TestWithParam<TNumberRow> {};

TEST_P(Numbers, ReadAsDecimalOrHexadecimal) {
  const TNumberRow& row = GetParam();
  // The sentinel 12345 checks that a failed parse leaves the output untouched.
  std::int32_t value = 12345;
  EXPECT_EQ(TryStrToInt(row.text, value), row.ok);
  EXPECT_EQ(value, row.ok ? row.value : 12345);

  TIniFile ini;
  // The same text read back through the store must follow the same rule, giving the default -7 on
  // failure.
  ini.WriteString("S", "K", row.text);
  EXPECT_EQ(ini.ReadInteger("S", "K", -7), row.ok ? row.value : -7);
}

// Hex is read as a 32-bit pattern: "$FFFFFFFF" gives -1, while "$100000000" has nine digits and is
// refused, as are decimals past the int32_t range.
INSTANTIATE_TEST_SUITE_P(
    Rows, Numbers,
    testing::Values(TNumberRow{"Decimal", "42", true, 42},
                    TNumberRow{"Blanks", " \t-42 ", true, -42},
                    TNumberRow{"Plus", "+7", true, 7},
                    TNumberRow{"Max", "2147483647", true, 2147483647},
                    TNumberRow{"Min", "-2147483648", true, INT32_MIN},
                    TNumberRow{"AboveMax", "2147483648", false, 0},
                    TNumberRow{"BelowMin", "-2147483649", false, 0},
                    TNumberRow{"HugeDecimal", "99999999999999999999999", false, 0},
                    TNumberRow{"DollarHex", "$FF", true, 255},
                    TNumberRow{"LowerHex", "0x1f", true, 31},
                    TNumberRow{"UpperPrefix", "0X10", true, 16},
                    TNumberRow{"NegativeHex", "-$10", true, -16},
                    TNumberRow{"HexBitPattern", "$FFFFFFFF", true, -1},
                    TNumberRow{"HexTooLong", "$100000000", false, 0},
                    TNumberRow{"BadHexDigit", "$FG", false, 0},
                    TNumberRow{"PrefixOnly", "0x", false, 0},
                    TNumberRow{"DollarOnly", "$", false, 0},
                    TNumberRow{"Empty", "", false, 0},
                    TNumberRow{"SignOnly", "-", false, 0},
                    TNumberRow{"DoubleSign", "--1", false, 0},
                    TNumberRow{"TrailingText", "12abc", false, 0},
                    TNumberRow{"InnerBlank", "1 2", false, 0},
                    TNumberRow{"Fraction", "1.5", false, 0}),
    [](const testing::TestParamInfo<TNumberRow>& info) { return std::string(info.param.name); });

TEST(IniFile, MissingKeysGiveTheDefaultAndBooleansFollowTheIntegerRule) {
  TIniFile ini;
  ini.LoadFromString("[S]\nzero=0\nfive=5\nword=yes\n");
  EXPECT_EQ(ini.ReadString("S", "none", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("T", "zero", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("S", "none", 9), 9);
  EXPECT_FALSE(ini.ReadBool("S", "zero", true));
  EXPECT_TRUE(ini.ReadBool("S", "five", false));
  // "yes" is not a number, so whichever default is passed comes back.
  EXPECT_TRUE(ini.ReadBool("S", "word", true));
  EXPECT_FALSE(ini.ReadBool("S", "word", false));

  ini.WriteBool("S", "flag", true);
  // Written as -2147483647 - 1 because 2147483648 alone does not fit in an int.
  ini.WriteInteger("S", "n", -2147483647 - 1);
  EXPECT_EQ(ini.ReadString("S", "flag", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "n", ""), "-2147483648");
  ini.WriteBool("S", "flag", false);
  EXPECT_EQ(ini.ReadString("S", "flag", ""), "0");
}

// --- Lines ---------------------------------------------------------------------

TEST(IniFile, RewritesOnlyWhatChangedAndKeepsCommentsAndBlankLines) {
  TIniFile ini;
  ini.LoadFromString(
      "; settings of the effect\n"
      "top=level\n"
      "\n"
      "[Effect]\n"
      "# alpha in percent\n"
      "Alpha = 100\n"
      "Blur=0\n"
      "\n"
      "[Other]\n"
      "Key=Value\n");
  // The line stays where it was and keeps its own spelling "Alpha", but the blanks around "=" are
  // dropped when it is rewritten.
  ini.WriteInteger("effect", "ALPHA", 55);  // names compare without case
  ini.WriteInteger("Effect", "Noise", 3);   // new key: after the section's last entry
  ini.WriteString("New", "A", "b");         // new section: at the end
  // Writing the value already stored leaves the line as it is.
  ini.WriteString("Other", "Key", "Value");
  EXPECT_EQ(ini.ToString(),
            "; settings of the effect\n"
            "top=level\n"
            "\n"
            "[Effect]\n"
            "# alpha in percent\n"
            "Alpha=55\n"
            "Blur=0\n"
            "Noise=3\n"
            "\n"
            "[Other]\n"
            "Key=Value\n"
            "\n"
            "[New]\n"
            "A=b\n");
  // Not even the empty section name reaches "top", which comes before any header.
  EXPECT_EQ(ini.ReadString("", "top", "none"), "none");  // lines before any section belong to none
}

TEST(IniFile, SectionsKeysAndRemoval) {
  TIniFile ini;
  // "; y=2" is a comment, not a key; "[ B ]" is trimmed to B; the empty [C] still counts as a
  // section.
  ini.LoadFromString("[A]\nx=1\n; y=2\ny = 2\n[ B ]\nz=3\n[C]\n");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(ini.ReadSection("missing").empty());
  EXPECT_TRUE(ini.SectionExists("b"));
  EXPECT_TRUE(ini.SectionExists("C"));
  EXPECT_TRUE(ini.ValueExists("A", "Y"));
  EXPECT_FALSE(ini.ValueExists("B", "x"));

  ini.DeleteKey("A", "x");
  // Removing a key or a section that does not exist does nothing.
  ini.DeleteKey("A", "nothing");
  ini.EraseSection("b");
  ini.EraseSection("nothing");
  EXPECT_EQ(ini.ToString(), "[A]\n; y=2\ny = 2\n[C]\n");
}

// Each refused write throws before touching the store, which the comparison at the end checks: a
// line break in a value, "=" in a key, an empty key, a leading ";", "]" or a carriage return in a
// section name.
TEST(IniFile, ValuesThatCannotBeStoredOnOneLineAreRefused) {
  TIniFile ini;
  ini.LoadFromString("[S]\nk=v\n");
  const std::string before = ini.ToString();
  EXPECT_THROW(ini.WriteString("S", "k", "two\nlines"), Exception);
  EXPECT_THROW(ini.WriteString("S", "a=b", "v"), Exception);
  EXPECT_THROW(ini.WriteString("S", "", "v"), Exception);
  EXPECT_THROW(ini.WriteString("S", ";k", "v"), Exception);
  EXPECT_THROW(ini.WriteString("S]x", "k", "v"), Exception);
  EXPECT_THROW(ini.WriteString("S\r", "k", "v"), Exception);
  EXPECT_EQ(ini.ToString(), before);
}

// --- Files ---------------------------------------------------------------------

TEST(IniFile, UnicodeValuesByteOrderMarkAndLineEndsSurviveAFileRoundTrip) {
  TempDir dir;
  const std::string path = dir / "store.ini";
  // Starts with a UTF-8 byte order mark and uses CR LF line ends.
  WriteAll(path, "\xEF\xBB\xBF[Symbol]\r\nText=\xE5\x9B\xBD\r\n");
  {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Symbol", "Text", ""), "\xE5\x9B\xBD");  // 国
    ini.WriteString("Symbol", "Meaning", "\xE5\x9B\xBD\xE5\xAE\xB6 country");
    // The closing brace destroys the store right after the save, so the later checks see only what
    // UpdateFile wrote.
    ini.UpdateFile();
  }
  // The mark is kept and the new line takes the file's CR LF ending.
  EXPECT_EQ(ReadAll(path),
            "\xEF\xBB\xBF[Symbol]\r\nText=\xE5\x9B\xBD\r\nMeaning=\xE5\x9B\xBD\xE5\xAE\xB6 country\r\n");
  TIniFile again(path);
  EXPECT_EQ(again.ReadString("symbol", "meaning", ""), "\xE5\x9B\xBD\xE5\xAE\xB6 country");
}

TEST(IniFile, ChangesReachTheFileOnlyThroughUpdateFile) {
  TempDir dir;
  const std::string path = dir / "new.ini";
  TIniFile ini(path);  // missing file: empty store
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.WriteInteger("S", "k", 1);
  // Writes stay in memory until UpdateFile is called.
  EXPECT_FALSE(std::filesystem::exists(path));
  ini.UpdateFile();
  EXPECT_EQ(ReadAll(path), "[S]\nk=1\n");

  TIniFile memory;  // without a file, UpdateFile has nowhere to go
  memory.WriteInteger("S", "k", 1);
  // A store made without a path treats UpdateFile as doing nothing.
  EXPECT_NO_THROW(memory.UpdateFile());
}

TEST(IniFile, FailedSavesRaiseAndLeaveTheFileSystemAsItWas) {
  TempDir dir;
  TIniFile inMissingFolder(dir / "missing/effect.ini");
  inMissingFolder.WriteInteger("S", "k", 1);
  EXPECT_THROW(inMissingFolder.UpdateFile(), EFileError);
  // The failed save does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));

  // A folder standing where the file should be: it can be neither read nor
  // replaced, and a failed save leaves it and its content alone.
  std::filesystem::create_directory(dir / "taken.ini");
  WriteAll(dir / "taken.ini/inside", "keep");
  // A folder at the path fails already when the store is built, since it cannot be read.
  EXPECT_THROW(TIniFile(dir / "taken.ini"), EFileError);
  TIniFile ini(dir / "late.ini");
  ini.WriteInteger("S", "k", 1);
  // Here the folder appears only after the store was built, so the failure comes at save time.
  std::filesystem::create_directory(dir / "late.ini");
  WriteAll(dir / "late.ini/inside", "keep");
  EXPECT_THROW(ini.UpdateFile(), EFileError);
  EXPECT_EQ(ReadAll(dir / "late.ini/inside"), "keep");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the two blocking folders remain, so a failed save leaves no temporary file next to its
  // target.
  EXPECT_EQ(names, (std::vector<std::string>{"late.ini", "taken.ini"}));  // no temporary files left
}

}  // namespace
