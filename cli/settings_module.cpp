// velmora-settings-module: writes the renderer's settings table as the Python
// module the scripts import ("effect_schema.py" in the program's Libs
// folder), so that the symbol-file format and the control maps of the
// scripts are made from the same rows as the program.
//
//   velmora-settings-module OUTPUT.py

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "effect_schema.h"

namespace {

// Setting has no defaults, so Row must pass every one of its twenty fields by keyword; a field
// added here needs the same keyword in Row, or importing the module fails.
constexpr const char* kHead =
    "# -*- coding: utf-8 -*-\n"
    "# SPDX-License-Identifier: GPL-3.0-or-later\n"
    "\"\"\"The settings table of the program for the scripts: one row per setting of\n"
    "a symbol (text, font, size, colours, quality, style, texture picture) and\n"
    "per effect setting (the effect's INI form, in its order), with its key, its\n"
    "published path on the label, its kind, and the ranges, start values,\n"
    "defaults, captions and control names of the settings panel, the tool bar\n"
    "and the symbol file.\n"
    "\n"
    "Written by velmora-settings-module from the program's own table when the\n"
    "program is built; edit that table, not this file.\n"
    "\"\"\"\n"
    "\n"
    "from collections import namedtuple\n"
    "\n"
    "INTEGER, BOOLEAN, COLOR, ENUMERATION, TEXT, PICTURE = (\n"
    "    \"integer\", \"boolean\", \"color\", \"enumeration\", \"text\", \"picture\")\n"
    "SYMBOL, EFFECT = \"Symbol\", \"Effect\"\n"
    "# The transform of a character height: the property holds its negative.\n"
    "NEGATED_HEIGHT = \"negated height\"\n"
    "# The label's path to its effect; every effect row's path starts with it.\n"
    "EFFECT_PATH_PREFIX = \"Effect.FontEffect.\"\n"
    "\n"
    "# One value of an enumeration and the panel's radio button for it.\n"
    "Choice = namedtuple(\"Choice\", \"name panel_control panel_caption\")\n"
    "\n"
    "# Ranges are (low, high) pairs, None where a kind has none; names that a\n"
    "# row does not have are None. panel_start and file_default are in the\n"
    "# row's own kind (a Boolean, a number, an enumeration value name, a text).\n"
    "# switch is the key of the row that switches the row's group (shadow,\n"
    "# gradient, texture) on and off, None outside a group and for the switch.\n"
    "Setting = namedtuple(\"Setting\", \"key section path kind transform value_range panel_range \"\n"
    "                     \"bar_range file_range panel_start file_default panel_control \"\n"
    "                     \"panel_caption panel_label panel_chars bar_item bar_caption \"\n"
    "                     \"bar_chars choices switch\")\n"
    "\n";

// A Python string literal of an ASCII or UTF-8 text; None for "".
std::string Str(const char* text) {
  // An empty text becomes None, which is how rows without a control, caption or item show up in
  // the module.
  if (!*text) return "None";
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    // Only backslash and double quote are escaped; every other byte, UTF-8 included, is copied
    // unchanged, so a"b becomes "a\"b".
    if (*p == '\\' || *p == '"') out += '\\';
    out += *p;
  }
  return out + "\"";
}

std::string Hex(std::int64_t v) {
  char text[24];
  // The value is padded to at least six hex digits, so 255 becomes 0x0000FF.
  std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(v));
  return text;
}

// A range becomes a Python tuple of its low and high values, for example (0, 100).
std::string Range(TSettingRange r) { return "(" + std::to_string(r.Min) + ", " + std::to_string(r.Max) + ")"; }

const char* KindName(TSettingKind kind) {
  // The names returned are the constants that kHead defines, so the module's rows refer to them
  // rather than to literal strings.
  switch (kind) {
    case TSettingKind::Integer: return "INTEGER";
    case TSettingKind::Boolean: return "BOOLEAN";
    case TSettingKind::Color: return "COLOR";
    case TSettingKind::Enumeration: return "ENUMERATION";
    case TSettingKind::Text: return "TEXT";
    case TSettingKind::Picture: return "PICTURE";
  }
  return "None";
}

// A value of the row's kind: a number, a Boolean, a colour, a value name.
std::string Value(const TSettingRow& row, std::int64_t v) {
  // An enumeration value is used as an index into the row's Choices and must lie within them. Text
  // and picture kinds always give an empty string literal, whatever v holds.
  switch (row.Kind) {
    case TSettingKind::Integer: return std::to_string(v);
    case TSettingKind::Boolean: return v ? "True" : "False";
    case TSettingKind::Color: return Hex(v);
    case TSettingKind::Enumeration: return Str(row.Choices[static_cast<std::size_t>(v)].Name);
    default: return "\"\"";
  }
}

std::string Row(const TSettingRow& row) {
  // Only integer rows get value, panel and bar ranges. Text and picture rows get a file range as
  // well.
  const bool number = row.Kind == TSettingKind::Integer;
  const bool text = row.Kind == TSettingKind::Text || row.Kind == TSettingKind::Picture;
  // Colour, text and picture rows have no panel start and write None.
  const bool started = number || row.Kind == TSettingKind::Boolean || row.Kind == TSettingKind::Enumeration;
  std::string choices = "(";
  for (const TSettingChoice& c : row.Choices)
    choices += "\n        Choice(" + Str(c.Name) + ", " + Str(c.PanelControl) + ", " + Str(c.PanelCaption) + "),";
  // A row without choices gives (). Otherwise each Choice sits on its own line with a trailing
  // comma and a closing parenthesis.
  choices += row.Choices.empty() ? ")" : "\n    )";
  const char* group = "";
  // Every row is checked, so when several rows satisfy IsInGroupOf the last one in the table gives
  // the switch key. With none the key stays empty and is written as None.
  for (const TSettingRow& other : SettingRows())
    if (row.IsInGroupOf(other)) group = other.Key;
  return "Setting(\n    key=" + Str(row.Key) +
         ", section=" + (row.Section == TSettingSection::Effect ? "EFFECT" : "SYMBOL") +
         ", path=" + Str(row.Path) + ", kind=" + KindName(row.Kind) +
         ", transform=" + (row.Transform == TSettingTransform::NegatedHeight ? "NEGATED_HEIGHT" : "None") +
         ",\n    value_range=" + (number ? Range(row.Value) : "None") +
         ", panel_range=" + (number ? Range(row.PanelLimits()) : "None") +
         ", bar_range=" + (number ? Range(row.BarLimits()) : "None") +
         ", file_range=" + (number || text ? Range(row.FileLimits()) : "None") +
         ",\n    panel_start=" + (started ? Value(row, row.PanelStart) : "None") +
         ", file_default=" + Value(row, row.FileDefault) +
         ",\n    panel_control=" + Str(row.PanelControl) + ", panel_caption=" + Str(row.PanelCaption) +
         ", panel_label=" + Str(row.PanelLabel) + ", panel_chars=" + std::to_string(row.PanelChars) +
         ",\n    bar_item=" + Str(row.BarItem) + ", bar_caption=" + Str(row.BarCaption) +
         ", bar_chars=" + std::to_string(row.BarChars) + ",\n    choices=" + choices +
         ",\n    switch=" + Str(group) + ")";
}

std::string Module() {
  std::string text = kHead;
  text += "SETTINGS = (\n";
  // Each row ends with a comma, so SETTINGS is still a tuple when the table has a single row.
  for (const TSettingRow& row : SettingRows()) text += Row(row) + ",\n";
  text += ")\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: velmora-settings-module OUTPUT.py\n", stderr);
    return 2;
  }
  // The module is first written to OUTPUT.py.tmp and then renamed, so OUTPUT.py is replaced only
  // after the whole text has been written.
  const std::filesystem::path out = argv[1];
  const std::filesystem::path tmp = out.string() + ".tmp";
  try {
    // A bare file name has no parent path, and then no directory is created.
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
    {
      std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
      file << Module();
      // Closing before the stream check means a failed final flush also counts as a write error.
      file.close();
      if (!file) throw std::runtime_error("cannot write '" + tmp.string() + "'");
    }
    std::filesystem::rename(tmp, out);
  } catch (const std::exception& e) {
    // The error_code overload of remove does not throw, so removing a leftover temporary file
    // inside the handler cannot raise a second exception.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    std::fprintf(stderr, "velmora-settings-module: %s\n", e.what());
    return 1;
  }
  return 0;
}
