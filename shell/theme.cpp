/*
 * Applies one of four looks to the whole application and remembers the choice in QSettings under a
 * single key. The first ApplyTheme records, once, the name of the style in use; System goes back
 * to that style and an empty palette. Light and Dark put Fusion in place with a fully built
 * palette. Classic builds its palette on the style's standard palette. The current theme and the
 * recorded style live in function-local statics, so they are shared by every call.
 */
#include "theme.h"

#include <QApplication>
#include <QPalette>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The one settings key, holding ThemeKey's text.
constexpr char kThemeSetting[] = "View/Theme";
// The style every theme except System puts in place, created by name through QStyleFactory.
constexpr char kProgramStyle[] = "Fusion";

// The style name in use before the first ApplyTheme; noted ensures it is recorded only once.
struct TSystemLook {
  QString style;
  bool noted = false;
};

TSystemLook& SystemLook() {
  static TSystemLook look;
  return look;
}

TTheme& Current() {
  static TTheme theme = TTheme::System;
  return theme;
}

// One colour for the active and inactive groups, a dimmer one when disabled.
void SetRole(QPalette& palette, QPalette::ColorRole role, const QColor& colour, const QColor& disabled) {
  palette.setColor(QPalette::Active, role, colour);
  palette.setColor(QPalette::Inactive, role, colour);
  palette.setColor(QPalette::Disabled, role, disabled);
}

// Sets the same twenty roles in all three colour groups on a default QPalette. The disabled Window
// colour equals the active one, so disabled widgets keep their background.
QPalette LightPalette() {
  QPalette p;
  SetRole(p, QPalette::Window, QColor(0xF6, 0xF5, 0xF4), QColor(0xF6, 0xF5, 0xF4));
  SetRole(p, QPalette::WindowText, QColor(0x24, 0x24, 0x24), QColor(0x9A, 0x9A, 0x9A));
  SetRole(p, QPalette::Base, QColor(0xFF, 0xFF, 0xFF), QColor(0xF6, 0xF5, 0xF4));
  SetRole(p, QPalette::AlternateBase, QColor(0xF2, 0xF2, 0xF2), QColor(0xF2, 0xF2, 0xF2));
  SetRole(p, QPalette::Text, QColor(0x24, 0x24, 0x24), QColor(0x9A, 0x9A, 0x9A));
  SetRole(p, QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80), QColor(0xB0, 0xB0, 0xB0));
  SetRole(p, QPalette::Button, QColor(0xFB, 0xFA, 0xF9), QColor(0xF1, 0xF0, 0xEF));
  SetRole(p, QPalette::ButtonText, QColor(0x24, 0x24, 0x24), QColor(0x9A, 0x9A, 0x9A));
  SetRole(p, QPalette::BrightText, Qt::white, Qt::white);
  SetRole(p, QPalette::Light, Qt::white, Qt::white);
  SetRole(p, QPalette::Midlight, QColor(0xEC, 0xEB, 0xEA), QColor(0xEC, 0xEB, 0xEA));
  SetRole(p, QPalette::Mid, QColor(0xC0, 0xBF, 0xBC), QColor(0xC0, 0xBF, 0xBC));
  SetRole(p, QPalette::Dark, QColor(0x9A, 0x99, 0x96), QColor(0x9A, 0x99, 0x96));
  SetRole(p, QPalette::Shadow, QColor(0x5E, 0x5C, 0x64), QColor(0x5E, 0x5C, 0x64));
  SetRole(p, QPalette::Highlight, QColor(0x35, 0x84, 0xE4), QColor(0xC0, 0xBF, 0xBC));
  SetRole(p, QPalette::HighlightedText, Qt::white, Qt::white);
  SetRole(p, QPalette::Link, QColor(0x1A, 0x5F, 0xB4), QColor(0x9A, 0x9A, 0x9A));
  SetRole(p, QPalette::LinkVisited, QColor(0x81, 0x3D, 0x9C), QColor(0x9A, 0x9A, 0x9A));
  SetRole(p, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xF0), QColor(0xFF, 0xFF, 0xF0));
  SetRole(p, QPalette::ToolTipText, QColor(0x24, 0x24, 0x24), QColor(0x24, 0x24, 0x24));
  return p;
}

// Sets the same twenty roles as LightPalette. Light, Midlight, Mid, Dark and Shadow keep their
// light-to-dark order relative to Window, so bevels read the right way round.
QPalette DarkPalette() {
  QPalette p;
  SetRole(p, QPalette::Window, QColor(0x2E, 0x32, 0x36), QColor(0x2E, 0x32, 0x36));
  SetRole(p, QPalette::WindowText, QColor(0xEE, 0xEE, 0xEC), QColor(0x7E, 0x80, 0x82));
  SetRole(p, QPalette::Base, QColor(0x1F, 0x22, 0x25), QColor(0x26, 0x29, 0x2C));
  SetRole(p, QPalette::AlternateBase, QColor(0x27, 0x2A, 0x2E), QColor(0x27, 0x2A, 0x2E));
  SetRole(p, QPalette::Text, QColor(0xEE, 0xEE, 0xEC), QColor(0x7E, 0x80, 0x82));
  SetRole(p, QPalette::PlaceholderText, QColor(0x9A, 0x9C, 0x9E), QColor(0x6A, 0x6C, 0x6E));
  SetRole(p, QPalette::Button, QColor(0x3A, 0x3F, 0x44), QColor(0x33, 0x37, 0x3B));
  SetRole(p, QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEC), QColor(0x7E, 0x80, 0x82));
  SetRole(p, QPalette::BrightText, Qt::white, Qt::white);
  SetRole(p, QPalette::Light, QColor(0x4A, 0x50, 0x56), QColor(0x4A, 0x50, 0x56));
  SetRole(p, QPalette::Midlight, QColor(0x40, 0x45, 0x4A), QColor(0x40, 0x45, 0x4A));
  SetRole(p, QPalette::Mid, QColor(0x24, 0x27, 0x2A), QColor(0x24, 0x27, 0x2A));
  SetRole(p, QPalette::Dark, QColor(0x18, 0x1A, 0x1C), QColor(0x18, 0x1A, 0x1C));
  SetRole(p, QPalette::Shadow, QColor(0x0C, 0x0D, 0x0E), QColor(0x0C, 0x0D, 0x0E));
  SetRole(p, QPalette::Highlight, QColor(0x35, 0x84, 0xE4), QColor(0x4A, 0x50, 0x56));
  SetRole(p, QPalette::HighlightedText, Qt::white, QColor(0xB0, 0xB0, 0xB0));
  SetRole(p, QPalette::Link, QColor(0x78, 0xAE, 0xED), QColor(0x7E, 0x80, 0x82));
  SetRole(p, QPalette::LinkVisited, QColor(0xC0, 0x97, 0xD8), QColor(0x7E, 0x80, 0x82));
  SetRole(p, QPalette::ToolTipBase, QColor(0x3A, 0x3F, 0x44), QColor(0x3A, 0x3F, 0x44));
  SetRole(p, QPalette::ToolTipText, QColor(0xEE, 0xEE, 0xEC), QColor(0xEE, 0xEE, 0xEC));
  return p;
}

// The program's first skin: warm light grey with a dark red highlight.
QPalette ClassicPalette(const QStyle& style) {
  // Roles not set here keep the style's own colours. setColor without a group changes every group,
  // so these roles look the same when disabled.
  QPalette palette = style.standardPalette();
  palette.setColor(QPalette::Window, QColor(0xEE, 0xEA, 0xE2));
  palette.setColor(QPalette::Button, QColor(0xF2, 0xEE, 0xE6));
  palette.setColor(QPalette::Highlight, QColor(0xA8, 0x32, 0x2A));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, Qt::blue);
  return palette;
}

// Only the first call records anything. If the application has no style yet, the name stays empty;
// an empty name matches no style, so System then leaves the style as it is.
void NoteSystemLook() {
  TSystemLook& look = SystemLook();
  if (look.noted) return;
  look.noted = true;
  if (const QStyle* style = QApplication::style()) look.style = style->name();
}

void SetStyleByName(const QString& name) {
  const QStyle* current = QApplication::style();
  // The case-insensitive match avoids replacing the style object when it is already in place. A
  // name that QStyleFactory cannot create leaves the current style unchanged.
  if (current && current->name().compare(name, Qt::CaseInsensitive) == 0) return;
  if (QStyle* style = QStyleFactory::create(name)) QApplication::setStyle(style);
}

}  // namespace

// System, and any value the switch does not list, gives "system".
QString ThemeKey(TTheme theme) {
  switch (theme) {
    case TTheme::Light:
      return QStringLiteral("light");
    case TTheme::Dark:
      return QStringLiteral("dark");
    case TTheme::Classic:
      return QStringLiteral("classic");
    case TTheme::System:
      break;
  }
  return QStringLiteral("system");
}

std::optional<TTheme> ThemeFromKey(const QString& key) {
  // Keys match regardless of case, so "DARK" gives Dark. An empty or unknown key gives nullopt,
  // because no theme's key is empty.
  for (TTheme theme : kThemes)
    if (key.compare(ThemeKey(theme), Qt::CaseInsensitive) == 0) return theme;
  return std::nullopt;
}

QString ThemeCaption(TTheme theme) {
  switch (theme) {
    case TTheme::Light:
      // Captions are translated in the "TTheme" context.
      return QApplication::translate("TTheme", "Light");
    case TTheme::Dark:
      return QApplication::translate("TTheme", "Dark");
    case TTheme::Classic:
      return QApplication::translate("TTheme", "Classic");
    case TTheme::System:
      break;
  }
  return QApplication::translate("TTheme", "System");
}

void ApplyTheme(TTheme theme) {
  // This must come before any SetStyleByName, or Fusion would be recorded as the desktop's style.
  NoteSystemLook();
  Current() = theme;
  switch (theme) {
    case TTheme::System:
      SetStyleByName(SystemLook().style);
      // An empty palette resolves to the style's and the platform theme's
      // own, and keeps following the desktop's colour changes.
      QApplication::setPalette(QPalette());
      return;
    case TTheme::Light:
      SetStyleByName(QString::fromLatin1(kProgramStyle));
      QApplication::setPalette(LightPalette());
      return;
    case TTheme::Dark:
      SetStyleByName(QString::fromLatin1(kProgramStyle));
      QApplication::setPalette(DarkPalette());
      return;
    case TTheme::Classic:
      SetStyleByName(QString::fromLatin1(kProgramStyle));
      // The style is set just above, so Classic's palette comes from the new style's standard
      // palette.
      QApplication::setPalette(ClassicPalette(*QApplication::style()));
      return;
  }
}

TTheme CurrentTheme() { return Current(); }

TTheme StoredTheme(QSettings& settings) {
  // A missing value reads as an empty string, which gives nullopt and so System.
  return ThemeFromKey(settings.value(QLatin1String(kThemeSetting)).toString()).value_or(TTheme::System);
}

TTheme StoredTheme() {
  QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
  return StoredTheme(settings);
}

void StoreTheme(QSettings& settings, TTheme theme) { settings.setValue(QLatin1String(kThemeSetting), ThemeKey(theme)); }

void StoreTheme(TTheme theme) {
  QSettings settings(QStringLiteral("Velmora"), QStringLiteral("Velmora"));
  StoreTheme(settings, theme);
}

// This reads the live application palette, so it follows whichever theme was applied last.
QColor SkinBackgroundColor() { return QApplication::palette().color(QPalette::Window); }
