# -*- coding: utf-8 -*-
"""Velmora application script "gui": the controls of the main window.

Runs in the program's __main__ after "crypto".  Reaches the window's
controls by name through spam.MainForm: Qt properties on Qt controls
(spin boxes ``value``, check boxes, radio buttons and actions ``checked``,
colour swatches and colour buttons ``color`` as 0x00BBGGRR) and the
renderer's published names on the label FxLabel1 (Caption, Font.Name,
Font.Height, Effect.FontEffect.Shadow.Blur, ...).

The settings panel and the tool bar share the effect.  The tool bar's
shadow blur goes up to 255, the panel's and the label's to 100: both show
the same number, and a tool bar value above 100 is taken as 100.
"""

import spam

# ---------------------------------------------------------------------------
# Styles: a font and a caption each.  The index is the same number in the
# host's style gallery and style list.

STYLES = [
    ("Noto Sans CJK SC", u"Hei"),
    ("Noto Serif CJK SC", u"Song"),
    ("AR PL UKai CN", u"Kai"),
    ("AR PL UMing CN", u"Ming"),
]

_state = {"style": 0, "default": None}

# Temporary files the scripts made (crypto's GetTempFileName adds to this
# list); the program deletes them at exit.
try:
    _TEMP_FILES
except NameError:
    _TEMP_FILES = []


def _style_index(index):
    try:
        index = int(index)
    except (TypeError, ValueError):
        return 0
    return index if 0 <= index < len(STYLES) else 0


class _FontManager(object):
    """The styles' fonts and preview pictures."""

    def GetCount(self):
        return len(STYLES)

    def GetPreviewFilname(self, index):
        # No preview pictures yet: the gallery shows the captions.
        return ""

    def _UninstallFonts(self):
        # The styles use installed fonts; nothing was added.
        pass


FontManager = _FontManager()


def GetFontIndex():
    return _state["style"]


def GetFontName(index):
    return STYLES[_style_index(index)][0]


def GetFontDesc(index):
    return STYLES[_style_index(index)][1]


def GetTempFiles():
    return list(_TEMP_FILES)


# ---------------------------------------------------------------------------
# Controls

def _form():
    return spam.MainForm


def _control(name):
    return getattr(spam.MainForm, name)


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


QUALITIES = [("rbHigh", "aqHigh"), ("rbqNormal", "aqNormal"), ("rbLow", "aqLow"), ("rbNone", "aqNone")]
GRADUAL_STYLES = [("rbLeftToRight", "gsLeftToRight"), ("rbRightToLeft", "gsRightToLeft"),
                  ("rbTopToBottom", "gsTopToBottom"), ("rbBottomToTop", "gsBottomToTop"),
                  ("rbCenterToLR", "gsCenterToLR"), ("rbCenterToTB", "gsCenterToTB")]
TEXTURE_MODES = [("rbTile", "tmTiled"), ("rbStretched", "tmStretched"), ("rbCenter", "tmCenter"),
                 ("rbNormal", "tmNormal")]

# Spin edits and check boxes of the panel and the label property each one
# stands for, relative to Effect.FontEffect.
_SHADOW_VALUES = [("seShadowBlur", "Blur"), ("seShadowAlpha", "Alpha"),
                  ("seOffsetX", "OffsetX"), ("seOffsetY", "OffsetY")]
_OTHER_VALUES = [("seBlur", "Blur"), ("seAlpha", "Alpha"), ("seAngle", "Angle"),
                 ("seNoise", "Noise"), ("seSpray", "Spray")]
_OTHER_SWITCHES = [("cbOutline", "Outline"), ("cbHorzMirror", "HorzMirror"),
                   ("cbVertMirror", "VertMirror")]


def _chosen(choices):
    for radio, value in choices:
        if _control(radio).checked:
            return value
    return choices[0][1]


def _choose(choices, value):
    for radio, name in choices:
        if name == value:
            _set(_control(radio), "checked", True)
            return


def UpdateControl():
    """The settings panel onto the label."""
    label = _control("FxLabel1")
    font = label.Font
    _set(font, "Height", -_control("seFontSize").value)
    _set(font, "Color", _control("spForeground").color)
    effect = label.Effect
    _set(effect, "BackColor", _control("spBackground").color)
    _set(effect, "Quality", _chosen(QUALITIES))
    fx = effect.FontEffect

    shadow = fx.Shadow
    _set(shadow, "Enabled", _control("cbShadow").checked)
    _set(shadow, "Color", _control("spShadow").color)
    for spin, name in _SHADOW_VALUES:
        _set(shadow, name, _control(spin).value)

    gradual = fx.Gradual
    _set(gradual, "Enabled", _control("cbGradual").checked)
    _set(gradual, "StartColor", _control("spStartColor").color)
    _set(gradual, "EndColor", _control("spEndColor").color)
    _set(gradual, "Style", _chosen(GRADUAL_STYLES))

    texture = fx.Texture
    _set(texture, "Enabled", _control("cbTexture").checked)
    _set(texture, "Mode", _chosen(TEXTURE_MODES))

    for spin, name in _OTHER_VALUES:
        _set(fx, name, _control(spin).value)
    for check, name in _OTHER_SWITCHES:
        _set(fx, name, _control(check).checked)


def RefreshControl():
    """The label's settings into the settings panel."""
    label = _control("FxLabel1")
    font = label.Font
    _set(_control("seFontSize"), "value", abs(font.Height))
    _set(_control("spForeground"), "color", _rgb(font.Color))
    effect = label.Effect
    _set(_control("spBackground"), "color", _rgb(effect.BackColor))
    _choose(QUALITIES, effect.Quality)
    fx = effect.FontEffect

    shadow = fx.Shadow
    _set(_control("cbShadow"), "checked", shadow.Enabled)
    _set(_control("spShadow"), "color", _rgb(shadow.Color))
    for spin, name in _SHADOW_VALUES:
        _set(_control(spin), "value", getattr(shadow, name))

    gradual = fx.Gradual
    _set(_control("cbGradual"), "checked", gradual.Enabled)
    _set(_control("spStartColor"), "color", _rgb(gradual.StartColor))
    _set(_control("spEndColor"), "color", _rgb(gradual.EndColor))
    _choose(GRADUAL_STYLES, gradual.Style)

    texture = fx.Texture
    _set(_control("cbTexture"), "checked", texture.Enabled)
    _choose(TEXTURE_MODES, texture.Mode)

    for spin, name in _OTHER_VALUES:
        _set(_control(spin), "value", getattr(fx, name))
    for check, name in _OTHER_SWITCHES:
        _set(_control(check), "checked", getattr(fx, name))


# Tool bar item, panel control, property: the pairs that show one value.
_BAR_PAIRS = [
    ("dxbOuline", "cbOutline", "checked"),
    ("dxbVertMirror", "cbVertMirror", "checked"),
    ("dxbHorzMirror", "cbHorzMirror", "checked"),
    ("dxbShadowEnabled", "cbShadow", "checked"),
    ("dxbForegroundColor", "spForeground", "color"),
    ("dxbBackgroundColor", "spBackground", "color"),
    ("dxbShadowColor", "spShadow", "color"),
    ("dxbSize", "seFontSize", "value"),
    ("dxbYOffset", "seOffsetY", "value"),
    ("dxbXOffset", "seOffsetX", "value"),
    ("dxbBlur", "seShadowBlur", "value"),
    ("dxbAlpha", "seShadowAlpha", "value"),
    ("dxbOtherAngle", "seAngle", "value"),
    ("dxbOtherAlpha", "seAlpha", "value"),
    ("dxbOtherBlur", "seBlur", "value"),
    ("dxbNoise", "seNoise", "value"),
    ("dxbSpray", "seSpray", "value"),
]


def SyncSettingsPanelToToolBar():
    for bar, panel, prop in _BAR_PAIRS:
        _set(_control(bar), prop, getattr(_control(panel), prop))


def SyncToolBarToSettingsPanel():
    for bar, panel, prop in _BAR_PAIRS:
        target = _control(panel)
        value = getattr(_control(bar), prop)
        if prop == "value":
            # A value beyond the panel's range (the tool bar's blur goes to
            # 255) is taken as the nearest one the panel has.
            value = max(target.minimum, min(target.maximum, value))
        _set(target, prop, value)


# ---------------------------------------------------------------------------
# The default effect, kept in memory for New.

_EFFECT_PATHS = [
    ("Font", "Height"), ("Font", "Color"),
    ("Effect", "BackColor"), ("Effect", "Quality"),
] + [("Effect.FontEffect.Shadow", n) for n in ("Enabled", "Color", "Blur", "Alpha", "OffsetX", "OffsetY")] \
  + [("Effect.FontEffect.Gradual", n) for n in ("Enabled", "Style", "StartColor", "EndColor")] \
  + [("Effect.FontEffect.Texture", n) for n in ("Enabled", "Mode")] \
  + [("Effect.FontEffect", n) for n in ("Alpha", "Blur", "Angle", "Noise", "Spray", "Outline",
                                        "HorzMirror", "VertMirror")]


def _object_at(path):
    obj = _control("FxLabel1")
    for part in path.split("."):
        obj = getattr(obj, part)
    return obj


def SaveCurrentEffectAsDefaultEffect():
    _state["default"] = [(path, name, getattr(_object_at(path), name)) for path, name in _EFFECT_PATHS]


def ApplyDefaultEffect():
    saved = _state["default"]
    if not saved:
        return
    for path, name, value in saved:
        _set(_object_at(path), name, value)
    RefreshControl()


# ---------------------------------------------------------------------------
# Start and end

def GuiInit():
    """Sets up the controls and fills the symbol tree."""
    _state["style"] = 0
    FillSymbolTree(spam.AddNode, spam.AddSubNode, spam.NodeMoveUp)


def GuiFini():
    """The window's controls are gone; nothing may touch them."""
    _state["default"] = None
