// The settings panel and the tool bars as the settings table describes them:
// every row's controls exist with exactly the names, captions, ranges, typing
// limits and start values of its columns.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <memory>

#include "effect_schema.h"
#include "main_window.h"
#include "qt_app.h"
#include "widgets/bar_spin_edit.h"
#include "widgets/color_button.h"
#include "widgets/color_swatch.h"

namespace {

// Each test builds its own window with startScripts off, so the controls hold the values the
// window itself gives them, not values set by scripts.
class SettingsControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    TfrmTavixOptions options;
    options.startScripts = false;
    window = std::make_unique<TfrmTavix>(nullptr, options);
  }
  template <typename T>
  T* Get(const char* name) {
    // Every child with the name is counted, so a missing or repeated name fails. qobject_cast
    // yields null for a wrong type, and value(0) yields null for an empty list.
    const QList<QObject*> all = window->findChildren<QObject*>(QString::fromLatin1(name));
    EXPECT_EQ(all.size(), 1) << name;
    return qobject_cast<T*>(all.value(0));
  }
  // The label whose buddy is control, in the same parent.
  QLabel* LabelOf(QWidget* control) {
    // Only the control's siblings are searched, and the first label whose buddy is the control is
    // returned.
    for (QLabel* label : control->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
      if (label->buddy() == control) return label;
    return nullptr;
  }
  // Most characters that can be typed: the column's limit, but never fewer
  // than the range needs; no column limit leaves the field's own.
  static int TypingLimit(int chars, TSettingRange range, int unlimited) {
    // A column limit of zero or less leaves the field's own limit; callers pass 32767, the default
    // maximum length of a QLineEdit.
    if (chars <= 0) return unlimited;
    // For example, 2 chars with the range -100..100 gives 4, because "-100" needs four characters.
    return std::max<int>({chars, static_cast<int>(QString::number(range.Min).size()),
                          static_cast<int>(QString::number(range.Max).size())});
  }
  std::unique_ptr<TfrmTavix> window;
};

QString Text(const char* text) { return QString::fromUtf8(text); }

TEST_F(SettingsControlsTest, ThePanelShowsEveryRowAsItsColumnsSay) {
  int shown = 0;
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Key);
    // A row with choices but not on the panel is still counted: its radio buttons are checked,
    // though there is no group box around them.
    if (!row.OnPanel() && row.Choices.empty()) continue;
    ++shown;
    // A row without a path is only checked for the existence of its control.
    if (!row.HasPath()) {
      EXPECT_NE(Get<QWidget>(row.PanelControl), nullptr);  // the style's gallery
      continue;
    }
    switch (row.Kind) {
      case TSettingKind::Integer: {
        auto* spin = Get<QSpinBox>(row.PanelControl);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ((TSettingRange{spin->minimum(), spin->maximum()}), row.PanelLimits());
        EXPECT_EQ(spin->value(), row.PanelStart);
        EXPECT_EQ(spin->findChild<QLineEdit*>()->maxLength(), TypingLimit(row.PanelChars, row.PanelLimits(), 32767));
        QLabel* label = LabelOf(spin);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->objectName(), Text(row.PanelLabel));
        EXPECT_EQ(label->text(), Text(row.PanelCaption));
        break;
      }
      case TSettingKind::Boolean: {
        auto* check = Get<QCheckBox>(row.PanelControl);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text(), Text(row.PanelCaption));
        EXPECT_EQ(check->isChecked(), row.PanelStart != 0);
        break;
      }
      case TSettingKind::Color: {
        auto* swatch = Get<ColorSwatch>(row.PanelControl);
        ASSERT_NE(swatch, nullptr);
        auto* label = Get<QLabel>(row.PanelLabel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), Text(row.PanelCaption));
        // A color's label is matched by name and by a shared parent, not through a buddy.
        EXPECT_EQ(label->parentWidget(), swatch->parentWidget());
        break;
      }
      case TSettingKind::Enumeration: {
        for (std::size_t i = 0; i < row.Choices.size(); ++i) {
          auto* radio = Get<QRadioButton>(row.Choices[i].PanelControl);
          ASSERT_NE(radio, nullptr);
          EXPECT_EQ(radio->text(), Text(row.Choices[i].PanelCaption));
          // PanelStart is the index of the one choice that starts checked.
          EXPECT_EQ(radio->isChecked(), static_cast<int>(i) == row.PanelStart) << row.Choices[i].PanelControl;
          EXPECT_EQ(radio->parentWidget(), Get<QRadioButton>(row.Choices[0].PanelControl)->parentWidget());
        }
        // Only a row on the panel must have its radio buttons inside a group box carrying its
        // caption.
        if (row.OnPanel()) {
          auto* group = Get<QGroupBox>(row.PanelControl);
          ASSERT_NE(group, nullptr);
          EXPECT_EQ(group->title(), Text(row.PanelCaption));
          EXPECT_EQ(Get<QRadioButton>(row.Choices[0].PanelControl)->parentWidget(), group);
        }
        break;
      }
      case TSettingKind::Picture: {
        auto* box = Get<QWidget>(row.PanelControl);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->inherits("TPictureBox"));
        break;
      }
      case TSettingKind::Text:
        ADD_FAILURE() << "a panel control for a text";
    }
  }
  EXPECT_EQ(shown, static_cast<int>(SettingRows().size()) - 2);  // all but the text and the font face
}

TEST_F(SettingsControlsTest, TheToolBarsShowTheirRowsAsTheirColumnsSay) {
  int shown = 0;
  for (const TSettingRow& row : SettingRows()) {
    SCOPED_TRACE(row.Key);
    // Rows not on a tool bar, and rows without a path, are left out of both the checks and the
    // count.
    if (!row.OnBar() || !row.HasPath()) continue;
    ++shown;
    switch (row.Kind) {
      case TSettingKind::Integer: {
        auto* spin = Get<TBarSpinEdit>(row.BarItem);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ((TSettingRange{spin->minimum(), spin->maximum()}), row.BarLimits());
        // A bar spin starts at zero pulled into its range. For example, the range 1..255 starts at
        // 1.
        EXPECT_EQ(spin->value(), std::clamp(0, row.BarLimits().Min, row.BarLimits().Max));
        EXPECT_EQ(spin->toolTip(), Text(row.BarCaption));
        EXPECT_EQ(spin->findChild<QLineEdit*>()->maxLength(), TypingLimit(row.BarChars, row.BarLimits(), 32767));
        break;
      }
      case TSettingKind::Boolean: {
        auto* action = Get<QAction>(row.BarItem);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), Text(row.BarCaption));
        EXPECT_EQ(action->toolTip(), Text(row.BarCaption));
        EXPECT_TRUE(action->isCheckable());
        EXPECT_FALSE(action->isChecked());
        break;
      }
      case TSettingKind::Color: {
        auto* button = Get<TColorButton>(row.BarItem);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), Text(row.BarCaption));
        EXPECT_EQ(button->toolTip(), Text(row.BarCaption));
        break;
      }
      default:
        ADD_FAILURE() << "a tool bar item for this kind";
    }
  }
  // The count catches rows that reach a bar through the wrong kind or that are skipped by mistake.
  EXPECT_EQ(shown, 17);
  // The style's item is the style combo, captioned by its row.
  const TSettingRow& style = *FindSetting("Style");
  // The style's bar item is reached as a plain QWidget, and only its tool tip is compared.
  EXPECT_EQ(Get<QWidget>(style.BarItem)->toolTip(), Text(style.BarCaption));
}

}  // namespace
