#pragma once
// INI stores: named sections of "Key=Value" lines. Section and key names
// compare without regard to ASCII case; values are UTF-8 text.

#include <cstdint>
#include <string>
#include <vector>

// Reads s (surrounding blanks ignored) as a 32-bit integer: decimal with an
// optional sign, or hexadecimal after "$", "0x" or "0X" (up to 8 digits, the
// bit pattern of the value). False when s is not such a number or is out of
// range; value is then untouched.
bool TryStrToInt(const std::string& s, std::int32_t& value);

class TCustomIniFile {
 public:
  virtual ~TCustomIniFile() = default;

  // The value of Key in Section, trimmed; Default when the key is missing.
  virtual std::string ReadString(const std::string& Section, const std::string& Key,
                                 const std::string& Default) const = 0;
  // Sets Key in Section to Value, creating the section and key as needed.
  virtual void WriteString(const std::string& Section, const std::string& Key, const std::string& Value) = 0;
  // The names of the sections, in file order.
  virtual std::vector<std::string> ReadSections() const = 0;
  // The key names of Section, in file order (empty for a missing section).
  virtual std::vector<std::string> ReadSection(const std::string& Section) const = 0;
  virtual bool SectionExists(const std::string& Section) const = 0;
  virtual bool ValueExists(const std::string& Section, const std::string& Key) const = 0;
  // Removes Section with all its lines.
  virtual void EraseSection(const std::string& Section) = 0;
  // Removes the line of Key in Section.
  virtual void DeleteKey(const std::string& Section, const std::string& Key) = 0;
  // Makes the changes permanent (writes the backing file, if any).
  virtual void UpdateFile() = 0;

  // The key read with TryStrToInt; Default when missing or not a number.
  std::int32_t ReadInteger(const std::string& Section, const std::string& Key, std::int32_t Default) const;
  // Writes Value as decimal text.
  void WriteInteger(const std::string& Section, const std::string& Key, std::int32_t Value);
  // ReadInteger(Default ? 1 : 0) != 0.
  bool ReadBool(const std::string& Section, const std::string& Key, bool Default) const;
  // Writes "1" or "0".
  void WriteBool(const std::string& Section, const std::string& Key, bool Value);
};

// An INI store held in memory as the lines of its text, so comments (";" or
// "#"), blank lines and the order of everything survive a rewrite: a changed
// key rewrites its own line, a new key goes after the last entry of its
// section, a new section goes at the end. With a file name the text is read
// from that file (UTF-8, a leading byte-order mark tolerated and kept) and
// UpdateFile writes it back; changes are not saved otherwise.
class TIniFile : public TCustomIniFile {
 public:
  // An empty store without a file.
  TIniFile() = default;
  // Loads FileName; a missing file gives an empty store. An unreadable file
  // raises EFileError naming it.
  explicit TIniFile(std::string FileName);

  const std::string& FileName() const { return fileName_; }
  // Replaces the whole content with Text.
  void LoadFromString(const std::string& Text);
  // The current content as file text.
  std::string ToString() const;

  std::string ReadString(const std::string& Section, const std::string& Key,
                         const std::string& Default) const override;
  // Raises Exception for a section, key or value that cannot be stored on one
  // line (line breaks, "]" in a section name, "=" in a key, an empty key).
  void WriteString(const std::string& Section, const std::string& Key, const std::string& Value) override;
  std::vector<std::string> ReadSections() const override;
  std::vector<std::string> ReadSection(const std::string& Section) const override;
  bool SectionExists(const std::string& Section) const override;
  bool ValueExists(const std::string& Section, const std::string& Key) const override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Key) override;
  // Writes the text to FileName through a temporary file renamed over it, so
  // a failed save (EFileError) leaves the old file intact. Does nothing
  // without a file name.
  void UpdateFile() override;

 private:
  struct TSpan {
    size_t header, begin, end;  // header line, first and past-last body line
  };
  bool FindSection(const std::string& Section, TSpan& span) const;
  bool FindKey(const TSpan& span, const std::string& Key, size_t& line) const;

  std::string fileName_;
  std::vector<std::string> lines_;
  bool bom_ = false;
  bool crlf_ = false;
};
