# -*- coding: utf-8 -*-
# SPDX-License-Identifier: GPL-3.0-or-later
"""The document on the main window: the label's settings as a symbol state,
and saving and opening symbol files through the program's MainForm.

The file format itself is the symfile module's; this module only maps the
label (reached through the host module spam) to and from its states, row by
row of the settings table (the effect_schema module): each row's published
path on the label holds its value.
"""

import os
import sys

import effect_schema
from effect_schema import BOOLEAN, COLOR, ENUMERATION, NEGATED_HEIGHT, PICTURE, TEXT
from symfile import (is_color, is_control, picture_name_for_file, picture_path_from_file,
                     read_symbol_file, symbol_to_text, validate_symbol_state, write_text_atomic)


def _split(path):
    """("Effect.FontEffect.Shadow", "Blur") of "Effect.FontEffect.Shadow.Blur"."""
    parent, _, name = path.rpartition(".")
    return parent, name


# The rows the label holds, apart from the texture picture (the picture box
# holds its file); the style, the one row without a path, is the gui
# script's; the caption is set last, so the label measures it with
# everything else in place.
_LABEL_ROWS = [s for s in effect_schema.SETTINGS if s.path and s.kind != PICTURE]
_PICTURE = [s for s in effect_schema.SETTINGS if s.kind == PICTURE][0]
_STYLE = [s for s in effect_schema.SETTINGS if not s.path][0]
_CAPTION = [s for s in _LABEL_ROWS if s.path == "Caption"][0]
# Switched groups: a switch and the rows it switches.
_SWITCHES = set(s.switch for s in _LABEL_ROWS if s.switch)
_GROUPS = [(switch, [s for s in _LABEL_ROWS if s.switch == switch.key])
           for switch in _LABEL_ROWS if switch.key in _SWITCHES]
_PLAIN_ROWS = [s for s in _LABEL_ROWS
               if s is not _CAPTION and not s.switch and s.key not in _SWITCHES]

# Messages about the last LoadSymFile that did not stop it (a missing picture).
_LOAD_WARNINGS = []

def _main_form():
    import spam             # the host's module; only there when run inside Velmora
    return spam.MainForm


class _Hooks(object):
    """What the controls' side of the program does around a document: the
    gui script fills these in when it starts.  Unset hooks are skipped, so
    the functions here also work without it (and in tests)."""

    def __init__(self):
        self.get_style = None         # () -> current style index
        self.set_style = None         # (index) -> None: make it the current style
        self.refresh = None           # () -> None: show the label's settings in the panel
        self.update_texture = None    # () -> None: the texture box's picture onto the label


hooks = _Hooks()


def _optional_attr(obj, name, default=None):
    try:
        return getattr(obj, name)
    except Exception:       # the bridge raises for unknown names
        return default


def _clamp(value, lo, hi):
    return max(lo, min(hi, value))


def _as_color(value, default):
    if isinstance(value, bool) or not isinstance(value, int):
        return default
    value &= 0xFFFFFFFF
    if is_color(value):
        return value
    # Outside the known forms: keep red, green and blue of a plain value.
    return value & 0xFFFFFF if value < 0x80000000 else default


def _as_enum(value, names, default):
    if isinstance(value, str) and value in names:
        return value
    if isinstance(value, int) and not isinstance(value, bool) and 0 <= value < len(names):
        return names[value]
    return default


def _owner(label, parent, cache):
    """The object at the path parent below the label, looked up once per call."""
    obj = cache.get(parent)
    if obj is None:
        obj = label
        for part in parent.split(".") if parent else ():
            obj = getattr(obj, part)
        cache[parent] = obj
    return obj


def _state_value(setting, value):
    """A value read from the label in the form and range of the symbol file
    (the label stores what it is given; a saved file must always load)."""
    if setting.kind == TEXT:
        return str(value or "")
    if setting.kind == BOOLEAN:
        return bool(value)
    if setting.kind == COLOR:
        return _as_color(value, setting.file_default)
    if setting.kind == ENUMERATION:
        return _as_enum(value, [c.name for c in setting.choices], setting.file_default)
    value = int(value)
    if setting.transform == NEGATED_HEIGHT:
        value = abs(value)
    return _clamp(value, *setting.file_range)


def _label_value(setting, value):
    """A state's value as the label's property takes it."""
    return -value if setting.transform == NEGATED_HEIGHT else value


def collect_symbol_state(form, caption=None):
    """The current symbol as a state dictionary, read from the main window.

    Values outside a field's range (the label stores what it is given) are
    brought into range so the saved file always loads.
    """
    label = form.FxLabel1
    owners = {}
    state = {s.key: s.file_default for s in effect_schema.SETTINGS}
    for setting in _LABEL_ROWS:
        parent, name = _split(setting.path)
        state[setting.key] = _state_value(setting, getattr(_owner(label, parent, owners), name))
    if caption is not None:
        state[_CAPTION.key] = str(caption)
    get_index = hooks.get_style
    if get_index is not None:
        try:
            state[_STYLE.key] = _clamp(int(get_index()), *_STYLE.file_range)
        except (TypeError, ValueError):
            pass
    preview = _optional_attr(form, _PICTURE.panel_control)
    picture = _optional_attr(preview, "fileName", "") if preview is not None else ""
    if isinstance(picture, str) and len(picture) <= _PICTURE.file_range[1] \
            and not any(is_control(c) for c in picture):
        state[_PICTURE.key] = picture
    return state


def _apply_switched(group, enabled, values):
    # Values of a switched-off group change silently, so switch off first and
    # on last: the label renders once for the group, not once per value.
    if not enabled:
        group.Enabled = False
    for name, value in values:
        setattr(group, name, value)
    if enabled:
        group.Enabled = True


def apply_symbol_state(form, state):
    """Sets the label of the main window to a checked state dictionary.  An
    empty font name keeps the style's font."""
    label = form.FxLabel1
    owners = {}
    for setting in _PLAIN_ROWS:
        value = state[setting.key]
        if setting.kind == TEXT and not value:
            continue
        parent, name = _split(setting.path)
        setattr(_owner(label, parent, owners), name, _label_value(setting, value))
    for switch, values in _GROUPS:
        parent, _ = _split(switch.path)
        _apply_switched(_owner(label, parent, owners), state[switch.key],
                        [(_split(s.path)[1], state[s.key]) for s in values])
    setattr(label, _CAPTION.path, state[_CAPTION.key])


def SaveSymFile(path, caption=None):
    """Saves the current symbol to path (the host passes the label's caption).

    The texture picture is named relative to the file's folder when it lies
    under it (see symfile).  The old file stays intact when the write fails;
    SymbolFileError then says why and the host shows it.  Returns True.
    """
    state = collect_symbol_state(_main_form(), caption)
    state["TexturePicture"] = picture_name_for_file(state["TexturePicture"], path)
    write_text_atomic(path, symbol_to_text(state))
    return True


def LoadSymFile(path):
    """Opens a symbol file and makes it the current symbol.

    A file that cannot be read or is not a valid symbol file raises
    SymbolFileError before anything is changed: the host shows the message in
    an error box, which tells the user why, where a False result would only
    leave the caption unchanged.  If setting the label fails halfway, the
    previous symbol is put back.  A relative texture picture name is taken
    from the file's folder.  A texture picture that no longer exists is
    reported on the console (see LastLoadWarnings) and the rest still loads.
    Returns True.
    """
    state = read_symbol_file(path)
    del _LOAD_WARNINGS[:]
    picture = picture_path_from_file(state["TexturePicture"], path)
    state["TexturePicture"] = picture
    if picture and not os.path.isfile(picture):
        _LOAD_WARNINGS.append("The texture picture \"%s\" of \"%s\" was not found; the symbol "
                              "is loaded without it." % (picture, path))
        picture = ""
        state["TexturePicture"] = ""
    form = _main_form()
    label = form.FxLabel1
    # The label renders once for the whole file (its Updating state holds
    # back render requests until it is switched off again).
    batch = _optional_attr(label, "Updating", True) is False
    if batch:
        label.Updating = True
    try:
        before = collect_symbol_state(form)
        try:
            apply_symbol_state(form, state)
        except Exception:
            try:
                apply_symbol_state(form, validate_symbol_state(before))
            except Exception:
                pass
            raise
        preview = _optional_attr(form, "imTexturePreview")
        if preview is not None and _optional_attr(preview, "fileName") is not None:
            preview.fileName = picture
            if preview.fileName != picture:
                # Not a picture the program can read: the symbol loads without it.
                _LOAD_WARNINGS.append("The texture picture \"%s\" of \"%s\" could not be read (%s); the "
                                      "symbol is loaded without it." % (picture, path, preview.loadError))
                preview.fileName = ""
        texture = hooks.update_texture
        if texture is not None:
            texture()
        set_index = hooks.set_style
        if set_index is not None:
            set_index(state["Style"])
        refresh = hooks.refresh
        if refresh is not None:
            refresh()
    finally:
        if batch:
            label.Updating = False
    for message in _LOAD_WARNINGS:
        sys.stderr.write(message + "\n")
    return True


def LastLoadWarnings():
    """Messages about the last LoadSymFile that did not stop it."""
    return list(_LOAD_WARNINGS)


def ExtractFilename(path):
    """The window caption after a file is opened: "<name> - Velmora", with the
    file's name without folder and without its ".sym" extension (other
    extensions are kept, so "a.b.sym" shows "a.b").  Control characters in
    the name are shown as "?"."""
    name = os.path.basename(str(path).rstrip("/"))
    stem, ext = os.path.splitext(name)
    if ext.lower() == ".sym" and stem:
        name = stem
    name = "".join("?" if is_control(c) else c for c in name)
    return "%s - Velmora" % name if name else "Velmora"
