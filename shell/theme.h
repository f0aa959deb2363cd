#pragma once
// The program's look: the desktop's own (the style and palette Qt's platform
// theme gives), or one the program sets (light, dark, or the classic warm
// skin). The choice is remembered in the user's configuration.

#include <QColor>
#include <QString>
#include <optional>

class QSettings;

enum class TTheme { System, Light, Dark, Classic };

// The four themes in the order the View menu lists them.
inline constexpr TTheme kThemes[] = {TTheme::System, TTheme::Light, TTheme::Dark, TTheme::Classic};

// The name the configuration keeps ("system", "light", "dark", "classic").
QString ThemeKey(TTheme theme);
// The theme of a configuration name; nothing for an unknown one.
std::optional<TTheme> ThemeFromKey(const QString& key);
// The menu caption ("System", "Light", "Dark", "Classic").
QString ThemeCaption(TTheme theme);

// Gives the application the theme's style and palette. The first call
// notes the platform's own style and palette, which System returns to, so
// it must come before anything else changes them. Needs a QApplication.
void ApplyTheme(TTheme theme);
// The theme last applied (System before any).
TTheme CurrentTheme();

// The remembered theme (System when none or an unknown one is stored), and
// remembering one. The default settings are the user's configuration
// (organisation and application "Velmora").
TTheme StoredTheme();
TTheme StoredTheme(QSettings& settings);
void StoreTheme(TTheme theme);
void StoreTheme(QSettings& settings, TTheme theme);

// The background colour of the look (the palette's Window colour).
QColor SkinBackgroundColor();
