# -*- coding: utf-8 -*-
# SPDX-License-Identifier: GPL-3.0-or-later
"""Velmora application script "gui": the controls of the main window.

Runs in the program's __main__ after "crypto".  Reaches the window's
controls by name through spam.MainForm: Qt properties on Qt controls
(spin boxes ``value``, check boxes, radio buttons and actions ``checked``,
colour swatches and colour buttons ``color`` as 0x00BBGGRR) and the
renderer's published names on the label FxLabel1 (Caption, Font.Name,
Font.Height, Effect.FontEffect.Shadow.Blur, ...).

Which control shows which setting of the label comes from the program's
settings table (the effect_schema module): a row's panel control and tool
bar item show the value at its published path.  The settings panel and the
tool bar share the effect.  The tool bar's shadow blur goes up to 255, the
panel's and the label's to 100: both show the same number, and a tool bar
value above 100 is taken as 100.
"""

import os
import sys

import dictionary
import document
import effect_schema
from effect_schema import BOOLEAN, COLOR, ENUMERATION, NEGATED_HEIGHT, PICTURE, TEXT
import spam
import tempfiles

# ---------------------------------------------------------------------------
# Styles: a font face and a caption each, from the free CJK fonts of the
# distribution.  The index is the same number in the host's style gallery
# and style list.  Caption: the style's name, what it looks like and what
# it is good for.

STYLES = [
    ("Noto Sans CJK SC",
     u"Hei \u2013 even, clean sans-serif strokes; good for signs, labels and teaching"),
    ("Noto Serif CJK SC",
     u"Song \u2013 printed serif with thin horizontals; good for posters and prints"),
    ("AR PL UKai CN",
     u"Kai \u2013 brush-written regular script; good for cards"),
    ("LXGW WenKai",
     u"Kai (modern) \u2013 light handwritten regular script; good for cards and notes"),
    ("AR PL UMing CN",
     u"Ming \u2013 classic book type with fine serifs; good for formal prints"),
    ("WenQuanYi Zen Hei",
     u"Zen Hei \u2013 heavy rounded sans-serif; good for bold prints and stencils"),
    ("WenQuanYi Micro Hei",
     u"Micro Hei \u2013 compact screen sans-serif; good for small sizes"),
    ("TW-Kai",
     u"Kai (traditional) \u2013 Taiwan standard regular script; good for teaching traditional characters"),
    ("cwTeXKai",
     u"Kai (traditional only) \u2013 elegant brush script; good for traditional-character cards and tattoos"),
    ("Smiley Sans",
     u"Display \u2013 slanted modern headline type (simplified only); good for posters and logos"),
]

# The symbol a preview shows when the label has none, and the most
# characters of the label's symbol a preview shows.
PREVIEW_TEXT = u"\u56fd"
PREVIEW_CHARS = 4

_state = {"style": 0, "default": None}

def _style_index(index):
    try:
        index = int(index)
    except (TypeError, ValueError):
        return 0
    return index if 0 <= index < len(STYLES) else 0


def _host_function(name):
    """A function of the host module, or None (not running in the program)."""
    return getattr(spam, name, None)


class _FontManager(object):
    """The styles' fonts and their preview pictures.

    A preview shows the label's symbol (its first PREVIEW_CHARS characters)
    and is rendered by the program (spam.RenderPreview) into the style's
    temporary BMP file when the gallery asks for it and the symbol is another
    than the file shows; the program reads it at once and deletes the files
    at exit.  Each style remembers which characters of its preview its own
    font has ("" when the font is missing)."""

    def __init__(self):
        self._previews = {}
        self._preview_texts = {}
        self._covered = {}

    def GetCount(self):
        return len(STYLES)

    def _preview_text(self):
        try:
            text = spam.MainForm.FxLabel1.Caption
        except Exception:
            text = u""
        return text[:PREVIEW_CHARS] or PREVIEW_TEXT

    def GetPreviewFilname(self, index):
        index = int(index)
        if not 0 <= index < len(STYLES):
            return ""
        text = self._preview_text()
        path = self._previews.get(index)
        if path and os.path.isfile(path) and self._preview_texts.get(index) == text:
            return path
        render = _host_function("RenderPreview")
        if render is None:
            return ""
        if not (path and os.path.isfile(path)):
            path = tempfiles.GetTempFileName(".bmp")
            self._previews[index] = path
        self._preview_texts.pop(index, None)
        self._covered[index] = render(text, STYLES[index][0], path)
        self._preview_texts[index] = text
        return path

    def Covered(self, index):
        """Characters of the preview text the style's font has, or None when
        its preview was not rendered."""
        return self._covered.get(index)

    def _UninstallFonts(self):
        # The styles use the system's fonts; the scripts added none.
        self._previews.clear()
        self._preview_texts.clear()


FontManager = _FontManager()


def GetFontIndex():
    return _state["style"]


def SetFontIndex(index):
    """The current style (a symbol file's style); an unknown index keeps it."""
    try:
        index = int(index)
    except (TypeError, ValueError):
        return
    if 0 <= index < len(STYLES):
        _state["style"] = index


def GetFontName(index):
    # The host asks for the font of the style it applies: that style is the
    # current one from now on (a symbol file saves it).
    index = _style_index(index)
    _state["style"] = index
    return STYLES[index][0]


def GetFontDesc(index):
    index = _style_index(index)
    face, desc = STYLES[index]
    installed = _host_function("FontInstalled")
    if installed is not None and not installed(face):
        return desc + u" (font %s not installed)" % face
    return desc


def GetTempFiles():
    """Every temporary file the scripts made; the program deletes them at exit."""
    return list(tempfiles.TEMP_FILES)


# ---------------------------------------------------------------------------
# Controls

def _form():
    return spam.MainForm


_CONTROLS = {}


def _control(name):
    """A named control of the window.  Looked up once: finding a name
    searches the whole window, and the controls live as long as it."""
    control = _CONTROLS.get(name)
    if control is None:
        control = _CONTROLS[name] = getattr(spam.MainForm, name)
    return control


def _set(obj, name, value):
    """Sets a property only when it changes (each change re-renders)."""
    if getattr(obj, name) != value:
        setattr(obj, name, value)


_SYSTEM_COLORS = {5: 0xFFFFFF, 8: 0x000000, 15: 0xF0F0F0}


def _rgb(color):
    """A colour as 0x00BBGGRR; system colours as their usual value."""
    color = int(color) & 0xFFFFFFFF
    if color & 0xFF000000:
        return _SYSTEM_COLORS.get(color & 0xFF, 0)
    return color


# The settings the panel shows for the label: a control, or radio buttons
# for each value, and a published path.  The texture picture's box is the
# host's business (UpdateTexturePicture).
_PANEL_SETTINGS = [s for s in effect_schema.SETTINGS
                   if s.path and s.kind not in (TEXT, PICTURE) and (s.panel_control or s.choices)]
# Tool bar item, panel control, property: the pairs that show one value.
_BAR_PROPERTIES = {BOOLEAN: "checked", COLOR: "color", effect_schema.INTEGER: "value"}
_BAR_PAIRS = [(s.bar_item, s.panel_control, _BAR_PROPERTIES[s.kind])
              for s in _PANEL_SETTINGS if s.bar_item]

_OWNERS = {}


def _label_property(setting):
    """(object, name) of a setting's published path on the label.  The
    objects on the way are the label's own for its whole life: looked up once."""
    parent, _, name = setting.path.rpartition(".")
    owner = _OWNERS.get(parent)
    if owner is None:
        owner = _control("FxLabel1")
        for part in parent.split(".") if parent else ():
            owner = getattr(owner, part)
        _OWNERS[parent] = owner
    return owner, name


def _chosen(choices):
    for choice in choices:
        if _control(choice.panel_control).checked:
            return choice.name
    return choices[0].name


def _choose(choices, value):
    for choice in choices:
        if choice.name == value:
            _set(_control(choice.panel_control), "checked", True)
            return


class _Holding(object):
    """Holds a Boolean property of a control True for a block and puts it back
    however the block ends; a property that is True already is left alone.

    On the label, ``Updating`` makes it ignore render requests; switching it
    off renders once if anything changed.  On the window, ``Updating`` keeps
    the controls a script sets from starting update cycles."""

    def __init__(self, obj, name="Updating"):
        self._obj, self._name, self._was = obj, name, True

    def __enter__(self):
        try:
            self._was = bool(getattr(self._obj, self._name))
        except Exception:       # a host without the property: nothing to hold
            self._was = True
        if not self._was:
            setattr(self._obj, self._name, True)
        return self._obj

    def __exit__(self, *exc):
        if not self._was:
            setattr(self._obj, self._name, False)
        return False


def _label_batch():
    """The label renders once for all the values set in the block."""
    return _Holding(_control("FxLabel1"))


def _window_updating():
    """Controls set in the block start no update cycle."""
    return _Holding(_form())


def _texture_file():
    try:
        return _control("imTexturePreview").fileName or ""
    except Exception:
        return ""


def UpdateTexturePicture():
    """The picture of the texture box onto the label's texture, when it is
    another file than the one the label has (spam.LoadTexture raises for an
    unreadable file and the label keeps its picture)."""
    path = _texture_file()
    if path == _state.get("texture", ""):
        return
    load = _host_function("LoadTexture")
    if load is None:
        return
    load(path)
    _state["texture"] = path


def _set_color(obj, name, value):
    """Sets a colour unless the current one (a system colour included)
    already shows as value."""
    if _rgb(getattr(obj, name)) != _rgb(value):
        setattr(obj, name, value)


def UpdateControl():
    """The settings panel onto the label.  Only values that differ are set,
    and all of them inside one batch: one change of the panel renders the
    label once, an unchanged panel not at all."""
    with _label_batch():
        for setting in _PANEL_SETTINGS:
            owner, name = _label_property(setting)
            if setting.kind == ENUMERATION:
                _set(owner, name, _chosen(setting.choices))
                continue
            control = _control(setting.panel_control)
            if setting.kind == COLOR:
                _set_color(owner, name, control.color)
            elif setting.kind == BOOLEAN:
                _set(owner, name, control.checked)
            else:
                value = control.value
                _set(owner, name, -value if setting.transform == NEGATED_HEIGHT else value)
        UpdateTexturePicture()


def RefreshControl():
    """The label's settings into the settings panel.  The controls set here
    start no update cycle (the window's Updating is held), also when a
    script calls this on its own."""
    with _window_updating():
        for setting in _PANEL_SETTINGS:
            owner, name = _label_property(setting)
            value = getattr(owner, name)
            if setting.kind == ENUMERATION:
                _choose(setting.choices, value)
                continue
            control = _control(setting.panel_control)
            if setting.kind == COLOR:
                _set(control, "color", _rgb(value))
            elif setting.kind == BOOLEAN:
                _set(control, "checked", value)
            else:
                if setting.transform == NEGATED_HEIGHT:
                    value = abs(value)
                _set(control, "value", max(control.minimum, min(control.maximum, value)))


def SyncSettingsPanelToToolBar():
    """The panel's values onto the tool bar.  The tool bar items set here
    start nothing: copying them back half-done would undo the panel."""
    with _window_updating():
        for bar, panel, prop in _BAR_PAIRS:
            _set(_control(bar), prop, getattr(_control(panel), prop))


def SyncToolBarToSettingsPanel():
    """The tool bar's values onto the panel and from there onto the label.
    The panel controls are set quietly and the label is updated once for
    all of them (a colour swatch would not notify at all).  The shadow
    blur: the tool bar's item goes to 255, the panel and the label to 100;
    a larger number is taken as 100 and the tool bar then shows 100."""
    changes = []
    for bar, panel, prop in _BAR_PAIRS:
        target = _control(panel)
        value = getattr(_control(bar), prop)
        if prop == "value":
            value = max(target.minimum, min(target.maximum, value))
        if getattr(target, prop) != value:
            changes.append((target, prop, value))
    if not changes:
        return
    with _window_updating():
        for target, prop, value in changes:
            setattr(target, prop, value)
    UpdateControl()
    SyncSettingsPanelToToolBar()


# ---------------------------------------------------------------------------
# The default effect, kept in memory for New.

# The label's settings New restores: every published value but the text, the
# font face and the texture picture.
_EFFECT_SETTINGS = [s for s in effect_schema.SETTINGS if s.path and s.kind not in (TEXT, PICTURE)]


def SaveCurrentEffectAsDefaultEffect():
    """Remembers the label's effect (not its text, font face or texture
    picture) as the one New restores."""
    saved = []
    for setting in _EFFECT_SETTINGS:
        owner, name = _label_property(setting)
        saved.append((owner, name, getattr(owner, name)))
    _state["default"] = saved


def ApplyDefaultEffect():
    """Puts the remembered effect back on the label, rendering once, without
    a texture picture, and shows it in the panel."""
    saved = _state["default"]
    if not saved:
        return
    with _label_batch():
        for owner, name, value in saved:
            _set(owner, name, value)
        try:
            box = _control("imTexturePreview")
        except Exception:
            box = None
        if box is not None and box.fileName:
            box.fileName = ""
        UpdateTexturePicture()
    RefreshControl()


# ---------------------------------------------------------------------------
# What a symbol file does to the controls when it is opened or saved.

document.hooks.get_style = GetFontIndex
document.hooks.set_style = SetFontIndex
document.hooks.refresh = RefreshControl
document.hooks.update_texture = UpdateTexturePicture


# ---------------------------------------------------------------------------
# Start and end

def GuiInit():
    """Sets up the controls and fills the symbol tree from the dictionary
    (themes, then level 1 by radical, then levels 2 and 3).  Without a
    usable dictionary the tree stays empty and the reason is printed."""
    _state["style"] = 0
    count = dictionary.FillSymbolTree(spam.AddNode, spam.AddSubNode, spam.NodeMoveUp)
    if not count:
        sys.stderr.write("gui: the symbol library is empty (no usable dictionary)\n")


def GuiFini():
    """The window's controls are gone; nothing may touch them."""
    _state["default"] = None
    _CONTROLS.clear()
    _OWNERS.clear()
    FontManager._previews.clear()
    FontManager._preview_texts.clear()
    FontManager._covered.clear()
