# -*- coding: utf-8 -*-
# SPDX-License-Identifier: GPL-3.0-or-later
r"""Symbol files (".sym"): the text format, its checks and safe writing.

A symbol file (".sym") keeps the user's document: the symbol's text, its font
and colours, the quality, the style and the whole effect.  It is UTF-8 text in
INI form and versioned:

    [Velmora Symbol]
    Version=1

    [Symbol]
    Text=\u56fd                 caption, escaped (see below)
    FontName=SimSun             escaped like Text; empty = keep the style's font
    Size=133                    character height in pixels
    Color=-2147483640           foreground colour
    BackColor=16777215          background colour
    Quality=aqHigh              the quality by name
    Style=0                     style index
    TexturePicture=wood.png     picture of the texture fill, escaped; may be empty

    [Effect]
    the keys of the effect's INI form, written the same way: integers in
    decimal, switches "1"/"0", enumerations as ordinals.

The keys, their kinds, ranges and defaults are the rows of the program's
settings table (the effect_schema module beside this one): the Symbol rows
and the Effect rows in table order.

Colours are 0x00BBGGRR values or system colours 0x80000000..0x800000FF, written
as signed 32-bit decimals (system colours come out negative) like the effect
settings write them; readers also take unsigned decimals and "0x"/"$" hex.

TexturePicture names the picture relative to the symbol file's folder when it
lies under that folder ("wood.png", "pictures/wood.png"), so that the file and
its pictures can move together, and absolute ("/x/wood.png") otherwise.  A
relative name is read against the symbol file's folder, never against the
current directory.  The folder is the one of the file itself, links followed.

Escapes in text values: "\\" backslash, "\n", "\r", "\t", "\uXXXX" (four hex
digits).  Writers escape every control character and leading or trailing
blanks, so a caption can hold line breaks without breaking the file.

Reading rules, so that later versions stay readable and damage is caught:
* at most MAX_SYMBOL_FILE_BYTES bytes, strict UTF-8 (a leading BOM is
  skipped), LF or CRLF line ends; other control characters are refused;
* the first section is [Velmora Symbol] with Version; a Version above
  SYMBOL_FORMAT_VERSION is refused with a message;
* section and key names ignore case; lines starting with ";" or "#" are
  comments; unknown sections and unknown keys are ignored; a section may
  appear twice, but a key of a known section only once;
* every known value is checked against its range; a missing key takes its
  default.
A refused file raises SymbolFileError naming the problem and the line.  Values
are only ever parsed as numbers, names or text: nothing from a file is
evaluated or run.
"""

import errno
import os
import stat
import tempfile

import effect_schema

SYMBOL_FORMAT_VERSION = 1
MAX_SYMBOL_FILE_BYTES = 1024 * 1024
SYMBOL_HEADER_SECTION = "Velmora Symbol"

# Kinds of values.
_INT, _BOOL, _COLOR, _ENUM, _TEXT = range(5)
_KINDS = {effect_schema.INTEGER: _INT, effect_schema.BOOLEAN: _BOOL, effect_schema.COLOR: _COLOR,
          effect_schema.ENUMERATION: _ENUM, effect_schema.TEXT: _TEXT,
          effect_schema.PICTURE: _TEXT}      # a picture is kept as the path of its file


def _field(setting):
    """(key, kind, low, high or value names, default) of a settings row: the
    symbol file's range (a text's length), or an enumeration's names."""
    kind = _KINDS[setting.kind]
    if kind == _ENUM:
        low, high = None, tuple(choice.name for choice in setting.choices)
    else:
        low, high = setting.file_range or (None, None)
    return (setting.key, kind, low, high, setting.file_default)


# The fields of the two sections, in file order.
SYMBOL_FIELDS = tuple(_field(s) for s in effect_schema.SETTINGS if s.section == effect_schema.SYMBOL)
EFFECT_FIELDS = tuple(_field(s) for s in effect_schema.SETTINGS if s.section == effect_schema.EFFECT)

_SECTIONS = {"symbol": SYMBOL_FIELDS, "effect": EFFECT_FIELDS}


class SymbolFileError(Exception):
    """A symbol file that cannot be read or written; the message says why."""


def default_symbol_state():
    """The state a file without any keys describes."""
    return {key: default for key, _kind, _lo, _hi, default in SYMBOL_FIELDS + EFFECT_FIELDS}


def is_color(value):
    return 0 <= value <= 0xFFFFFF or 0x80000000 <= value <= 0x800000FF


def _check_value(key, kind, lo, hi, value):
    """The value in its normal form, or a message saying what is wrong."""
    if kind == _BOOL:
        if isinstance(value, bool):
            return value, None
        return None, "%s must be a switch (True or False)" % key
    if kind == _ENUM:
        if isinstance(value, str) and value in hi:
            return value, None
        if isinstance(value, int) and not isinstance(value, bool) and 0 <= value < len(hi):
            return hi[value], None
        return None, "%s must be one of %s" % (key, ", ".join(hi))
    if kind == _TEXT:
        if not isinstance(value, str):
            return None, "%s must be text" % key
        if len(value) > hi:
            return None, "%s is longer than %d characters" % (key, hi)
        if key != "Text" and any(is_control(c) for c in value):
            return None, "%s contains a control character" % key
        if "\0" in value:
            return None, "%s contains a NUL character" % key
        return value, None
    if not isinstance(value, int) or isinstance(value, bool):
        return None, "%s must be a whole number" % key
    if kind == _COLOR:
        if value < 0:
            value &= 0xFFFFFFFF
        if not is_color(value):
            return None, ("%s is not a colour (0..0xFFFFFF or a system colour "
                          "0x80000000..0x800000FF)" % key)
        return value, None
    if not lo <= value <= hi:
        return None, "%s must be in %d..%d" % (key, lo, hi)
    return value, None


def validate_symbol_state(state):
    """A complete, checked copy of state (missing keys take their defaults).

    Raises SymbolFileError for a value of the wrong kind or out of range.
    """
    result = default_symbol_state()
    for key, kind, lo, hi, _default in SYMBOL_FIELDS + EFFECT_FIELDS:
        if key in state:
            value, problem = _check_value(key, kind, lo, hi, state[key])
            if problem:
                raise SymbolFileError(problem)
            result[key] = value
    return result


def is_control(c):
    o = ord(c)
    return o < 0x20 or 0x7F <= o <= 0x9F or o in (0x2028, 0x2029)


def _escape(text):
    out = []
    last = len(text) - 1
    for i, c in enumerate(text):
        if c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        elif is_control(c) or (c.isspace() and (i == 0 or i == last)) or c == "\ufeff":
            out.append("\\u%04x" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def _unescape(text, key, line_no):
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        nxt = text[i + 1] if i + 1 < n else ""
        if nxt in ("\\", "n", "r", "t"):
            out.append({"\\": "\\", "n": "\n", "r": "\r", "t": "\t"}[nxt])
            i += 2
        elif nxt == "u":
            digits = text[i + 2:i + 6]
            if len(digits) != 4 or any(d not in "0123456789abcdefABCDEF" for d in digits):
                raise _line_error(line_no, "%s has a broken \\u escape (four hex digits expected)" % key)
            code = int(digits, 16)
            if 0xD800 <= code <= 0xDFFF:
                raise _line_error(line_no, "%s escapes a lone surrogate" % key)
            out.append(chr(code))
            i += 6
        else:
            raise _line_error(line_no, "%s has an unknown escape \"\\%s\"" % (key, nxt))
    return "".join(out)


def _line_error(line_no, message):
    return SymbolFileError("line %d: %s" % (line_no, message))


def _parse_int(text):
    """A decimal (optionally signed) or "0x"/"$" hexadecimal integer, else None."""
    t = text.strip()
    if not t or len(t) > 24:
        return None
    sign = 1
    if t[0] in "+-":
        sign = -1 if t[0] == "-" else 1
        t = t[1:]
    if t[:2] in ("0x", "0X"):
        digits, base, allowed = t[2:], 16, "0123456789abcdefABCDEF"
    elif t[:1] == "$":
        digits, base, allowed = t[1:], 16, "0123456789abcdefABCDEF"
    else:
        digits, base, allowed = t, 10, "0123456789"
    if not digits or any(d not in allowed for d in digits):
        return None
    return sign * int(digits, base)


def _parse_value(key, kind, lo, hi, raw, line_no):
    if kind == _TEXT:
        value = _unescape(raw, key, line_no)
    elif kind == _BOOL:
        low = raw.lower()
        if low in ("1", "true"):
            value = True
        elif low in ("0", "false"):
            value = False
        else:
            raise _line_error(line_no, "%s must be 1 or 0, not \"%s\"" % (key, shorten(raw)))
    elif kind == _ENUM:
        number = _parse_int(raw)
        if number is not None:
            value = number
        else:
            by_lower = {name.lower(): name for name in hi}
            if raw.lower() not in by_lower:
                raise _line_error(line_no, "%s must be one of %s, not \"%s\""
                                  % (key, ", ".join(hi), shorten(raw)))
            value = by_lower[raw.lower()]
    else:
        value = _parse_int(raw)
        if value is None:
            raise _line_error(line_no, "%s is not a number: \"%s\"" % (key, shorten(raw)))
        if kind == _COLOR and value < -0x80000000:
            raise _line_error(line_no, "%s is not a colour" % key)
    value, problem = _check_value(key, kind, lo, hi, value)
    if problem:
        raise _line_error(line_no, problem)
    return value


def shorten(text, limit=40):
    return text if len(text) <= limit else text[:limit] + "..."


def _decode(data):
    if len(data) > MAX_SYMBOL_FILE_BYTES:
        raise SymbolFileError("the file is larger than %d bytes; it is not a symbol file"
                              % MAX_SYMBOL_FILE_BYTES)
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        line_no = data.count(b"\n", 0, e.start) + 1
        raise _line_error(line_no, "the file is not UTF-8 text (byte 0x%02x at offset %d)"
                          % (data[e.start], e.start)) from None


def parse_symbol_text(text):
    """Parses the text (str, or bytes in UTF-8) of a symbol file into a complete
    state dictionary (see default_symbol_state for its keys).

    Raises SymbolFileError, naming the problem and the line, for anything that
    is not a symbol file this version can read.
    """
    if isinstance(text, (bytes, bytearray)):
        text = _decode(bytes(text))
    elif not isinstance(text, str):
        raise SymbolFileError("a symbol file is text")
    elif len(text) > MAX_SYMBOL_FILE_BYTES:
        raise SymbolFileError("the file is larger than %d bytes; it is not a symbol file"
                              % MAX_SYMBOL_FILE_BYTES)
    if text.startswith("\ufeff"):
        text = text[1:]
    if not text.strip():
        raise SymbolFileError("the file is empty")

    state = default_symbol_state()
    seen = {}
    section = None          # lower-case name of the current section
    header_seen = False
    version = None
    for line_no, line in enumerate(text.split("\n"), 1):
        if line.endswith("\r"):
            line = line[:-1]
        for c in line:
            if c != "\t" and is_control(c):
                raise _line_error(line_no, "control character U+%04X in the file" % ord(c))
        stripped = line.strip()
        if not stripped or stripped[0] in ";#":
            continue
        if stripped[0] == "[":
            if not stripped.endswith("]"):
                raise _line_error(line_no, "section header without \"]\"")
            section = stripped[1:-1].strip().lower()
            if not header_seen:
                if section != SYMBOL_HEADER_SECTION.lower():
                    raise _line_error(line_no, "not a Velmora symbol file (it must start with [%s])"
                                      % SYMBOL_HEADER_SECTION)
                header_seen = True
            continue
        if not header_seen:
            raise _line_error(line_no, "not a Velmora symbol file (it must start with [%s])"
                              % SYMBOL_HEADER_SECTION)
        if "=" not in stripped:
            raise _line_error(line_no, "expected Key=Value")
        key, raw = stripped.split("=", 1)
        key = key.strip()
        raw = raw.strip(" \t")
        if not key:
            raise _line_error(line_no, "a value without a key")
        if section == SYMBOL_HEADER_SECTION.lower():
            if key.lower() == "version":
                if version is not None:
                    raise _line_error(line_no, "Version is given twice")
                version = _parse_int(raw)
                if version is None or version < 1:
                    raise _line_error(line_no, "Version must be a positive whole number, not \"%s\""
                                      % shorten(raw))
                if version > SYMBOL_FORMAT_VERSION:
                    raise _line_error(line_no, "the file has format version %d; this Velmora reads "
                                      "version %d and older: a newer Velmora wrote it"
                                      % (version, SYMBOL_FORMAT_VERSION))
            continue
        fields = _SECTIONS.get(section)
        if fields is None:
            continue            # a section of a later version
        for name, kind, lo, hi, _default in fields:
            if name.lower() == key.lower():
                if name in seen:
                    raise _line_error(line_no, "%s is given twice (first on line %d)"
                                      % (name, seen[name]))
                seen[name] = line_no
                state[name] = _parse_value(name, kind, lo, hi, raw, line_no)
                break
        # other keys belong to a later version and are ignored
    if not header_seen:
        raise SymbolFileError("not a Velmora symbol file (it must start with [%s])"
                              % SYMBOL_HEADER_SECTION)
    if version is None:
        raise SymbolFileError("the [%s] section has no Version" % SYMBOL_HEADER_SECTION)
    return state


def _signed32(value):
    return value - 0x100000000 if value >= 0x80000000 else value


def symbol_to_text(state):
    """The text of a symbol file for state (missing keys take their defaults).

    Raises SymbolFileError for a value out of its range, so a file is never
    written that could not be read back.
    """
    full = validate_symbol_state(state)
    lines = ["[%s]" % SYMBOL_HEADER_SECTION, "Version=%d" % SYMBOL_FORMAT_VERSION]
    for title, fields in (("Symbol", SYMBOL_FIELDS), ("Effect", EFFECT_FIELDS)):
        lines.append("")
        lines.append("[%s]" % title)
        for key, kind, _lo, names, _default in fields:
            value = full[key]
            if kind == _TEXT:
                text = _escape(value)
            elif kind == _BOOL:
                text = "1" if value else "0"
            elif kind == _COLOR:
                text = str(_signed32(value))
            elif kind == _ENUM:
                # The effect's enumerations are stored as ordinals, the way the
                # effect settings write them; the symbol's by name.
                text = value if fields is SYMBOL_FIELDS else str(names.index(value))
            else:
                text = str(value)
            lines.append("%s=%s" % (key, text))
    return "\n".join(lines) + "\n"


def read_symbol_file(path):
    """Reads and parses a symbol file; SymbolFileError names the file."""
    try:
        # Non-blocking open, so a named pipe or device cannot hang the window;
        # anything but a regular file is refused before reading.
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        with os.fdopen(fd, "rb") as f:
            if not stat.S_ISREG(os.fstat(f.fileno()).st_mode):
                raise SymbolFileError("Cannot open symbol file \"%s\": it is not a regular file" % path)
            data = f.read(MAX_SYMBOL_FILE_BYTES + 1)
    except OSError as e:
        raise SymbolFileError("Cannot open symbol file \"%s\": %s" % (path, e.strerror or e)) from None
    try:
        return parse_symbol_text(data)
    except SymbolFileError as e:
        raise SymbolFileError("Cannot open symbol file \"%s\": %s" % (path, e)) from None


# Links followed before a path counts as a loop (the system's own limit).
_MAX_LINKS = 40


def _write_target(path):
    """The file that writing to path replaces or creates, and its status (None
    for a new file): symbolic links of the last part followed, relative link
    targets taken from the link's folder.  Raises OSError for a link loop or
    a target that is not a regular file."""
    target = path
    for _ in range(_MAX_LINKS + 1):
        try:
            st = os.lstat(target)
        except FileNotFoundError:
            return target, None         # a new file, also at the end of a dangling link
        if stat.S_ISLNK(st.st_mode):
            target = os.path.join(os.path.dirname(target), os.readlink(target))
            continue
        if stat.S_ISDIR(st.st_mode):
            raise IsADirectoryError(errno.EISDIR, "it is a folder, not a file")
        if not stat.S_ISREG(st.st_mode):
            raise OSError(errno.EINVAL, "it is not a regular file (a device, FIFO or socket)")
        return target, st
    raise OSError(errno.ELOOP, os.strerror(errno.ELOOP))


def _file_folder(path):
    """The real folder of the symbol file at path (links followed)."""
    try:
        target, _st = _write_target(path)
    except OSError:
        target = path
    return os.path.realpath(os.path.dirname(os.path.abspath(target)))


def picture_name_for_file(picture, path):
    """How the symbol file at path names the texture picture: relative to the
    file's folder when the picture lies under it, absolute otherwise; "" stays
    ""."""
    if not picture:
        return ""
    absolute = os.path.abspath(picture)
    # The picture's folder in its real form, so that it compares with the
    # file's; the picture's own name is kept even when it is a link.
    absolute = os.path.join(os.path.realpath(os.path.dirname(absolute)), os.path.basename(absolute))
    folder = _file_folder(path)
    if os.path.commonpath([folder, absolute]) == folder and absolute != folder:
        return os.path.relpath(absolute, folder)
    return absolute


def picture_path_from_file(name, path):
    """The texture picture that a name read from the symbol file at path
    means: a relative name is taken from the file's folder, never from the
    current directory; "" stays ""."""
    if not name:
        return ""
    if os.path.isabs(name):
        return name
    return os.path.normpath(os.path.join(_file_folder(path), name))


def write_text_atomic(path, text):
    """Writes text (UTF-8) to path through a temporary file in the same folder,
    flushed to disk and renamed over path.  A symbolic link is written
    through (the file it points to is replaced, the link stays), an existing
    file keeps its permission bits (and its owner where allowed), and a
    target that is not a regular file (a folder, device, FIFO or socket) is
    refused.  On failure the temporary file is removed, an existing file is
    untouched and SymbolFileError names the file."""
    data = text.encode("utf-8")
    tmp = None
    try:
        target, existing = _write_target(path)
        folder = os.path.dirname(os.path.abspath(target))
        fd, tmp = tempfile.mkstemp(prefix=".velmora-", suffix=".tmp", dir=folder)
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        if existing is not None:
            mode = stat.S_IMODE(existing.st_mode) & 0o777
            try:
                os.chown(tmp, existing.st_uid, existing.st_gid)
            except OSError:
                pass            # not permitted: the file belongs to the writer, as a new one would
        else:
            umask = os.umask(0)
            os.umask(umask)
            mode = 0o666 & ~umask
        os.chmod(tmp, mode)
        os.replace(tmp, target)
        tmp = None
        try:
            dir_fd = os.open(folder, os.O_RDONLY)
            try:
                os.fsync(dir_fd)
            finally:
                os.close(dir_fd)
        except OSError:
            pass                # the file itself is written; the folder sync is best effort
    except OSError as e:
        raise SymbolFileError("Cannot save symbol file \"%s\": %s" % (path, e.strerror or e)) from None
    finally:
        if tmp is not None:
            try:
                os.unlink(tmp)
            except OSError:
                pass
