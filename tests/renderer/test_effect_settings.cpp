// Effect settings: defaults, change notification, assignment, INI form.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "effect_settings.h"
#include "platform/font.h"
#include "platform/graphic.h"
#include "platform/ini_file.h"

namespace {

// Counts notifications and remembers who sent them.
struct TCounter {
  // Notifications received so far; the parameterised tests compare it with the expected count for
  // each row.
  int count = 0;
  // Senders in arrival order; the Notification test requires every entry to be the effect itself,
  // even for changes made on its sub-objects.
  std::vector<TNotifyClass*> senders;
  // The returned handler captures this, so the counter must still be alive whenever an object
  // holding the handler calls it; the tests declare it before the objects it is given to.
  TNotifyClass::TChangedProc Proc() {
    return [this](TNotifyClass* sender) {
      ++count;
      senders.push_back(sender);
    };
  }
};

// A non-empty graphic of known size, so tests can later read Width() and Height() back from a
// picture that received it.
std::unique_ptr<TGraphic> SmallIcon(int w, int h) { return std::make_unique<TIcon>(w, h); }

// The whole INI form of an effect, as a comparable snapshot of its values.
std::string Snapshot(const TFxEffect& e) {
  // An in-memory INI file; the section name is arbitrary because both sides of every comparison
  // use the same one.
  TIniFile ini;
  e.SaveToIni(ini, "S");
  // The string holds every stored key, so equal snapshots mean equal settings; the texture picture
  // is not stored, so tests that copy a picture check its graphic separately.
  return ini.ToString();
}

// Every setting away from its default.
void SetAllNonDefault(TFxEffect& e) {
  // Every value differs from what NewObjectsHoldTheirDefaults expects; negative angle, offset and
  // colour values make INI round trips prove that signs survive.
  e.SetAlpha(55);
  e.SetBlur(12);
  e.SetNoise(200);
  e.SetSpray(150);
  e.SetAngle(-270);
  e.SetOutline(true);
  e.SetHorzMirror(true);
  e.SetVertMirror(true);
  e.Shadow()->SetEnabled(true);
  e.Shadow()->SetAlpha(33);
  e.Shadow()->SetBlur(7);
  // The cast lets a value above the signed range be stored as a TColor; the round-trip test reads
  // the same cast value back.
  e.Shadow()->SetColor(static_cast<TColor>(0x80000005));
  e.Shadow()->SetOffsetX(-3);
  e.Shadow()->SetOffsetY(-20);
  e.Gradual()->SetEnabled(true);
  e.Gradual()->SetStartColor(0x123456);
  e.Gradual()->SetEndColor(-2);
  e.Gradual()->SetStyle(gsCenterToTB);
  e.Texture()->SetEnabled(true);
  // tmNormal differs from the default tmTiled, so a snapshot shows whether the mode was copied or
  // loaded.
  e.Texture()->SetMode(tmNormal);
}

TEST(EffectSettings, NewObjectsHoldTheirDefaults) {
  TFxEffect e;
  EXPECT_EQ(e.Alpha(), 100);
  EXPECT_EQ(e.Blur(), 0);
  EXPECT_EQ(e.Noise(), 0);
  EXPECT_EQ(e.Spray(), 0);
  EXPECT_EQ(e.Angle(), 0);
  EXPECT_FALSE(e.Outline());
  EXPECT_FALSE(e.HorzMirror());
  EXPECT_FALSE(e.VertMirror());
  EXPECT_FALSE(e.Shadow()->Enabled());
  EXPECT_EQ(e.Shadow()->Blur(), 80);
  EXPECT_EQ(e.Shadow()->Alpha(), 70);
  // 4473924 is 0x444444, the value the assignment test compares with and the decimal text
  // SaveToIni writes for ShadowColor.
  EXPECT_EQ(e.Shadow()->Color(), 4473924);
  EXPECT_EQ(e.Shadow()->OffsetX(), 2);
  EXPECT_EQ(e.Shadow()->OffsetY(), 2);
  EXPECT_FALSE(e.Gradual()->Enabled());
  EXPECT_EQ(e.Gradual()->Style(), gsLeftToRight);
  EXPECT_EQ(e.Gradual()->StartColor(), 0xFFFFFF);
  EXPECT_EQ(e.Gradual()->EndColor(), 0);
  EXPECT_FALSE(e.Texture()->Enabled());
  EXPECT_EQ(e.Texture()->Mode(), tmTiled);
  // A texture always owns a picture object; only its graphic starts out empty.
  ASSERT_NE(e.Texture()->Picture(), nullptr);
  EXPECT_EQ(e.Texture()->Picture()->Graphic(), nullptr);
}

TEST(EffectSettings, ClassNames) {
  TFxEffect e;
  // These names are the ones that appear in the "Cannot assign a ... to a ..." messages that
  // ForeignAssign expects.
  EXPECT_STREQ(e.ClassName(), "TFxEffect");
  EXPECT_STREQ(e.Shadow()->ClassName(), "TFxShadow");
  EXPECT_STREQ(e.Gradual()->ClassName(), "TFxGradual");
  EXPECT_STREQ(e.Texture()->ClassName(), "TFxTexture");
  EXPECT_STREQ(TNotifyClass().ClassName(), "TNotifyClass");
  EXPECT_STREQ(TEnabledClass().ClassName(), "TEnabledClass");
}

// --- Change notification ----------------------------------------------------

struct TNotifyRow {
  const char* name;
  std::function<void(TFxEffect&)> action;
  // Counts every call of the handler passed to the effect's constructor, including calls caused by
  // its shadow, gradual or texture.
  int notifications;  // seen by the effect's handler
};
// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const TNotifyRow& row, std::ostream* os) { *os << row.name; }

class Notification : public testing::TestWithParam<TNotifyRow> {};

// The handler is given only to the effect, yet changes to sub-objects reach it, always with the
// effect as sender; each row states how many calls its actions cause.
TEST_P(Notification, ReachesTheEffectOnlyForRealChangesOfLiveObjects) {
  TCounter counter;
  TFxEffect e(counter.Proc());
  GetParam().action(e);
  EXPECT_EQ(counter.count, GetParam().notifications);
  for (TNotifyClass* sender : counter.senders) EXPECT_EQ(sender, &e);
}

void MakeOtherShadow(TFxShadow& s) {
  s.SetEnabled(true);
  s.SetBlur(1);
  s.SetAlpha(2);
  s.SetColor(3);
  s.SetOffsetX(-4);
  s.SetOffsetY(5);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Notification,
    testing::Values(
        TNotifyRow{"EffectBlurChanged", [](TFxEffect& e) { e.SetBlur(5); }, 1},
        TNotifyRow{"EffectValuesUnchanged",
                   [](TFxEffect& e) {
                     // Comma-sequenced setters that each pass the current default, so no value
                     // changes and nothing may be reported.
                     e.SetAlpha(100), e.SetBlur(0), e.SetAngle(0), e.SetNoise(0), e.SetSpray(0);
                     e.SetOutline(false), e.SetHorzMirror(false), e.SetVertMirror(false);
                   },
                   0},
        TNotifyRow{"EveryEffectSetter",
                   [](TFxEffect& e) {
                     // Each of the eight setters changes its value once, giving eight calls.
                     e.SetAlpha(1), e.SetBlur(1), e.SetAngle(1), e.SetNoise(1), e.SetSpray(1);
                     e.SetOutline(true), e.SetHorzMirror(true), e.SetVertMirror(true);
                   },
                   8},
        TNotifyRow{"DisabledShadowColour", [](TFxEffect& e) { e.Shadow()->SetColor(clRed); }, 0},
        TNotifyRow{"DisabledShadowColourThenEnable",
                   [](TFxEffect& e) {
                     // A change to a disabled shadow is stored silently; only switching it on is
                     // reported, so this row expects one call.
                     e.Shadow()->SetColor(clRed);
                     e.Shadow()->SetEnabled(true);
                   },
                   1},
        TNotifyRow{"EnableSameValue", [](TFxEffect& e) { e.Shadow()->SetEnabled(false); }, 0},
        TNotifyRow{"EnableThenDisable",
                   [](TFxEffect& e) {
                     // Switching on and switching off are both real changes, so two calls.
                     e.Gradual()->SetEnabled(true);
                     e.Gradual()->SetEnabled(false);
                   },
                   2},
        TNotifyRow{"EnabledShadowEveryValue",
                   [](TFxEffect& e) {
                     // One call for enabling and one for each of the five changed values makes
                     // six; the repeated blur of 88 adds none.
                     e.Shadow()->SetEnabled(true);
                     e.Shadow()->SetBlur(88), e.Shadow()->SetAlpha(1), e.Shadow()->SetColor(1);
                     e.Shadow()->SetOffsetX(8), e.Shadow()->SetOffsetY(1);
                     e.Shadow()->SetBlur(88);  // unchanged
                   },
                   6},
        TNotifyRow{"EnabledGradualEveryValue",
                   [](TFxEffect& e) {
                     // Enabling plus three changed values gives four calls.
                     e.Gradual()->SetEnabled(true);
                     e.Gradual()->SetStyle(gsCenterToLR), e.Gradual()->SetStartColor(1);
                     e.Gradual()->SetEndColor(1);
                   },
                   4},
        TNotifyRow{"DisabledGradualStyle", [](TFxEffect& e) { e.Gradual()->SetStyle(gsBottomToTop); }, 0},
        TNotifyRow{"DisabledTextureModeAndPicture",
                   [](TFxEffect& e) {
                     // While the texture is off, neither the mode nor loading or clearing its
                     // picture is reported.
                     e.Texture()->SetMode(tmCenter);
                     e.Texture()->Picture()->SetGraphic(SmallIcon(2, 2));
                     e.Texture()->Picture()->Clear();
                   },
                   0},
        TNotifyRow{"EnabledTexturePictureLoadAndClear",
                   [](TFxEffect& e) {
                     // Once the texture is on, its picture's changes pass up to the effect:
                     // enable, load and clear give three calls.
                     e.Texture()->SetEnabled(true);
                     e.Texture()->Picture()->SetGraphic(SmallIcon(2, 2));
                     e.Texture()->Picture()->Clear();
                   },
                   3},
        TNotifyRow{"EnabledTextureSetPicture",
                   [](TFxEffect& e) {
                     e.Texture()->SetEnabled(true);
                     // p is destroyed when the lambda returns, after SetPicture has run; enabling
                     // plus the setter give two calls.
                     TPicture p;
                     p.SetGraphic(SmallIcon(3, 1));
                     e.Texture()->SetPicture(&p);
                   },
                   2},
        TNotifyRow{"SetShadowFromAnotherShadow",
                   [](TFxEffect& e) {
                     TFxShadow other;
                     MakeOtherShadow(other);
                     // The whole-shadow setter reports once, although six values differ;
                     // SetShadowCopiesAllSixValues checks the values themselves.
                     e.SetShadow(&other);
                   },
                   1},
        TNotifyRow{"SetGradualEvenWhenEqual",
                   [](TFxEffect& e) {
                     const TFxGradual same;
                     // Unlike the single-value setters, SetGradual reports even when nothing
                     // differs.
                     e.SetGradual(&same);
                   },
                   1},
        TNotifyRow{"SetTextureCopyingAPicture",  // the picture's change, then the setter's own
                   [](TFxEffect& e) {
                     TFxTexture other;
                     other.SetEnabled(true);
                     other.Picture()->SetGraphic(SmallIcon(4, 4));
                     // other has no handler, so its own changes are not counted; both calls come
                     // from e.
                     e.SetTexture(&other);
                   },
                   2},
        TNotifyRow{"AssignCallsNoChanged",
                   [](TFxEffect& e) {
                     TFxEffect other;
                     SetAllNonDefault(other);
                     other.Texture()->SetEnabled(false);
                     // Assign, on the effect and on a sub-object, copies values without any
                     // notification.
                     e.Assign(&other);
                     e.Shadow()->Assign(other.Shadow());
                   },
                   0},
        TNotifyRow{"LoadFromIniCallsNoChanged",
                   [](TFxEffect& e) {
                     TFxEffect other;
                     SetAllNonDefault(other);
                     TIniFile ini;
                     other.SaveToIni(ini, "Effect");
                     // LoadFromIni also sets every value without notifying.
                     e.LoadFromIni(ini, "Effect");
                   },
                   0}),
    [](const testing::TestParamInfo<TNotifyRow>& info) { return std::string(info.param.name); });

// SetShadow keeps the effect's own shadow object and copies the values into it.
TEST(EffectSettings, SetShadowCopiesAllSixValues) {
  TFxEffect e;
  TFxShadow* owned = e.Shadow();
  TFxShadow other;
  MakeOtherShadow(other);
  e.SetShadow(&other);
  EXPECT_EQ(e.Shadow(), owned);
  EXPECT_TRUE(owned->Enabled());
  EXPECT_EQ(owned->Blur(), 1);
  EXPECT_EQ(owned->Alpha(), 2);
  EXPECT_EQ(owned->Color(), 3);
  EXPECT_EQ(owned->OffsetX(), -4);
  EXPECT_EQ(owned->OffsetY(), 5);
}

// A shadow outside any effect reports itself as sender; after OnChanged is replaced, only the new
// handler is called: the first counter sees the enable, the second only the blur.
TEST(EffectSettings, StandaloneObjectsReportThemselvesAndReplacedHandlersWork) {
  TCounter first, second;
  TFxShadow shadow(first.Proc());
  shadow.SetEnabled(true);
  shadow.OnChanged = second.Proc();
  shadow.SetBlur(1);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(second.count, 1);
  ASSERT_EQ(first.senders.size(), 1u);
  EXPECT_EQ(first.senders[0], &shadow);
  EXPECT_EQ(second.senders[0], &shadow);

  shadow.OnChanged = nullptr;  // no handler: changes are simply stored
  shadow.SetBlur(2);
  // With no handler the setter still stores the value.
  EXPECT_EQ(shadow.Blur(), 2);
}

// --- Assignment ---------------------------------------------------------------

TEST(EffectSettingsAssign, EffectCopiesEverythingIntoItsOwnSubObjects) {
  // Assign copies into the target's existing sub-objects: the shadow and picture pointers stay the
  // same, and the picture receives its own graphic of the same size.
  TFxEffect source, target;
  SetAllNonDefault(source);
  source.Texture()->Picture()->SetGraphic(SmallIcon(5, 3));
  TFxShadow* shadow = target.Shadow();
  TPicture* picture = target.Texture()->Picture();
  target.Assign(&source);
  // Snapshots leave out the picture, hence the separate checks on its graphic pointer and size.
  EXPECT_EQ(Snapshot(target), Snapshot(source));
  EXPECT_EQ(target.Shadow(), shadow);
  EXPECT_EQ(target.Texture()->Picture(), picture);
  ASSERT_NE(picture->Graphic(), nullptr);
  EXPECT_NE(picture->Graphic(), source.Texture()->Picture()->Graphic());
  EXPECT_EQ(picture->Width(), 5);
  EXPECT_EQ(picture->Height(), 3);
}

// Self-assignment must read each value before overwriting it; clearing the target first would lose
// the settings and the picture.
TEST(EffectSettingsAssign, AssignToItselfKeepsEverything) {
  TFxEffect e;
  SetAllNonDefault(e);
  e.Texture()->Picture()->SetGraphic(SmallIcon(2, 3));
  const std::string before = Snapshot(e);
  e.Assign(&e);
  EXPECT_EQ(Snapshot(e), before);
  EXPECT_EQ(e.Texture()->Picture()->Width(), 2);
}

// Between different classes only the Enabled flag carries over; any other value keeps its default,
// and pairs with nothing in common neither throw nor change anything.
TEST(EffectSettingsAssign, FamilyMembersShareOnlyWhatTheirClassesShare) {
  TFxGradual gradual;
  gradual.SetEnabled(true);
  gradual.SetStartColor(1);
  TFxShadow shadow;
  shadow.Assign(&gradual);
  EXPECT_TRUE(shadow.Enabled());
  EXPECT_EQ(shadow.Blur(), 80);
  // The default shadow colour remains, so the gradual's start colour was not taken.
  EXPECT_EQ(shadow.Color(), 0x444444);

  TFxEffect effect;
  SetAllNonDefault(effect);
  TFxShadow untouched;
  // The effect's enabled shadow does not pass to the standalone shadow: its Enabled stays false.
  EXPECT_NO_THROW(untouched.Assign(&effect));
  EXPECT_FALSE(untouched.Enabled());
  EXPECT_EQ(untouched.Blur(), 80);

  TFxEffect target;
  const std::string before = Snapshot(target);
  EXPECT_NO_THROW(target.Assign(&gradual));
  // Assigning a gradual to a whole effect leaves every stored setting as it was.
  EXPECT_EQ(Snapshot(target), before);

  TFxTexture texture;
  texture.Assign(&gradual);
  EXPECT_TRUE(texture.Enabled());
  EXPECT_EQ(texture.Mode(), tmTiled);
}

struct TForeignRow {
  const char* name;
  // A null factory makes the test pass a null pointer to Assign.
  std::function<std::unique_ptr<TPersistent>()> source;  // null: assign nil
  std::function<std::unique_ptr<TPersistent>()> target;
  const char* message;
};
void PrintTo(const TForeignRow& row, std::ostream* os) { *os << row.name; }

class ForeignAssign : public testing::TestWithParam<TForeignRow> {};

TEST_P(ForeignAssign, FailsWithTheAssignmentErrorAndChangesNothing) {
  const TForeignRow& row = GetParam();
  // Only this branch produces a nil source, used by the two Nil rows.
  std::unique_ptr<TPersistent> source = row.source ? row.source() : nullptr;
  std::unique_ptr<TPersistent> target = row.target();
  TCounter counter;
  // Every target is a notify class, so the handler can be attached to check that a failed Assign
  // reports nothing.
  auto* notify = dynamic_cast<TNotifyClass*>(target.get());
  ASSERT_NE(notify, nullptr);
  notify->OnChanged = counter.Proc();
  // A default effect serves as the picture of "unchanged" for effect targets.
  TFxEffect reference;
  try {
    target->Assign(source.get());
    // FAIL() is fatal and returns from the test, so reaching it skips the later checks.
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), row.message);
  }
  EXPECT_EQ(counter.count, 0);
  // Only effects are compared by snapshot; the other targets are checked only by the notification
  // count.
  if (auto* effect = dynamic_cast<TFxEffect*>(target.get())) {
    EXPECT_EQ(Snapshot(*effect), Snapshot(reference));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ForeignAssign,
    testing::Values(
        TForeignRow{"FontIntoEffect", [] { return std::make_unique<TFont>(); },
                    [] { return std::make_unique<TFxEffect>(); }, "Cannot assign a TFont to a TFxEffect"},
        TForeignRow{"PictureIntoTexture", [] { return std::make_unique<TPicture>(); },
                    [] { return std::make_unique<TFxTexture>(); }, "Cannot assign a TPicture to a TFxTexture"},
        TForeignRow{"FontIntoShadow", [] { return std::make_unique<TFont>(); },
                    [] { return std::make_unique<TFxShadow>(); }, "Cannot assign a TFont to a TFxShadow"},
        TForeignRow{"NilIntoGradual", nullptr, [] { return std::make_unique<TFxGradual>(); },
                    "Cannot assign a nil to a TFxGradual"},
        TForeignRow{"NilIntoEffect", nullptr, [] { return std::make_unique<TFxEffect>(); },
                    "Cannot assign a nil to a TFxEffect"}),
    [](const testing::TestParamInfo<TForeignRow>& info) { return std::string(info.param.name); });

// --- INI form -------------------------------------------------------------------

const char* const kIniKeys[] = {"Alpha",      "Blur",          "Noise",         "Spray",
                                "Angle",      "Outline",       "HorzMirror",    "VertMirror",
                                "Shadow",     "ShadowAlpha",   "ShadowBlur",    "ShadowColor",
                                "ShadowOffsetX", "ShadowOffsetY", "Gradual",    "GradualStartColor",
                                "GradualEndColor", "GradualStyle", "Texture",   "TextureMode"};

// A unique directory created on construction and removed with all its contents on destruction.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/velmora-settings-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // Joins a file name onto the directory path.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Even a default effect writes all twenty keys, in this order; colours are written as decimal text
// and booleans as 0 or 1.
TEST(EffectSettingsIni, SaveWritesTheTwentyKeysInOrder) {
  TFxEffect e;
  TIniFile ini;
  e.SaveToIni(ini, "Effect");
  const std::vector<std::string> keys = ini.ReadSection("Effect");
  EXPECT_EQ(keys, std::vector<std::string>(std::begin(kIniKeys), std::end(kIniKeys)));
  EXPECT_EQ(ini.ReadString("Effect", "ShadowColor", ""), "4473924");
  EXPECT_EQ(ini.ReadString("Effect", "Shadow", ""), "0");
}

TEST(EffectSettingsIni, RoundTripThroughAFileReproducesEverySetting) {
  TempDir dir;
  TFxEffect source;
  SetAllNonDefault(source);
  source.Texture()->Picture()->SetGraphic(SmallIcon(2, 2));
  {
    // The inner block destroys this INI object after UpdateFile has written the file, before a
    // second object reads it.
    TIniFile ini(dir / "effect.ini");
    source.SaveToIni(ini, "Default Effect");
    ini.UpdateFile();
  }
  TFxEffect loaded;
  // The section is written as "Default Effect" and read as "default effect": the lookup ignores
  // letter case.
  loaded.LoadFromIni(TIniFile(dir / "effect.ini"), "default effect");
  EXPECT_EQ(Snapshot(loaded), Snapshot(source));
  EXPECT_EQ(loaded.Shadow()->OffsetX(), -3);
  EXPECT_EQ(loaded.Shadow()->Color(), static_cast<TColor>(0x80000005));
  EXPECT_EQ(loaded.Gradual()->EndColor(), -2);
  EXPECT_EQ(loaded.Angle(), -270);
  EXPECT_EQ(loaded.Texture()->Picture()->Graphic(), nullptr);  // the picture is not stored
}

// A same-named key in another section must not be read.
TEST(EffectSettingsIni, MissingSectionLeavesEverythingAsItWas) {
  TFxEffect e;
  SetAllNonDefault(e);
  const std::string before = Snapshot(e);
  TIniFile ini;
  ini.LoadFromString("[Other]\nAlpha=1\n");
  e.LoadFromIni(ini, "Effect");
  EXPECT_EQ(Snapshot(e), before);
}

struct TIniRow {
  const char* name;
  const char* key;
  const char* text;
  // Widened to int64 so that fields of any width and sign compare with one expected value.
  std::function<std::int64_t(const TFxEffect&)> read;
  std::int64_t expected;
};
void PrintTo(const TIniRow& row, std::ostream* os) { *os << row.name; }

class IniValues : public testing::TestWithParam<TIniRow> {};

// Each row loads one key into an effect with non-default values; a number is cut to the field's
// width, text that is not a number keeps the current value, and a truncated number outside an
// enumeration's range sets that enumeration's default.
TEST_P(IniValues, AreStoredInTheFieldWidthWithTheTwoValidityRules) {
  const TIniRow& row = GetParam();
  TFxEffect e;
  SetAllNonDefault(e);  // so that "unchanged" differs from the defaults
  TIniFile ini;
  // The INI text holds only the [Effect] section with the row's single key.
  ini.LoadFromString(std::string("[Effect]\n") + row.key + "=" + row.text + "\n");
  e.LoadFromIni(ini, "Effect");
  EXPECT_EQ(row.read(e), row.expected);
}

// Accessors that pick the field a row checks.
auto alpha = [](const TFxEffect& e) -> std::int64_t { return e.Alpha(); };
auto blur = [](const TFxEffect& e) -> std::int64_t { return e.Blur(); };
auto angle = [](const TFxEffect& e) -> std::int64_t { return e.Angle(); };
auto offsetX = [](const TFxEffect& e) -> std::int64_t { return e.Shadow()->OffsetX(); };
auto shadowOn = [](const TFxEffect& e) -> std::int64_t { return e.Shadow()->Enabled(); };
auto shadowColor = [](const TFxEffect& e) -> std::int64_t { return e.Shadow()->Color(); };
auto style = [](const TFxEffect& e) -> std::int64_t { return e.Gradual()->Style(); };
auto mode = [](const TFxEffect& e) -> std::int64_t { return e.Texture()->Mode(); };

// Worked rows: Alpha 300 keeps its low byte, 300 - 256 = 44; "$20" is hex 32; Angle 65626 - 65536
// = 90 and 40000 - 65536 = -25536; offset 253 - 256 = -3; style 258 keeps low byte 2, which is
// valid, while 7 and -1 (low byte 255) fall back to gsLeftToRight; mode -1 and 4 fall back to
// tmTiled; "yes", "strong" and "" keep the value.
INSTANTIATE_TEST_SUITE_P(
    Rows, IniValues,
    testing::Values(TIniRow{"AlphaLowByte", "Alpha", "300", alpha, 44},
                    TIniRow{"AlphaHex", "Alpha", "$20", alpha, 32},
                    TIniRow{"BlurNotANumberKeepsValue", "Blur", "strong", blur, 12},
                    TIniRow{"BlurEmptyKeepsValue", "Blur", "", blur, 12},
                    TIniRow{"BlurOtherKeyKeepsValue", "Spray", "9", blur, 12},
                    TIniRow{"AngleLow16Bits", "Angle", "65626", angle, 90},
                    TIniRow{"AngleWrapsSigned", "Angle", "40000", angle, -25536},
                    TIniRow{"OffsetNegative", "ShadowOffsetX", "-3", offsetX, -3},
                    TIniRow{"OffsetSignedByte", "ShadowOffsetX", "253", offsetX, -3},
                    TIniRow{"BoolAnyNonZero", "Shadow", "2", shadowOn, 1},
                    TIniRow{"BoolZero", "Shadow", "0", shadowOn, 0},
                    TIniRow{"BoolNotANumberKeepsValue", "Shadow", "yes", shadowOn, 1},
                    TIniRow{"ColourSystemHex", "ShadowColor", "0x8000000F", shadowColor,
                            static_cast<TColor>(0x8000000F)},
                    TIniRow{"StyleLast", "GradualStyle", "5", style, gsCenterToTB},
                    TIniRow{"StyleSevenInvalid", "GradualStyle", "7", style, gsLeftToRight},
                    TIniRow{"StyleLowByteValid", "GradualStyle", "258", style, gsTopToBottom},
                    TIniRow{"StyleNegativeInvalid", "GradualStyle", "-1", style, gsLeftToRight},
                    TIniRow{"ModeLast", "TextureMode", "3", mode, tmNormal},
                    TIniRow{"ModeMinusOneInvalid", "TextureMode", "-1", mode, tmTiled},
                    TIniRow{"ModeFourInvalid", "TextureMode", "4", mode, tmTiled},
                    TIniRow{"ModeNotANumberKeepsValue", "TextureMode", "tmCenter", mode, tmNormal}),
    [](const testing::TestParamInfo<TIniRow>& info) { return std::string(info.param.name); });

}  // namespace
