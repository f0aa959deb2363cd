// Published properties by name: lists, paths, conversions, errors.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "effect_settings.h"
#include "platform/font.h"
#include "platform/ini_file.h"
#include "platform/properties.h"

namespace {

using TNamedTypes = std::vector<std::pair<std::string, TPropType>>;

// A class joining the mechanism the way the label does: its own table after
// its base's, one property read-only.
class TTaggedShadow : public TFxShadow {
 public:
  // Reports its own class name rather than the inherited TFxShadow one.
  const char* ClassName() const override { return "TTaggedShadow"; }
  // A fixed value with no setter, registered below as a read-only integer.
  std::int32_t Tag() const { return 7; }
};

// Runs during static initialisation through a global, so registration happens before any test.
// Naming TFxShadow as base puts Tag after the six inherited properties, and the null setter makes
// it read-only, which SetProperty reports as an error.
const bool taggedRegistered = RegisterProperties<TTaggedShadow, TFxShadow>({
    IntegerProperty<TTaggedShadow>("Tag", &TTaggedShadow::Tag, nullptr),
});

// Reduces the published list to name and type pairs in published order, so a whole list compares
// with one equality.
TNamedTypes Published(const TPersistent& o) {
  TNamedTypes list;
  for (const TPropInfo& p : PublishedProperties(o)) list.emplace_back(p.Name, p.Type);
  return list;
}

// Writes the effect to an INI section and returns the text, so two effects, or one effect before
// and after a write, compare as strings.
std::string Snapshot(const TFxEffect& e) {
  TIniFile ini;
  e.SaveToIni(ini, "S");
  return ini.ToString();
}

struct TListRow {
  const char* name;
  // A factory gives each run a fresh object; the base pointer lets rows build different classes.
  std::function<std::unique_ptr<TPersistent>()> make;
  TNamedTypes expected;
};
// gtest prints a parameter through PrintTo, so a failing row shows by its name.
void PrintTo(const TListRow& row, std::ostream* os) { *os << row.name; }

class PublishedOrder : public testing::TestWithParam<TListRow> {};

TEST_P(PublishedOrder, BaseClassFirstThenOwnInDeclarationOrder) {
  // The object from make() lives until the end of the full expression, long enough for Published
  // to read it.
  EXPECT_EQ(Published(*GetParam().make()), GetParam().expected);
}

using T = TPropType;
// Inherited properties come before a class's own; TFont publishes Style as text, and TPicture
// publishes nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, PublishedOrder,
    testing::Values(
        TListRow{"Shadow",
                 [] { return std::make_unique<TFxShadow>(); },
                 {{"Enabled", T::Boolean},
                  {"Blur", T::Integer},
                  {"Alpha", T::Integer},
                  {"Color", T::Color},
                  {"OffsetX", T::Integer},
                  {"OffsetY", T::Integer}}},
        TListRow{"Gradual",
                 [] { return std::make_unique<TFxGradual>(); },
                 {{"Enabled", T::Boolean}, {"Style", T::Enumeration}, {"StartColor", T::Color}, {"EndColor", T::Color}}},
        TListRow{"Texture",
                 [] { return std::make_unique<TFxTexture>(); },
                 {{"Enabled", T::Boolean}, {"Mode", T::Enumeration}, {"Picture", T::Object}}},
        TListRow{"Effect",
                 [] { return std::make_unique<TFxEffect>(); },
                 {{"Shadow", T::Object},
                  {"Gradual", T::Object},
                  {"Texture", T::Object},
                  {"Alpha", T::Integer},
                  {"Blur", T::Integer},
                  {"Angle", T::Integer},
                  {"Noise", T::Integer},
                  {"Spray", T::Integer},
                  {"Outline", T::Boolean},
                  {"HorzMirror", T::Boolean},
                  {"VertMirror", T::Boolean}}},
        TListRow{"Font",
                 [] { return std::make_unique<TFont>(); },
                 {{"Charset", T::Integer},
                  {"Color", T::Color},
                  {"Height", T::Integer},
                  {"Name", T::Text},
                  {"Style", T::Text}}},
        TListRow{"DescendantOfARegisteredClass",
                 [] { return std::make_unique<TTaggedShadow>(); },
                 {{"Enabled", T::Boolean},
                  {"Blur", T::Integer},
                  {"Alpha", T::Integer},
                  {"Color", T::Color},
                  {"OffsetX", T::Integer},
                  {"OffsetY", T::Integer},
                  {"Tag", T::Integer}}},
        TListRow{"PictureHasNone", [] { return std::make_unique<TPicture>(); }, {}}),
    [](const testing::TestParamInfo<TListRow>& info) { return std::string(info.param.name); });

TEST(Properties, EnumerationsCarryTheirValueNames) {
  TFxGradual g;
  // Names match without regard to case and EnumNames lists value names in ordinal order; a name
  // the class does not publish gives nullptr here, not an error.
  const TPropInfo* style = FindProperty(g, "style");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->EnumNames, (std::vector<std::string>{"gsLeftToRight", "gsRightToLeft", "gsTopToBottom",
                                                         "gsBottomToTop", "gsCenterToLR", "gsCenterToTB"}));
  EXPECT_EQ(FindProperty(g, "Blur"), nullptr);
}

// --- Reading and writing by path ------------------------------------------------

struct TReadRow {
  const char* name;
  const char* path;
  // Numbers and colours are int64, Booleans bool, enumeration values their name as text.
  TPropValue expected;
};
void PrintTo(const TReadRow& row, std::ostream* os) { *os << row.name; }

class ReadPath : public testing::TestWithParam<TReadRow> {};

TEST_P(ReadPath, GivesNumbersBooleansNamesAndObjects) {
  // A default effect, so each expected value is a constructor default: shadow blur 80, shadow
  // disabled, top-level alpha 100.
  TFxEffect e;
  const TPropValue v = GetPropertyPath(e, GetParam().path);
  // On a mismatch PropValueText prints the value actually read.
  EXPECT_EQ(v, GetParam().expected) << PropValueText(v);
}

// A path is dot-separated and each part ignores case; enumerations read back as value names.
INSTANTIATE_TEST_SUITE_P(Rows, ReadPath,
                         testing::Values(TReadRow{"Number", "Shadow.Blur", std::int64_t{80}},
                                         TReadRow{"NameCaseIgnored", "shadow.BLUR", std::int64_t{80}},
                                         TReadRow{"Colour", "Shadow.Color", std::int64_t{4473924}},
                                         TReadRow{"Boolean", "Shadow.Enabled", false},
                                         TReadRow{"EnumName", "Gradual.Style", std::string("gsLeftToRight")},
                                         TReadRow{"TextureMode", "Texture.Mode", std::string("tmTiled")},
                                         TReadRow{"TopLevel", "Alpha", std::int64_t{100}}),
                         [](const testing::TestParamInfo<TReadRow>& info) { return std::string(info.param.name); });

TEST(Properties, ObjectPropertiesGiveTheOwnedObjects) {
  TFxEffect e;
  // An object property gives the owned sub-object's own pointer, compared by identity.
  EXPECT_EQ(GetProperty(e, "Shadow"), TPropValue(static_cast<TPersistent*>(e.Shadow())));
  EXPECT_EQ(GetPropertyPath(e, "Texture.Picture"), TPropValue(static_cast<TPersistent*>(e.Texture()->Picture())));
  // ResolvePath stops short of reading: it gives the object holding the last name and that name's
  // property info.
  const TPropRef ref = ResolvePath(e, "Gradual.EndColor");
  EXPECT_EQ(ref.Object, e.Gradual());
  ASSERT_NE(ref.Info, nullptr);
  EXPECT_EQ(ref.Info->Name, "EndColor");
}

struct TWriteRow {
  const char* name;
  const char* path;
  TPropValue value;
  // Reads through the typed getter, bypassing the property layer, so each row checks what the
  // setter stored.
  std::function<std::int64_t(const TFxEffect&)> read;
  std::int64_t expected;
};
void PrintTo(const TWriteRow& row, std::ostream* os) { *os << row.name; }

class WritePath : public testing::TestWithParam<TWriteRow> {};

TEST_P(WritePath, GoesThroughTheSetter) {
  TFxEffect e;
  SetPropertyPath(e, GetParam().path, GetParam().value);
  EXPECT_EQ(GetParam().read(e), GetParam().expected);
}

auto shadowBlur = [](const TFxEffect& e) -> std::int64_t { return e.Shadow()->Blur(); };
auto shadowOffsetX = [](const TFxEffect& e) -> std::int64_t { return e.Shadow()->OffsetX(); };
auto shadowColor = [](const TFxEffect& e) -> std::int64_t { return e.Shadow()->Color(); };
auto gradualStyle = [](const TFxEffect& e) -> std::int64_t { return e.Gradual()->Style(); };
auto textureMode = [](const TFxEffect& e) -> std::int64_t { return e.Texture()->Mode(); };
auto outline = [](const TFxEffect& e) -> std::int64_t { return e.Outline(); };
auto angle = [](const TFxEffect& e) -> std::int64_t { return e.Angle(); };
auto blur = [](const TFxEffect& e) -> std::int64_t { return e.Blur(); };

// 0x8000000F exceeds int32 and is stored as a TColor with the same bits; "$FF" is hex text for 255
// and " -90 " shows spaces are ignored. Blur 300 reads back 44, 300 - 256, cut to the field's
// width. Ordinal 2 selects the third name, gsTopToBottom, and the number 5 sets a Boolean true.
INSTANTIATE_TEST_SUITE_P(
    Rows, WritePath,
    testing::Values(TWriteRow{"Number", "Shadow.Blur", std::int64_t{88}, shadowBlur, 88},
                    TWriteRow{"NegativeOffset", "Shadow.OffsetX", std::int64_t{-3}, shadowOffsetX, -3},
                    TWriteRow{"ColourAboveSignedRange", "Shadow.Color", std::int64_t{0x8000000F}, shadowColor,
                              static_cast<TColor>(0x8000000F)},
                    TWriteRow{"ColourHexText", "Shadow.Color", std::string("$FF"), shadowColor, 255},
                    TWriteRow{"DecimalText", "Angle", std::string(" -90 "), angle, -90},
                    TWriteRow{"StoredInFieldWidth", "Blur", std::int64_t{300}, blur, 44},
                    TWriteRow{"EnumByName", "Gradual.Style", std::string("gsCenterToTB"), gradualStyle, gsCenterToTB},
                    TWriteRow{"EnumNameCaseIgnored", "gradual.style", std::string("GSRIGHTTOLEFT"), gradualStyle,
                              gsRightToLeft},
                    TWriteRow{"EnumByOrdinal", "Gradual.Style", std::int64_t{2}, gradualStyle, gsTopToBottom},
                    TWriteRow{"TextureMode", "Texture.Mode", std::string("tmStretched"), textureMode, tmStretched},
                    TWriteRow{"Boolean", "Outline", true, outline, 1},
                    TWriteRow{"BooleanFromNumber", "Outline", std::int64_t{5}, outline, 1}),
    [](const testing::TestParamInfo<TWriteRow>& info) { return std::string(info.param.name); });

TEST(Properties, WritesNotifyLikeTheSettersDo) {
  int count = 0;
  // The constructor takes the change callback that counts notifications.
  TFxEffect e([&](TNotifyClass*) { ++count; });
  // While the shadow is disabled its changes raise nothing; enabling it raises one, and a later
  // real change another.
  SetPropertyPath(e, "Shadow.Blur", std::int64_t{88});  // shadow still off
  EXPECT_EQ(count, 0);
  SetPropertyPath(e, "Shadow.Enabled", true);
  EXPECT_EQ(count, 1);
  SetPropertyPath(e, "Shadow.Blur", std::int64_t{80});
  EXPECT_EQ(count, 2);
  // Writing the current value again notifies nothing.
  SetPropertyPath(e, "Shadow.Blur", std::int64_t{80});  // unchanged
  EXPECT_EQ(count, 2);

  TFxShadow other;
  other.SetOffsetY(-9);
  // Assign copies other's values, Enabled included: the default other is disabled, so the shadow
  // ends disabled, yet one notification is still raised.
  SetProperty(e, "Shadow", static_cast<TPersistent*>(&other));  // Assign, then one Changed
  EXPECT_EQ(count, 3);
  EXPECT_EQ(e.Shadow()->OffsetY(), -9);
  EXPECT_FALSE(e.Shadow()->Enabled());
}

// A settings object of a related class set on an object-valued path behaves
// as Assign does: it gives what the classes share, raises nothing and the
// effect notifies once.
struct TRelatedRow {
  const char* name;
  const char* path;
  std::function<std::unique_ptr<TPersistent>()> source;
  std::function<void(TFxEffect&)> expected;  // the same change made directly
};
void PrintTo(const TRelatedRow& row, std::ostream* os) { *os << row.name; }

// Builds a default T with Enabled on; each class used with it has SetEnabled.
template <class T>
std::unique_ptr<TPersistent> Enabled() {
  auto object = std::make_unique<T>();
  object->SetEnabled(true);
  return object;
}

class RelatedObjectOnPath : public testing::TestWithParam<TRelatedRow> {};

TEST_P(RelatedObjectOnPath, CopiesWhatTheClassesShare) {
  const TRelatedRow& row = GetParam();
  int count = 0;
  TFxEffect e([&](TNotifyClass*) { ++count; });
  // These presets must raise nothing, since the final count of 1 is for the path write alone.
  e.Shadow()->SetBlur(33);
  e.Gradual()->SetStyle(gsCenterToTB);
  const std::unique_ptr<TPersistent> source = row.source();
  // The raw pointer becomes a TPersistent* value; the test keeps ownership of the source.
  EXPECT_NO_THROW(SetPropertyPath(e, row.path, source.get()));
  // The reference gets the same presets plus the direct change, so equal snapshots show the write
  // copied only what the classes share and left blur 33 and the style intact.
  TFxEffect reference;
  reference.Shadow()->SetBlur(33);
  reference.Gradual()->SetStyle(gsCenterToTB);
  row.expected(reference);
  EXPECT_EQ(Snapshot(e), Snapshot(reference));
  EXPECT_EQ(count, 1);
}

// EffectOntoShadow expects no change at all yet still one notification. The lowercase "gradual"
// shows again that paths ignore case.
INSTANTIATE_TEST_SUITE_P(
    Rows, RelatedObjectOnPath,
    testing::Values(
        TRelatedRow{"GradientOntoShadow", "Shadow", Enabled<TFxGradual>,
                    [](TFxEffect& e) { e.Shadow()->SetEnabled(true); }},
        TRelatedRow{"ShadowOntoTexture", "Texture", Enabled<TFxShadow>,
                    [](TFxEffect& e) { e.Texture()->SetEnabled(true); }},
        TRelatedRow{"TextureOntoGradient", "gradual", Enabled<TFxTexture>,
                    [](TFxEffect& e) { e.Gradual()->SetEnabled(true); }},
        TRelatedRow{"EffectOntoShadow", "Shadow", [] { return std::make_unique<TFxEffect>(); },
                    [](TFxEffect&) {}}),
    [](const testing::TestParamInfo<TRelatedRow>& info) { return std::string(info.param.name); });

// --- Errors -----------------------------------------------------------------------

struct TErrorRow {
  const char* name;
  const char* path;
  TPropValue value;
  bool conversion;  // EConvertError, else EPropertyError
  const char* message;
};
void PrintTo(const TErrorRow& row, std::ostream* os) { *os << row.name; }

class WriteErrors : public testing::TestWithParam<TErrorRow> {};

TEST_P(WriteErrors, RaiseWithAClearTextAndChangeNothing) {
  const TErrorRow& row = GetParam();
  TFxEffect e;
  // Captured before the write, so every row checks that a failed write changes nothing, including
  // paths whose first part resolved.
  const std::string before = Snapshot(e);
  try {
    SetPropertyPath(e, row.path, row.value);
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_TRUE(row.conversion) << error.what();
    EXPECT_STREQ(error.what(), row.message);
  } catch (const EPropertyError& error) {
    EXPECT_FALSE(row.conversion) << error.what();
    EXPECT_STREQ(error.what(), row.message);
  }
  EXPECT_EQ(Snapshot(e), before);
}

// A function-local static keeps the font alive from when the rows are built until every test has
// run; TFont is unrelated to the effect classes.
TPersistent* ForeignObject() {
  static TFont font;
  return &font;
}

// An empty path and a trailing dot both fail on an empty name. Six value names give ordinals 0 to
// 5, so 6 is out of range. A null object pointer still counts as an object value: on Shadow it
// fails as nil, on Alpha as "got an object".
INSTANTIATE_TEST_SUITE_P(
    Rows, WriteErrors,
    testing::Values(
        TErrorRow{"UnknownLastName", "Shadow.Nope", std::int64_t{1}, false, "Unknown attribute \"Nope\""},
        TErrorRow{"UnknownFirstName", "Nope.Blur", std::int64_t{1}, false, "Unknown attribute \"Nope\""},
        TErrorRow{"EmptyPath", "", std::int64_t{1}, false, "Unknown attribute \"\""},
        TErrorRow{"TrailingDot", "Shadow.", std::int64_t{1}, false, "Unknown attribute \"\""},
        TErrorRow{"StepIntoANumber", "Blur.Value", std::int64_t{1}, false, "Attribute \"Blur\" is not an object"},
        TErrorRow{"UnknownEnumName", "Gradual.Style", std::string("gsDiagonal"), true,
                  "Invalid value \"gsDiagonal\" for attribute \"Style\": expected one of gsLeftToRight, "
                  "gsRightToLeft, gsTopToBottom, gsBottomToTop, gsCenterToLR, gsCenterToTB"},
        TErrorRow{"EnumOrdinalOutOfRange", "Gradual.Style", std::int64_t{6}, true,
                  "Invalid value 6 for attribute \"Style\": expected one of gsLeftToRight, gsRightToLeft, "
                  "gsTopToBottom, gsBottomToTop, gsCenterToLR, gsCenterToTB"},
        TErrorRow{"EnumFromBoolean", "Texture.Mode", true, true,
                  "Invalid value for attribute \"Mode\": expected an enumeration value name or ordinal, got a "
                  "Boolean"},
        TErrorRow{"NumberFromWord", "Blur", std::string("strong"), true,
                  "Invalid value \"strong\" for attribute \"Blur\": expected an integer"},
        TErrorRow{"NumberFromNothing", "Blur", std::monostate{}, true,
                  "Invalid value for attribute \"Blur\": expected an integer, got nothing"},
        TErrorRow{"BooleanFromText", "Outline", std::string("yes"), true,
                  "Invalid value for attribute \"Outline\": expected a Boolean, got a text"},
        TErrorRow{"ObjectFromNumber", "Shadow", std::int64_t{1}, true,
                  "Invalid value for attribute \"Shadow\": expected an object, got a number"},
        TErrorRow{"ForeignObject", "Gradual", ForeignObject(), true,
                  "Cannot assign a TFont to a TFxGradual"},
        TErrorRow{"NilObject", "Shadow", static_cast<TPersistent*>(nullptr), true,
                  "Cannot assign a nil to a TFxShadow"},
        TErrorRow{"NumberFromObject", "Shadow.Alpha", static_cast<TPersistent*>(nullptr), true,
                  "Invalid value for attribute \"Alpha\": expected an integer, got an object"}),
    [](const testing::TestParamInfo<TErrorRow>& info) { return std::string(info.param.name); });

TEST(Properties, ReadOnlyAndDescendantProperties) {
  TTaggedShadow tagged;
  // The descendant reads its own Tag and the inherited Blur default of 80.
  EXPECT_EQ(GetProperty(tagged, "Tag"), TPropValue(std::int64_t{7}));
  EXPECT_EQ(GetProperty(tagged, "Blur"), TPropValue(std::int64_t{80}));
  try {
    SetProperty(tagged, "Tag", std::int64_t{1});
    FAIL() << "no error";
  } catch (const EPropertyError& error) {
    EXPECT_STREQ(error.what(), "Attribute \"Tag\" is read-only");
  }
  // Unlike FindProperty, GetProperty throws for a name the class does not publish.
  EXPECT_THROW(GetProperty(tagged, "Missing"), EPropertyError);
}

TEST(Properties, EnumerationValuesWithoutANameReadAsNumbers) {
  TFxGradual g;
  // With no range check, a value without a name reads back as its ordinal number.
  g.SetStyle(static_cast<TGradualStyle>(9));  // setters store what they get
  EXPECT_EQ(GetProperty(g, "Style"), TPropValue(std::int64_t{9}));
}

// --- The platform font ---------------------------------------------------------

TEST(Properties, FontStyleIsACommaTextOfItsMembers) {
  TFont font;
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  // Members match without regard to case or order, and spaces after commas are skipped; reading
  // gives them in a fixed order, fsBold before fsItalic, with no spaces.
  SetProperty(font, "Style", std::string("fsItalic, FSBOLD"));
  EXPECT_EQ(font.Style(), fsBold | fsItalic);
  EXPECT_EQ(GetProperty(font, "Style"), TPropValue(std::string("fsBold,fsItalic")));
  // At least one notification is required, not exactly one.
  EXPECT_GE(changes, 1);
  // Surrounding brackets are accepted too.
  SetProperty(font, "Style", std::string("[fsUnderline,fsStrikeOut]"));
  EXPECT_EQ(font.Style(), fsUnderline | fsStrikeOut);
  // Empty text clears the style, and an empty style reads as empty text.
  SetProperty(font, "Style", std::string(""));
  EXPECT_EQ(font.Style(), 0);
  EXPECT_EQ(GetProperty(font, "Style"), TPropValue(std::string("")));
  // One unknown member rejects the whole text and the style keeps its previous value of 0.
  EXPECT_THROW(SetProperty(font, "Style", std::string("fsBold,fsHeavy")), EConvertError);
  EXPECT_EQ(font.Style(), 0);
}

TEST(Properties, FontValuesByName) {
  TFont font;
  // The name is UTF-8 text and comes back byte for byte, also through the lowercase "name".
  SetProperty(font, "Name", std::string("\xE5\xAE\x8B\xE4\xBD\x93"));  // 宋体
  SetProperty(font, "Height", std::int64_t{-133});
  SetProperty(font, "Charset", std::int64_t{GB2312_CHARSET});
  SetProperty(font, "Color", std::int64_t{clRed});
  EXPECT_EQ(font.Name(), "\xE5\xAE\x8B\xE4\xBD\x93");
  EXPECT_EQ(font.Height(), -133);
  EXPECT_EQ(font.Charset(), GB2312_CHARSET);
  EXPECT_EQ(font.Color(), clRed);
  EXPECT_EQ(GetProperty(font, "name"), TPropValue(std::string("\xE5\xAE\x8B\xE4\xBD\x93")));
  // A number is not turned into text for Name; it raises EConvertError.
  EXPECT_THROW(SetProperty(font, "Name", std::int64_t{1}), EConvertError);
}

}  // namespace
