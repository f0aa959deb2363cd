# -*- coding: utf-8 -*-
"""The document on the main window: the label's settings as a symbol state,
and saving and opening symbol files through the program's MainForm.

The file format itself is the symfile module's; this module only maps the
label (reached through the host module spam) to and from its states.
"""

import os
import sys

from symfile import (CL_BTN_FACE, CL_WINDOW_TEXT, GRADUAL_STYLE_NAMES, MAX_NAME_CHARS,
                     QUALITY_NAMES, TEXTURE_MODE_NAMES, is_color, is_control,
                     picture_name_for_file, picture_path_from_file,
                     read_symbol_file, symbol_to_text, validate_symbol_state,
                     write_text_atomic)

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


def collect_symbol_state(form, caption=None):
    """The current symbol as a state dictionary, read from the main window.

    Values outside a field's range (the label stores what it is given) are
    brought into range so the saved file always loads.
    """
    label = form.FxLabel1
    effect = label.Effect
    fx = effect.FontEffect
    shadow, gradual, texture = fx.Shadow, fx.Gradual, fx.Texture
    height = label.Font.Height
    state = {
        "Text": str(label.Caption if caption is None else caption),
        "FontName": str(label.Font.Name or ""),
        "Size": _clamp(abs(int(height)), 1, 280),
        "Color": _as_color(label.Font.Color, CL_WINDOW_TEXT),
        "BackColor": _as_color(effect.BackColor, CL_BTN_FACE),
        "Quality": _as_enum(effect.Quality, QUALITY_NAMES, "aqHigh"),
        "Style": 0,
        "TexturePicture": "",
        "Alpha": _clamp(int(fx.Alpha), 0, 100),
        "Blur": _clamp(int(fx.Blur), 0, 100),
        "Noise": _clamp(int(fx.Noise), 0, 255),
        "Spray": _clamp(int(fx.Spray), 0, 255),
        "Angle": _clamp(int(fx.Angle), -360, 360),
        "Outline": bool(fx.Outline),
        "HorzMirror": bool(fx.HorzMirror),
        "VertMirror": bool(fx.VertMirror),
        "Shadow": bool(shadow.Enabled),
        "ShadowAlpha": _clamp(int(shadow.Alpha), 0, 100),
        "ShadowBlur": _clamp(int(shadow.Blur), 0, 255),
        "ShadowColor": _as_color(shadow.Color, 0x444444),
        "ShadowOffsetX": _clamp(int(shadow.OffsetX), -20, 20),
        "ShadowOffsetY": _clamp(int(shadow.OffsetY), -20, 20),
        "Gradual": bool(gradual.Enabled),
        "GradualStartColor": _as_color(gradual.StartColor, 0xFFFFFF),
        "GradualEndColor": _as_color(gradual.EndColor, 0),
        "GradualStyle": _as_enum(gradual.Style, GRADUAL_STYLE_NAMES, "gsLeftToRight"),
        "Texture": bool(texture.Enabled),
        "TextureMode": _as_enum(texture.Mode, TEXTURE_MODE_NAMES, "tmTiled"),
    }
    get_index = hooks.get_style
    if get_index is not None:
        try:
            state["Style"] = _clamp(int(get_index()), 0, 9999)
        except (TypeError, ValueError):
            pass
    preview = _optional_attr(form, "imTexturePreview")
    picture = _optional_attr(preview, "fileName", "") if preview is not None else ""
    if isinstance(picture, str) and len(picture) <= MAX_NAME_CHARS \
            and not any(is_control(c) for c in picture):
        state["TexturePicture"] = picture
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
    """Sets the label of the main window to a checked state dictionary."""
    label = form.FxLabel1
    effect = label.Effect
    fx = effect.FontEffect
    if state["FontName"]:
        label.Font.Name = state["FontName"]
    label.Font.Height = -state["Size"]
    label.Font.Color = state["Color"]
    effect.Quality = state["Quality"]
    effect.BackColor = state["BackColor"]
    for key in ("Alpha", "Blur", "Noise", "Spray", "Angle", "Outline", "HorzMirror", "VertMirror"):
        setattr(fx, key, state[key])
    _apply_switched(fx.Shadow, state["Shadow"], (
        ("Alpha", state["ShadowAlpha"]), ("Blur", state["ShadowBlur"]),
        ("Color", state["ShadowColor"]), ("OffsetX", state["ShadowOffsetX"]),
        ("OffsetY", state["ShadowOffsetY"])))
    _apply_switched(fx.Gradual, state["Gradual"], (
        ("StartColor", state["GradualStartColor"]), ("EndColor", state["GradualEndColor"]),
        ("Style", state["GradualStyle"])))
    _apply_switched(fx.Texture, state["Texture"], (("Mode", state["TextureMode"]),))
    label.Caption = state["Text"]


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
