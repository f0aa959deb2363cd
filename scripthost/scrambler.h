#pragma once
// The scrambled script files. "N.co" holds the bytes of "N.py" each shifted
// up by the script key's amount (mod 256); no header, no checksum.

#include <filesystem>
#include <string>
#include <string_view>

// Key text of the scrambler. With a shift of 13 the CR LF the reader puts
// after the last line comes back as 0x00 0xFD, and the zero ends the text the
// interpreter sees; the bytes that would unscramble into a line break or a
// stop (0x00, 0xFD, 0xF3) never occur in UTF-8 Python source.
inline constexpr std::string_view kScriptKey = "13";
inline constexpr int kDefaultScriptShift = 13;

// The shift a key text stands for: the integer 1..255 it spells, otherwise
// kDefaultScriptShift.
int ScriptShift(std::string_view key = kScriptKey);

// Adds the shift to every byte of the file, in place. Failure: EFileError
// naming the file.
void ScrambleFile(const std::filesystem::path& path, int shift = ScriptShift());

// The text of script `name` in `folder`: "name.py" (when present) is first
// copied to "name.co" and scrambled, then "name.co" is read back as lines
// (split at CR, LF, CR LF; a zero byte ends the file), joined with CR LF
// after every line and unscrambled. The result ends in the unscrambled
// CR LF, i.e. a zero byte: hand it over as a zero-terminated string.
// When "name.co" cannot be written (read-only install) the text of
// "name.py" is used as it is. Neither file: EFileError
// `Cannot find script "<name>" (looked for <folder>/<name>.py and <name>.co)`.
std::string LoadScriptFile(const std::filesystem::path& folder, const std::string& name,
                           int shift = ScriptShift());

// The file LoadScriptFile reads script `name` from: "name.py" when present,
// else "name.co" (whether it exists or not).
std::filesystem::path ScriptFilePath(const std::filesystem::path& folder, const std::string& name);
