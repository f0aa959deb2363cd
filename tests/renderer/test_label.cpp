// The effect label: which changes render and how often, auto-size and its
// nesting, text placement, backgrounds, transparent painting, the picture's
// BMP file, published properties by path and extreme settings end to end.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "marked_picture.h"
#include "platform/canvas.h"
#include "label.h"
#include "platform/properties.h"
#include "platform/text.h"

namespace {

// Tests the effect label by building it on a plain host and counting renders and host
// invalidations as differences from a marked starting point. Table-driven suites apply each kind
// of property change, alignment, text placement, background mode, transparency setting and extreme
// value, then check counts, sizes or pixels. Pixel checks compare against Reference, which draws
// the caption again with a separate text engine given the label's own quality, effect, font and
// back colour. Other tests read the saved BMP bytes field by field, blend the transparent picture
// over a colour, and read or write settings through dotted property paths. kGuo is the
// one-character caption most tests use; at the 40-pixel font it measures 40 wide.
constexpr char16_t kGuo[] = u"\u56FD";

// A label with a 40-pixel GB2312 font at aqLow, caption "国", white back
// colour, counting renderings and invalidations from a known start.
struct Fixture {
  // Font settings go in before the caption so the first render already uses them. With load false
  // the label is left unloaded, so a test can set Align, bounds or border before Loaded triggers
  // the first auto-size and render. Mark runs last so the renders made during construction are
  // never counted.
  explicit Fixture(bool load = true) : label(&host) {
    TLogFont lf;
    lf.FaceName = "MS Sans Serif";
    lf.Height = -40;
    lf.CharSet = GB2312_CHARSET;
    label.Font().SetLogFont(lf);
    label.Font().SetColor(clBlack);
    label.Effect()->SetQuality(aqLow);
    label.Effect()->SetBackColor(clWhite);
    label.SetCaption(kGuo);
    // Loaded starts the first render. An unloaded label renders nothing until it is first painted,
    // as the lifecycle test shows.
    if (load) label.Loaded();
    Mark();
  }
  // Records the current totals. Renders and Invalidations report only what happened after the most
  // recent call.
  void Mark() {
    renders = label.RenderCount();
    invalidations = host.Invalidations;
  }
  std::int64_t Renders() const { return label.RenderCount() - renders; }
  std::int64_t Invalidations() const { return host.Invalidations - invalidations; }
  // Dereferences the font effect pointer without checking it, so the label must always own an
  // effect.
  TFxEffect& fx() { return *label.Effect()->FontEffect(); }

  TPlainControlHost host;
  TFxLabel label;
  std::int64_t renders = 0, invalidations = 0;
};

// Flattens the pixels row by row from the top, so comparing two results checks every pixel in
// order.
std::vector<TRGB> Pixels(const TBitmap& b) {
  std::vector<TRGB> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.PixelRGB(x, y));
  return out;
}

// What the label's picture must be: its client size in the back colour with
// the caption drawn at `at` by an engine with the same settings.
std::vector<TRGB> Reference(const TFxLabel& l, TPoint at) {
  // The bitmap takes the label's client size and is filled with l.Color(), which is the value that
  // Effect.BackColor sets (see the properties test).
  TBitmap b(l.ClientWidth(), l.ClientHeight(), pf24bit);
  TCanvas& c = b.Canvas();
  c.Font.Assign(&l.Font());
  c.Brush = TBrush{l.Color(), bsSolid};
  c.FillRect(Rect(0, 0, b.Width(), b.Height()));
  // With the clear brush the caption is drawn onto the filled background without painting a cell
  // of its own behind the text.
  c.Brush.Style = bsClear;
  // Copying the label's quality and effect before drawing makes this engine produce the pixels the
  // label itself should produce at `at`.
  TFxFontEx e(&c);
  e.SetQuality(l.TextEngine()->Quality());
  e.Effect()->Assign(l.TextEngine()->Effect());
  e.TextOut(at.X, at.Y, l.Caption());
  return Pixels(b);
}

// --- which changes render ------------------------------------------------------

struct RequestRow {
  const char* name;
  void (*prepare)(Fixture&);
  void (*act)(Fixture&);
  int renders;
  int invalidations;
};

// Auto-size stays on here, so a change that alters the size adds one nested render for each side
// that changes.
void Nothing(Fixture&) {}
// Turns auto-size off so that a change which would resize the label counts as a single render.
void FixedSize(Fixture& f) { f.label.SetAutoSize(false); }
// Enables the shadow before Mark, so the blur change in the row counts against a shadow that is
// already on.
void FixedShadowOn(Fixture& f) {
  f.label.SetAutoSize(false);
  f.fx().Shadow()->SetEnabled(true);
}

// Setting a value the label already holds neither renders nor invalidates, except for CaptionSame
// and AutoSizeSame, which each render once. Turning on Transparent only invalidates, because the
// transparent render happens at paint time. A shadow blur change does nothing while the shadow is
// disabled.
const RequestRow kRequestRows[] = {
    {"ShadowBlurWhileEnabled", FixedShadowOn, [](Fixture& f) { f.fx().Shadow()->SetBlur(88); }, 1, 1},
    {"ShadowBlurWhileDisabled", FixedSize, [](Fixture& f) { f.fx().Shadow()->SetBlur(88); }, 0, 0},
    {"ShadowSwitchOn", FixedSize, [](Fixture& f) { f.fx().Shadow()->SetEnabled(true); }, 1, 1},
    {"EffectAlpha", FixedSize, [](Fixture& f) { f.fx().SetAlpha(50); }, 1, 1},
    {"EffectAlphaSame", FixedSize, [](Fixture& f) { f.fx().SetAlpha(100); }, 0, 0},
    {"Angle", FixedSize, [](Fixture& f) { f.fx().SetAngle(30); }, 1, 1},
    {"Mirror", FixedSize, [](Fixture& f) { f.fx().SetHorzMirror(true); }, 1, 1},
    {"Quality", FixedSize, [](Fixture& f) { f.label.Effect()->SetQuality(aqNone); }, 1, 1},
    {"QualitySame", FixedSize, [](Fixture& f) { f.label.Effect()->SetQuality(aqLow); }, 0, 0},
    {"Layout", FixedSize, [](Fixture& f) { f.label.Effect()->SetLayout(tlBottom); }, 1, 1},
    {"Alignment", FixedSize, [](Fixture& f) { f.label.Effect()->SetAlignment(taCenter); }, 1, 1},
    {"BackGroundMode", FixedSize, [](Fixture& f) { f.label.Effect()->SetBackGroundMode(bmTiled); }, 1, 1},
    {"BackGroundPicture", FixedSize,
     [](Fixture& f) { f.label.Effect()->BackGround()->SetGraphic(std::make_unique<TBitmap>(3, 3, pf24bit)); }, 1, 1},
    {"TransparentOnRendersOnlyAtPaint", FixedSize, [](Fixture& f) { f.label.Effect()->SetTransparent(true); }, 0, 1},
    {"FontEffectAssign", FixedSize, [](Fixture& f) { TFxEffect e; f.label.Effect()->SetFontEffect(&e); }, 1, 1},
    {"BackColor", FixedSize, [](Fixture& f) { f.label.Effect()->SetBackColor(clRed); }, 1, 1},
    {"BackColorSame", FixedSize, [](Fixture& f) { f.label.Effect()->SetBackColor(clWhite); }, 0, 0},
    {"FontFace", FixedSize, [](Fixture& f) { f.label.Font().SetName("Noto Serif CJK SC"); }, 1, 1},
    {"FontWhole", FixedSize,
     [](Fixture& f) {
       // Copies the label's font, changes both height and colour, and assigns the whole font back.
       // The row expects one render for the combined change.
       TFont other;
       other.Assign(&f.label.Font());
       other.SetHeight(-30);
       other.SetColor(clRed);
       f.label.SetFont(&other);
     },
     1, 1},
    {"FontSame", FixedSize, [](Fixture& f) { f.label.Font().SetHeight(-40); }, 0, 0},
    {"Caption", FixedSize, [](Fixture& f) { f.label.SetCaption(u"AB"); }, 1, 1},
    {"CaptionSame", FixedSize, [](Fixture& f) { f.label.SetCaption(kGuo); }, 1, 1},
    {"Border", FixedSize, [](Fixture& f) { f.label.SetBorder(3); }, 1, 1},
    {"BorderSame", FixedSize, [](Fixture& f) { f.label.SetBorder(0); }, 0, 0},
    {"AutoSizeSame", FixedSize, [](Fixture& f) { f.label.SetAutoSize(false); }, 1, 1},
    {"SizeChange", FixedSize, [](Fixture& f) { f.label.SetBounds(90, 70); }, 1, 1},
    {"SizeNotificationUnchanged", FixedSize, [](Fixture& f) { f.label.Resize(); }, 0, 0},
    {"ResetAgain", FixedSize, [](Fixture& f) { f.label.Loaded(); }, 1, 1},
    {"TextMessage", FixedSize, [](Fixture& f) { f.label.Perform(CM_TEXTCHANGED); }, 1, 1},
    {"MouseEnter", FixedSize, [](Fixture& f) { f.label.Perform(CM_MOUSEENTER); }, 0, 0},
    {"WhileUpdating", FixedSize,
     [](Fixture& f) {
       // While csUpdating is set, caption and colour changes and even Paint cause nothing.
       // Clearing the flag afterwards does not catch up either: the row expects zero of both
       // counts.
       f.label.IncludeState(csUpdating);
       f.label.SetCaption(u"X");
       f.label.Effect()->SetBackColor(clRed);
       f.label.Paint();
       f.label.ExcludeState(csUpdating);
     },
     0, 0},
    {"WhileLoading", FixedSize,
     [](Fixture& f) {
       // The same holds during csLoading: an alpha change and a resize add no render or
       // invalidation, including when the flag is cleared.
       f.label.IncludeState(csLoading);
       f.fx().SetAlpha(20);
       f.label.SetBounds(10, 10);
       f.label.ExcludeState(csLoading);
     },
     0, 0},
    {"PaintCopiesOnly", Nothing, [](Fixture& f) { f.label.Paint(); }, 0, 0},
    // Auto-sized: a new size nests one rendering per changed side.
    {"AutoSizeBothSidesChange", Nothing, [](Fixture& f) { f.label.SetCaption(u"\u56FD\u56FD"); }, 2, 2},
    {"AutoSizeShadowOnChangesBoth", Nothing, [](Fixture& f) { f.fx().Shadow()->SetEnabled(true); }, 3, 3},
};

class RequestTest : public ::testing::TestWithParam<RequestRow> {};

// The prepare step may render. Marking only after it keeps those renders out of the comparison.
TEST_P(RequestTest, RendersAndInvalidatesAsOften) {
  Fixture f;
  GetParam().prepare(f);
  f.Mark();
  GetParam().act(f);
  EXPECT_EQ(f.Renders(), GetParam().renders);
  EXPECT_EQ(f.Invalidations(), GetParam().invalidations);
}

// Uses each row's name as the test name, so a failure names the change that went wrong.
INSTANTIATE_TEST_SUITE_P(Sources, RequestTest, ::testing::ValuesIn(kRequestRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A label that was never loaded collects changes without rendering and has an empty bitmap. The
// first Paint makes it ready, renders, and copies the picture to the host surface, where the red
// back colour shows at the corner.
TEST(LifecycleTest, NeverLoadedRendersNothingUntilTheFirstPaint) {
  Fixture f(false);
  f.fx().SetAlpha(40);
  f.label.Effect()->SetBackColor(clRed);
  f.label.SetBorder(2);
  EXPECT_EQ(f.label.RenderCount(), 0);
  EXPECT_FALSE(f.label.Ready());
  EXPECT_EQ(f.label.Bitmap().Width(), 0);
  f.label.Paint();
  EXPECT_TRUE(f.label.Ready());
  EXPECT_GE(f.label.RenderCount(), 1);
  // The paint shows the new picture on the host surface.
  ASSERT_EQ(f.host.Surface.Width(), f.label.Bitmap().Width());
  EXPECT_EQ(Pixels(f.host.Surface), Pixels(f.label.Bitmap()));
  EXPECT_EQ(f.host.Surface.PixelRGB(0, 0), (TRGB{255, 0, 0}));
}

// A host that, asked for its canvas while the label paints, makes the label
// paint again (as a platform may when the paint itself causes one).
class ReenteringHost : public TPlainControlHost {
 public:
  // On the first canvas request after label is set, this calls Paint on the label from inside its
  // own paint and records whether Painting was raised at that moment. The reentered flag allows
  // only one nested call, so the recursion stops.
  TCanvas& Canvas() override {
    ++canvasRequests;
    if (label && !reentered) {
      reentered = true;
      paintingSeen = label->Painting();
      label->Paint();
    }
    return TPlainControlHost::Canvas();
  }
  TFxLabel* label = nullptr;
  int canvasRequests = 0;
  bool reentered = false, paintingSeen = false;
};

// The blue fill stands in for whatever was already on the surface. A hidden label's Paint must
// leave it blue and must not leave the Painting flag raised.
TEST(LifecycleTest, HiddenControlDoesNotPaintAndPaintingIsNotReentered) {
  Fixture f;
  TCanvas& surface = f.host.Canvas();
  surface.Brush = TBrush{clBlue, bsSolid};
  surface.FillRect(Rect(0, 0, f.label.Width(), f.label.Height()));
  f.label.SetVisible(false);
  f.label.Paint();
  EXPECT_EQ(f.host.Surface.PixelRGB(0, 0), (TRGB{0, 0, 255}));
  EXPECT_FALSE(f.label.Painting());

  // The paint asked for inside a paint does nothing: the picture is copied
  // once, and the flag is down again afterwards.
  ReenteringHost host;
  TFxLabel label(&host);
  label.SetCaption(kGuo);
  label.Loaded();
  ASSERT_GT(label.Width(), 0);
  host.label = &label;
  // Reset after Loaded so the count covers only the Paint below. A count of one means the nested
  // Paint returned before it asked for the canvas.
  host.canvasRequests = 0;
  label.Paint();
  EXPECT_TRUE(host.reentered);
  EXPECT_TRUE(host.paintingSeen);
  EXPECT_EQ(host.canvasRequests, 1);
  EXPECT_FALSE(label.Painting());
  EXPECT_EQ(Pixels(host.Surface), Pixels(label.Bitmap()));
}

// Loading the main window's stored settings must leave no component state flags set and must
// render at least once. With no border and the shadow disabled, the auto-sized picture is exactly
// the size of the text.
TEST(LifecycleTest, ApplyMainLabelSettingsStoresTheFormValuesAndRendersOnce) {
  TPlainControlHost host;
  TFxLabel label(&host);
  ApplyMainLabelSettings(label);
  EXPECT_TRUE(label.Ready());
  EXPECT_EQ(label.ComponentState(), 0);
  EXPECT_EQ(label.Caption(), kGuo);
  EXPECT_EQ(label.Font().Height(), -133);
  EXPECT_EQ(label.Font().Charset(), GB2312_CHARSET);
  EXPECT_EQ(label.Font().Color(), clWindowText);
  EXPECT_EQ(label.Font().Name(), "MS Sans Serif");
  EXPECT_FALSE(label.ParentColor);
  EXPECT_FALSE(label.ParentFont);
  EXPECT_EQ(label.Effect()->Quality(), aqHigh);
  const TFxEffect& fx = *label.Effect()->FontEffect();
  EXPECT_EQ(fx.Shadow()->Blur(), 88);
  EXPECT_EQ(fx.Shadow()->OffsetX(), 8);
  EXPECT_EQ(fx.Shadow()->OffsetY(), 1);
  EXPECT_FALSE(fx.Shadow()->Enabled());
  EXPECT_EQ(fx.Texture()->Mode(), tmStretched);
  EXPECT_EQ(label.Color(), clWhite);
  // Loaded renders; the auto-size then makes the picture the text's size.
  EXPECT_GE(label.RenderCount(), 1);
  const TSize text{label.TextEngine()->TextWidth(kGuo), label.TextEngine()->TextHeight(kGuo)};
  EXPECT_EQ((TSize{label.Bitmap().Width(), label.Bitmap().Height()}), text);
}

// --- auto-size and placement ---------------------------------------------------

struct AlignRow {
  const char* name;
  TAlign align;
  bool widthFollows, heightFollows;
};
const AlignRow kAlignRows[] = {
    {"None", alNone, true, true},    {"Top", alTop, false, true},     {"Bottom", alBottom, false, true},
    {"Left", alLeft, true, false},   {"Right", alRight, true, false}, {"Client", alClient, false, false},
    {"Custom", alCustom, false, false},
};
class AutoSizeAlignTest : public ::testing::TestWithParam<AlignRow> {};

// The label is loaded only after Align, bounds and a border of 4 are set, so the first auto-size
// sees all three. For a 40-wide text, a free width becomes 40 + 2 x 4 = 48 while an aligned width
// stays 300. Either way the bitmap must match the control's size.
TEST_P(AutoSizeAlignTest, OnlyTheFreeSidesFollowTheText) {
  Fixture f(false);
  f.label.SetAlign(GetParam().align);
  f.label.SetBounds(300, 200);
  f.label.SetBorder(4);
  f.label.Loaded();
  const int W = f.label.TextEngine()->TextWidth(kGuo), H = f.label.TextEngine()->TextHeight(kGuo);
  EXPECT_EQ(f.label.Width(), GetParam().widthFollows ? W + 8 : 300);
  EXPECT_EQ(f.label.Height(), GetParam().heightFollows ? H + 8 : 200);
  EXPECT_EQ(f.label.Bitmap().Width(), f.label.Width());
  EXPECT_EQ(f.label.Bitmap().Height(), f.label.Height());
}

INSTANTIATE_TEST_SUITE_P(Aligns, AutoSizeAlignTest, ::testing::ValuesIn(kAlignRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlaceRow {
  const char* name;
  TAlignment alignment;
  TTextLayout layout;
};
const PlaceRow kPlaceRows[] = {
    {"LeftTop", taLeftJustify, tlTop},      {"LeftCenter", taLeftJustify, tlCenter},
    {"LeftBottom", taLeftJustify, tlBottom}, {"RightTop", taRightJustify, tlTop},
    {"RightCenter", taRightJustify, tlCenter}, {"RightBottom", taRightJustify, tlBottom},
    {"CenterTop", taCenter, tlTop},         {"CenterCenter", taCenter, tlCenter},
    {"CenterBottom", taCenter, tlBottom},
};
class PlacementTest : public ::testing::TestWithParam<PlaceRow> {};

// Auto-sized with Border 5 the client is the text plus 10 each way and the
// text's corner is (5, 5) whatever the alignment and layout.
TEST_P(PlacementTest, AutoSizedBorderFiveCornerIsFiveFive) {
  Fixture f;
  f.label.Effect()->SetAlignment(GetParam().alignment);
  f.label.Effect()->SetLayout(GetParam().layout);
  f.label.SetBorder(5);
  const int W = f.label.TextEngine()->TextWidth(kGuo), H = f.label.TextEngine()->TextHeight(kGuo);
  EXPECT_EQ(f.label.ClientWidth(), W + 10);
  EXPECT_EQ(f.label.ClientHeight(), H + 10);
  EXPECT_EQ(Pixels(f.label.Bitmap()), Reference(f.label, TPoint{5, 5}));
}

// Fixed client 101 x 50, Border 3: left/top give 3, right/bottom give
// client - 3 - size, centred (client - size) div 2 ignoring the border.
TEST_P(PlacementTest, FixedClientPositionsFollowTheFormulas) {
  Fixture f;
  f.label.SetAutoSize(false);
  f.label.SetBounds(101, 50);
  f.label.SetBorder(3);
  f.label.Effect()->SetAlignment(GetParam().alignment);
  f.label.Effect()->SetLayout(GetParam().layout);
  const int W = f.label.TextEngine()->TextWidth(kGuo), H = f.label.TextEngine()->TextHeight(kGuo);
  const int x = GetParam().alignment == taLeftJustify ? 3 : GetParam().alignment == taRightJustify ? 101 - 3 - W : (101 - W) / 2;
  const int y = GetParam().layout == tlTop ? 3 : GetParam().layout == tlBottom ? 50 - 3 - H : (50 - H) / 2;
  EXPECT_EQ(Pixels(f.label.Bitmap()), Reference(f.label, TPoint{x, y}));
}

INSTANTIATE_TEST_SUITE_P(Places, PlacementTest, ::testing::ValuesIn(kPlaceRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A 40-wide text centred in 101 starts at 30, a 120-wide one at -9 (cut).
TEST(PlacementTest, CentredTextWiderThanTheClientGoesNegative) {
  for (const auto& [caption, x] : {std::pair{std::u16string(kGuo), 30}, std::pair{std::u16string(u"\u56FD\u56FD\u56FD"), -9}}) {
    Fixture f;
    f.label.SetAutoSize(false);
    f.label.SetBounds(101, 50);
    f.label.Effect()->SetAlignment(taCenter);
    f.label.SetCaption(caption);
    // Confirms that each character measures 40, which the expected x values of 30 and -9 depend
    // on.
    ASSERT_EQ(f.label.TextEngine()->TextWidth(caption), static_cast<int>(caption.size()) * 40);
    EXPECT_EQ(Pixels(f.label.Bitmap()), Reference(f.label, TPoint{x, 0})) << x;
  }
}

// An empty caption leaves only the shadow's offset magnitudes plus twice the border. The width is
// 3 + 2 x 2 = 7 and the height is 5 + 4 = 9, and every pixel is the white back colour.
TEST(PlacementTest, EmptyCaptionShrinksToShadowMarginsAndBorder) {
  Fixture f;
  f.fx().Shadow()->SetEnabled(true);
  f.fx().Shadow()->SetOffsetX(-3);
  f.fx().Shadow()->SetOffsetY(5);
  f.label.SetBorder(2);
  f.label.SetCaption(u"");
  EXPECT_EQ(f.label.Width(), 3 + 4);
  EXPECT_EQ(f.label.Height(), 5 + 4);
  for (const TRGB& p : Pixels(f.label.Bitmap())) ASSERT_EQ(p, (TRGB{255, 255, 255}));
}

// --- background ------------------------------------------------------------------

constexpr TRGB kRed{255, 0, 0}, kLime{0, 255, 0};

// marks lists every place where the picture's marked top-left pixel should appear. A fill of (-1,
// -1) skips the brush-colour check.
struct BackRow {
  const char* name;
  TBackGroundMode mode;
  int pw, ph, cw, ch;      // picture and canvas
  TRect rect;              // the background rectangle
  std::vector<TPoint> marks;  // where the picture's top-left pixel shows
  TPoint fill;             // a pixel left in the brush colour
};
const BackRow kBackRows[] = {
    {"TiledThreeByThree", bmTiled, 10, 10, 40, 40, {0, 0, 25, 20},
     {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}, {0, 20}, {10, 20}, {20, 20}}, {35, 35}},
    {"CenterSmaller", bmCenter, 10, 6, 20, 20, {0, 0, 20, 20}, {{5, 7}}, {0, 0}},
    {"CenterOffsetRect", bmCenter, 4, 4, 30, 30, {10, 10, 20, 30}, {{13, 18}}, {10, 10}},
    {"NormalAtRectCorner", bmNormal, 4, 4, 20, 20, {3, 2, 20, 20}, {{3, 2}}, {19, 19}},
    {"StretchedFills", bmStretched, 2, 2, 20, 20, {0, 0, 20, 20}, {{0, 0}}, {-1, -1}},
};
class BackGroundTest : public ::testing::TestWithParam<BackRow> {};

// The brush is blue with a clear style. Inside the rectangle, areas the picture does not cover
// must come out blue, and the style must still be clear afterwards. Outside the rectangle, the new
// bitmap stays black.
TEST_P(BackGroundTest, PictureOverTheBrushFill) {
  const BackRow& r = GetParam();
  TBitmap canvas(r.cw, r.ch, pf24bit);
  TCanvas& c = canvas.Canvas();
  c.Brush = TBrush{clBlue, bsClear};
  auto pic = MarkedPicture(r.pw, r.ph);
  TFxGraphicControl::DrawBackGround(c, r.rect, r.mode, pic.get());
  EXPECT_EQ(c.Brush.Style, bsClear);
  const auto marks = Markers(canvas);
  ASSERT_FALSE(marks.empty());
  // A stretched 2 x 2 picture repeats its marked pixel over a larger area, so only the first
  // marker found is compared.
  EXPECT_EQ(r.mode == bmStretched ? std::vector<TPoint>{marks.front()} : marks, r.marks);
  if (r.fill.X >= 0) {
    const bool insideRect = r.fill.X >= r.rect.Left && r.fill.X < r.rect.Right && r.fill.Y >= r.rect.Top &&
                            r.fill.Y < r.rect.Bottom;
    // For CenterSmaller, a 10 x 6 picture in a 20 x 20 rectangle starts at ((20 - 10) / 2, (20 -
    // 6) / 2) = (5, 7). For CenterOffsetRect, a 4 x 4 picture starts at (10 + 3, 10 + 8) = (13,
    // 18).
    EXPECT_EQ(canvas.PixelRGB(r.fill.X, r.fill.Y), insideRect ? (TRGB{0, 0, 255}) : (TRGB{0, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BackGroundTest, ::testing::ValuesIn(kBackRows),
                         [](const auto& info) { return std::string(info.param.name); });

// bmCenter: 30 x 30 in a 20 x 20 label at (-5, -5); 25 wide at x = -2.
TEST(BackGroundTest, CentreOfLargerPicturesIsNegative) {
  for (const auto& [pw, x] : {std::pair{30, -5}, std::pair{25, -2}}) {
    TBitmap canvas(20, 20, pf24bit);
    auto pic = MarkedPicture(pw, 30);
    // Each 24-bit pixel is three bytes in blue, green, red order. Setting the first byte to 255
    // and the other two to 0 makes that pixel pure blue, which is what (0, 0) must then read.
    std::uint8_t* p = pic->ScanLine(5) + 3 * (-x);
    p[0] = 255, p[1] = 0, p[2] = 0;
    TFxGraphicControl::DrawBackGround(canvas.Canvas(), Rect(0, 0, 20, 20), bmCenter, pic.get());
    EXPECT_EQ(canvas.PixelRGB(0, 0), (TRGB{0, 0, 255})) << pw;
  }
}

// A zero-size graphic counts as an empty background, so tiling it draws nothing and the picture
// matches a label with no background at all.
TEST(BackGroundTest, LabelWithEmptyPictureIsPlainColour) {
  Fixture plain, empty;
  empty.label.Effect()->BackGround()->SetGraphic(std::make_unique<TBitmap>(pf24bit));
  empty.label.Effect()->SetBackGroundMode(bmTiled);
  EXPECT_TRUE(empty.label.Effect()->IsBackGroundEmpty());
  EXPECT_EQ(Pixels(empty.label.Bitmap()), Pixels(plain.label.Bitmap()));
}

// With no border or shadow, mask coordinates match bitmap coordinates. Where the text covers
// neither a tile's corner nor its diagonal neighbour, the tiled picture must show its red and lime
// markers. At least three such tile corners must be found.
TEST(BackGroundTest, LabelTilesItsPictureUnderTheText) {
  Fixture f;
  f.label.Effect()->SetBackGroundMode(bmTiled);
  f.label.Effect()->BackGround()->SetGraphic(MarkedPicture(16, 16));
  const TFxMask& m = *f.label.TextEngine()->Mask();
  int seen = 0;
  for (int y = 0; y < m.Height(); y += 16)
    for (int x = 0; x < m.Width(); x += 16)
      if (m.ScanLine(y)[x] == 0 && m.ScanLine(y + 1)[x + 1] == 0) {
        EXPECT_EQ(f.label.Bitmap().PixelRGB(x, y), kRed) << x << "," << y;
        EXPECT_EQ(f.label.Bitmap().PixelRGB(x + 1, y + 1), kLime) << x << "," << y;
        ++seen;
      }
  EXPECT_GE(seen, 3);
}

// --- transparent mode ------------------------------------------------------------

TEST(TransparentTest, PaintDrawsOverTheSurfaceAndLeavesTheBitmap) {
  // With Transparent on, Paint renders once straight onto the host surface and leaves the label's
  // own bitmap as it was.
  Fixture f;
  const auto before = Pixels(f.label.Bitmap());
  f.label.Effect()->SetTransparent(true);
  TCanvas& surface = f.host.Canvas();
  surface.Brush = TBrush{clRed, bsSolid};
  surface.FillRect(Rect(0, 0, f.label.Width(), f.label.Height()));
  f.Mark();
  f.label.Paint();
  EXPECT_EQ(f.Renders(), 1);
  EXPECT_EQ(Pixels(f.label.Bitmap()), before);
  // The background stays red; the glyph's full-coverage pixels are black.
  EXPECT_EQ(f.host.Surface.PixelRGB(0, 0), kRed);
  const TFxMask& m = *f.label.TextEngine()->Mask();
  int full = 0;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x)
      if (m.ScanLine(y)[x] == 255) {
        // Where the mask reports full coverage, the black font colour replaces the red surface.
        // Everywhere else the surface's red stays visible, for example at the corner.
        ASSERT_EQ(f.host.Surface.PixelRGB(x, y), (TRGB{0, 0, 0}));
        ++full;
      }
  EXPECT_GT(full, 0);
  // Back to opaque: renders the picture at once.
  f.Mark();
  f.label.Effect()->SetTransparent(false);
  EXPECT_EQ(f.Renders(), 1);
}

// --- golden checks on the main window's label --------------------------------------

TEST(GoldenTest, MainLabelWithShadowShowsWhiteCornerBlackStrokeGreyShadow) {
  // Shadow offsets of 8 and 1 make the bitmap 8 wider and 1 taller than the text mask. The loop
  // bounds keep the 5 x 5 window and the (+8, +1) shadow lookup inside the mask.
  TPlainControlHost host;
  TFxLabel label(&host);
  ApplyMainLabelSettings(label);
  label.Font().SetColor(clBlack);
  label.Effect()->FontEffect()->Shadow()->SetEnabled(true);
  const TBitmap& b = label.Bitmap();
  const TFxMask& m = *label.TextEngine()->Mask();
  ASSERT_EQ(b.Width(), m.Width() + 8);
  ASSERT_EQ(b.Height(), m.Height() + 1);
  EXPECT_EQ(b.PixelRGB(0, 0), (TRGB{255, 255, 255}));
  int strokes = 0, shadows = 0;
  for (int y = 2; y + 3 < m.Height(); ++y)
    for (int x = 2; x + 10 < m.Width(); ++x) {
      if (m.ScanLine(y)[x] != 255) continue;
      ASSERT_EQ(b.PixelRGB(x, y), (TRGB{0, 0, 0}));
      ++strokes;
      // A stroke pixel deep inside the glyph whose shadow lands off the glyph.
      bool solid = true;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) solid = solid && m.ScanLine(y + dy)[x + dx] == 255;
      // Only pixels deep inside a glyph whose shadow position falls outside the text are checked.
      // There the shadow must be grey: equal channels, below white, and at least the 0x44 bound.
      if (!solid || m.ScanLine(y + 1)[x + 8] != 0) continue;
      const TRGB s = b.PixelRGB(x + 8, y + 1);
      ASSERT_TRUE(s.r == s.g && s.g == s.b && s.r < 255 && s.r >= 0x44) << x << "," << y;
      ++shadows;
    }
  EXPECT_GT(strokes, 100);
  EXPECT_GT(shadows, 0);
}

// --- the BMP file -------------------------------------------------------------------

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Reads a little-endian value. The top byte is cast first so that shifting it by 24 is not done in
// signed int.
std::uint32_t U32(const std::vector<std::uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& d, size_t at) { return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8); }

TEST(SaveToFileTest, HeaderFieldsAndBottomUpPaddedRows) {
  Fixture f;
  f.label.SetAutoSize(false);
  // At 3 bytes per pixel a row is 45 x 3 = 135 bytes, rounded up to a multiple of 4 gives 136. The
  // image is 136 x 61 = 8296 bytes, and with the 54-byte header the file is 8350 bytes.
  f.label.SetBounds(45, 61);  // 135 bytes a row, padded to 136
  // The gradient makes the rows differ, so a row stored in the wrong order would fail the pixel
  // comparison.
  f.fx().Gradual()->SetEnabled(true);
  const std::string path = ::testing::TempDir() + "velmora_label_save.bmp";
  f.label.SaveToFile(path);
  const auto d = ReadAll(path);
  const TBitmap& b = f.label.Bitmap();
  const std::uint32_t row = 136, image = row * 61;
  ASSERT_EQ(d.size(), 54 + image);
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  // The header holds the file size, zero reserved bytes, pixel data at offset 54, a 40-byte info
  // header, a positive width and height, one plane, 24 bits, no compression, and zero colour
  // counts.
  EXPECT_EQ(U32(d, 2), d.size());
  EXPECT_EQ(U32(d, 6), 0u);
  EXPECT_EQ(U32(d, 10), 54u);
  EXPECT_EQ(U32(d, 14), 40u);
  EXPECT_EQ(static_cast<std::int32_t>(U32(d, 18)), 45);
  EXPECT_EQ(static_cast<std::int32_t>(U32(d, 22)), 61);
  EXPECT_EQ(U16(d, 26), 1);
  EXPECT_EQ(U16(d, 28), 24);
  EXPECT_EQ(U32(d, 30), 0u);
  EXPECT_TRUE(U32(d, 34) == 0 || U32(d, 34) == image);
  EXPECT_EQ(U32(d, 46), 0u);
  EXPECT_EQ(U32(d, 50), 0u);
  for (int y = 0; y < 61; ++y) {
    // A positive height means the rows are stored bottom-up, so image row y is at file row 60 - y,
    // with bytes in blue, green, red order and the padding byte at 135 set to zero.
    const size_t at = 54 + static_cast<size_t>(60 - y) * row;
    for (int x = 0; x < 45; ++x) {
      const TRGB p = b.PixelRGB(x, y);
      ASSERT_EQ((TRGB{d[at + 3 * x + 2], d[at + 3 * x + 1], d[at + 3 * x]}), p) << x << "," << y;
    }
    ASSERT_EQ(d[at + 135], 0);
  }
  std::remove(path.c_str());
}

// Saving a never-rendered 0 x 0 label still creates the file, truncated to zero bytes. A path in a
// directory that does not exist throws EFileError.
TEST(SaveToFileTest, EmptyPictureCreatesAnEmptyFileAndBadPathsThrow) {
  TFxLabel never;  // never rendered: 0 x 0
  const std::string path = ::testing::TempDir() + "velmora_label_empty.bmp";
  { std::ofstream(path) << "old content"; }
  never.SaveToFile(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  std::remove(path.c_str());
  EXPECT_THROW(never.SaveToFile("/nonexistent-dir/x.bmp"), EFileError);
}

// --- the transparent picture -----------------------------------------------------------

// Pixel (x, y) of a transparent picture laid over bg: bg + (c - bg) x a / 255,
// rounded to nearest.
TRGB Over(const TBitmap& picture, int x, int y, TRGB bg) {
  const std::uint8_t* p = picture.ScanLine(y) + x * 4;
  auto mix = [a = p[3]](int c, int b) { return static_cast<std::uint8_t>(b + std::lround((c - b) * a / 255.0)); };
  return TRGB{mix(p[2], bg.r), mix(p[1], bg.g), mix(p[0], bg.b)};
}

std::uint8_t AlphaAt(const TBitmap& picture, int x, int y) { return picture.ScanLine(y)[x * 4 + 3]; }

struct TransparentRow {
  const char* name;
  void (*set)(Fixture&);
};

// Starts the gradient at white, the same colour as the fixture's back colour, so those pixels
// can't be told apart by colour alone.
void WhiteToBlack(Fixture& f) {
  f.fx().Gradual()->SetStartColor(clWhite);
  f.fx().Gradual()->SetEndColor(clBlack);
  f.fx().Gradual()->SetEnabled(true);
}

const TransparentRow kTransparentRows[] = {
    {"GradientWhiteToBlack", WhiteToBlack},
    {"NoiseAndSpray",
     [](Fixture& f) {
       WhiteToBlack(f);
       f.fx().SetNoise(90);
       f.fx().SetSpray(20);
     }},
    {"ShadowOutlineBlurAlpha",
     [](Fixture& f) {
       f.label.Effect()->SetQuality(aqHigh);
       f.fx().Shadow()->SetColor(RGBToColor(200, 30, 30));
       f.fx().Shadow()->SetBlur(30);
       f.fx().Shadow()->SetOffsetX(5);
       f.fx().Shadow()->SetOffsetY(-3);
       f.fx().Shadow()->SetEnabled(true);
       f.fx().SetOutline(true);
       f.fx().SetBlur(15);
       f.fx().SetAlpha(70);
       f.label.Font().SetColor(RGBToColor(250, 200, 20));
     }},
    {"RotatedNoisyShadow",
     [](Fixture& f) {
       f.fx().SetAngle(30);
       f.fx().SetNoise(200);
       f.fx().Shadow()->SetEnabled(true);
       f.fx().Shadow()->SetBlur(60);
     }},
};

class TransparentPictureTest : public ::testing::TestWithParam<TransparentRow> {};

// Laid over blue, the transparent picture equals the label rendered on a
// blue back colour from the same random state, within one level a channel.
TEST_P(TransparentPictureTest, OverBlueEqualsTheRenderingOnBlue) {
  Fixture f;
  GetParam().set(f);
  const TRGB blue{0, 0, 255};
  // Each back colour change renders immediately, so the blue bitmap is copied before switching
  // back to white.
  const TRandomState start = RandomState();
  f.label.Effect()->SetBackColor(RGBToColor(blue.r, blue.g, blue.b));
  TBitmap onBlue;
  onBlue.Assign(&f.label.Bitmap());
  SetRandomState(start);
  f.label.Effect()->SetBackColor(clWhite);
  const std::vector<TRGB> shown = Pixels(f.label.Bitmap());
  const TRandomState after = RandomState();

  const auto picture = f.label.TransparentPicture();
  EXPECT_EQ(RandomState(), after);  // the generator goes on as if nothing happened
  EXPECT_EQ(Pixels(f.label.Bitmap()), shown);
  ASSERT_EQ(picture->PixelFormat(), pf32bit);
  ASSERT_EQ(picture->Width(), onBlue.Width());
  ASSERT_EQ(picture->Height(), onBlue.Height());
  int partial = 0, worst = 0;
  for (int y = 0; y < onBlue.Height(); ++y)
    for (int x = 0; x < onBlue.Width(); ++x) {
      const TRGB got = Over(*picture, x, y, blue), want = onBlue.PixelRGB(x, y);
      worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
      partial += AlphaAt(*picture, x, y) > 0 && AlphaAt(*picture, x, y) < 255;
    }
  EXPECT_LE(worst, 1);
  // More than 20 partly transparent pixels show that soft edges are kept as partial alpha and not
  // rounded to fully on or off.
  EXPECT_GT(partial, 20);
  EXPECT_EQ(AlphaAt(*picture, 0, 0), 0);  // the corner shows the back colour only
}

INSTANTIATE_TEST_SUITE_P(Effects, TransparentPictureTest, ::testing::ValuesIn(kTransparentRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A white-to-black gradient on white: wherever the text covers fully the
// picture is opaque in exactly the shown colour, the white end included.
TEST(TransparentPictureTest, SolidStrokesAreOpaqueWhateverTheirColour) {
  // With aqNone the text has only two coverage levels. Fully covered pixels must be opaque in
  // exactly the shown colour, even where the gradient's white end matches the white back colour.
  // nearWhite counts those pixels by a red channel above 200.
  Fixture f;
  f.label.Effect()->SetQuality(aqNone);
  WhiteToBlack(f);
  const auto picture = f.label.TransparentPicture();
  const TFxMask& mask = *f.label.TextEngine()->Mask();
  ASSERT_EQ(mask.Width(), picture->Width());  // no shadow, no border: the text fills the label
  int solid = 0, nearWhite = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      const std::uint8_t* p = picture->ScanLine(y) + x * 4;
      if (mask.ScanLine(y)[x] == 255) {
        ASSERT_EQ(p[3], 255) << x << "," << y;
        ASSERT_EQ((TRGB{p[2], p[1], p[0]}), f.label.Bitmap().PixelRGB(x, y)) << x << "," << y;
        ++solid;
        nearWhite += p[2] > 200;
      } else {
        ASSERT_EQ(p[3], 0) << x << "," << y;  // two-level text: nothing in between
      }
    }
  EXPECT_GT(solid, 200);
  EXPECT_GT(nearWhite, 10);
}

// Only the back colour becomes transparency: a background picture keeps its
// opacity; a label never rendered gives an empty picture.
TEST(TransparentPictureTest, BackgroundPictureStaysOpaque) {
  // An empty caption in a fixed 20 x 20 label, with a 10 x 10 picture centred at (5, 5) to (15,
  // 15). Those pixels must be fully opaque and the rest fully transparent.
  Fixture f;
  f.label.SetCaption(u"");
  f.label.SetAutoSize(false);
  f.label.SetBounds(20, 20);
  f.label.Effect()->SetBackGroundMode(bmCenter);
  f.label.Effect()->BackGround()->SetGraphic(MarkedPicture(10, 10));
  const auto picture = f.label.TransparentPicture();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
      ASSERT_EQ(AlphaAt(*picture, x, y), inside ? 255 : 0) << x << "," << y;
      if (inside) {
        // At alpha 255, blending over black gives back the stored colour, which must equal the
        // label's bitmap.
        ASSERT_EQ(Over(*picture, x, y, TRGB{}), f.label.Bitmap().PixelRGB(x, y));
      }
    }
  // A label that was never rendered gives a 0-wide picture.
  TFxLabel never;
  EXPECT_EQ(never.TransparentPicture()->Width(), 0);
}

// --- published properties --------------------------------------------------------------

TEST(PropertiesTest, PathsFromTheLabelReadAndWriteTheControls) {
  // Dotted paths walk nested settings from the label. With the shadow already on, setting its blur
  // renders once. A UTF-8 caption string is stored as the two-character UTF-16 caption. An integer
  // colour of 0xFF reads back as clRed. Enumerations are set by their names. An unknown leaf name
  // throws EPropertyError.
  Fixture f;
  f.fx().Shadow()->SetEnabled(true);
  f.Mark();
  SetPropertyPath(f.label, "Effect.FontEffect.Shadow.Blur", TPropValue{std::int64_t{88}});
  EXPECT_EQ(f.fx().Shadow()->Blur(), 88);
  EXPECT_EQ(f.Renders(), 1);
  EXPECT_EQ(std::get<std::int64_t>(GetPropertyPath(f.label, "Effect.FontEffect.Shadow.Blur")), 88);

  SetPropertyPath(f.label, "Caption", TPropValue{std::string("\xE5\x9B\xBD\xE5\x9B\xBD")});
  EXPECT_EQ(f.label.Caption(), u"\u56FD\u56FD");
  EXPECT_EQ(std::get<std::string>(GetPropertyPath(f.label, "Caption")), "\xE5\x9B\xBD\xE5\x9B\xBD");
  SetPropertyPath(f.label, "Effect.BackColor", TPropValue{std::int64_t{0xFF}});
  EXPECT_EQ(f.label.Color(), clRed);
  SetPropertyPath(f.label, "Effect.Quality", TPropValue{std::string("aqHigh")});
  EXPECT_EQ(f.label.TextEngine()->Quality(), aqHigh);
  SetPropertyPath(f.label, "Font.Name", TPropValue{std::string("Noto Serif CJK SC")});
  EXPECT_EQ(f.label.Font().Name(), "Noto Serif CJK SC");
  SetPropertyPath(f.label, "ParentEffect.ParentColor", TPropValue{false});
  EXPECT_FALSE(f.label.ParentColor);
  EXPECT_EQ(std::get<std::int64_t>(GetPropertyPath(f.label, "Drag.DragCursor")), -12);
  SetPropertyPath(f.label, "Align", TPropValue{std::string("alClient")});
  EXPECT_EQ(f.label.Align(), alClient);
  SetPropertyPath(f.label, "AutoSize", TPropValue{false});
  // With auto-size off, setting Width through its path resizes the control and its bitmap to 77.
  SetPropertyPath(f.label, "Width", TPropValue{std::int64_t{77}});
  EXPECT_EQ(f.label.Width(), 77);
  EXPECT_EQ(f.label.Bitmap().Width(), 77);
  EXPECT_THROW(SetPropertyPath(f.label, "Effect.FontEffect.Shadow.Nope", TPropValue{std::int64_t{1}}), EPropertyError);
}

TEST(PropertiesTest, PublishedOrder) {
  TFxLabel label;
  std::vector<std::string> names;
  for (const TPropInfo& p : PublishedProperties(label)) names.push_back(p.Name);
  // Published names must appear in exactly this order, for the label and for its effect.
  EXPECT_EQ(names, (std::vector<std::string>{"Drag", "ParentEffect", "Align", "Enabled", "ShowHint", "Hint", "Visible",
                                             "AutoSize", "Border", "Caption", "Font", "Width", "Height", "Effect"}));
  names.clear();
  for (const TPropInfo& p : PublishedProperties(*label.Effect())) names.push_back(p.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Transparent", "Layout", "Alignment", "Quality", "FontEffect", "BackColor",
                                             "BackGround", "BackGroundMode"}));
}

// --- extreme settings end to end -------------------------------------------------------

struct ExtremeRow {
  const char* name;
  std::vector<std::pair<const char*, TPropValue>> set;
  // When error is set, the row passes only if a renderer Exception with exactly this message is
  // raised.
  const char* error = nullptr;  // the renderer's Exception the row must raise; null: it renders
};

// The exact message expected from the huge-border and huge-size rows.
constexpr const char* kTooLarge = "Out of memory: a bitmap of 32767 x 32767 pixels is too large";

using P = std::pair<const char*, TPropValue>;
// Short helpers that wrap integers, flags and strings as property values for the table.
TPropValue I(std::int64_t v) { return TPropValue{v}; }
TPropValue B(bool v) { return TPropValue{v}; }
TPropValue S(const char* v) { return TPropValue{std::string(v)}; }

// A 7 x 5 texture picture for the texture rows.
TPersistent* TexturePicture() {
  static TPicture picture;
  if (!picture.Graphic()) picture.SetGraphic(std::make_unique<TBitmap>(7, 5, pf24bit));
  return &picture;
}

// Built once and kept static so the parameter range and the name generator use the same table by
// index. Later settings in a row apply on top of earlier ones: BackGroundEveryMode goes through
// four modes before turning on Transparent. Every row with a null error must paint and save.
const std::vector<ExtremeRow>& ExtremeRows() {
  static const std::vector<ExtremeRow> rows = {
      {"TextureTiled", {P{"Effect.FontEffect.Texture.Enabled", B(true)}, P{"Effect.FontEffect.Texture.Picture", TPropValue{TexturePicture()}},
                        P{"Effect.FontEffect.Texture.Mode", S("tmTiled")}, P{"Effect.FontEffect.Noise", I(255)}}},
      {"TextureStretched", {P{"Effect.FontEffect.Texture.Enabled", B(true)}, P{"Effect.FontEffect.Texture.Picture", TPropValue{TexturePicture()}},
                            P{"Effect.FontEffect.Texture.Mode", S("tmStretched")}}},
      {"TextureCenter", {P{"Effect.FontEffect.Texture.Enabled", B(true)}, P{"Effect.FontEffect.Texture.Picture", TPropValue{TexturePicture()}},
                         P{"Effect.FontEffect.Texture.Mode", S("tmCenter")}}},
      {"TextureNormal", {P{"Effect.FontEffect.Texture.Enabled", B(true)}, P{"Effect.FontEffect.Texture.Picture", TPropValue{TexturePicture()}},
                         P{"Effect.FontEffect.Texture.Mode", S("tmNormal")}, P{"Effect.FontEffect.Angle", I(-360)}}},
      {"BackGroundEveryMode", {P{"Effect.BackGround", TPropValue{TexturePicture()}}, P{"Effect.BackGroundMode", S("bmTiled")},
                               P{"Effect.BackGroundMode", S("bmStretched")}, P{"Effect.BackGroundMode", S("bmNormal")},
                               P{"Effect.BackGroundMode", S("bmCenter")}, P{"Effect.Transparent", B(true)}}},
      {"Spray255", {P{"Effect.FontEffect.Spray", I(255)}}},
      {"ShadowBlur255", {P{"Effect.FontEffect.Shadow.Enabled", B(true)}, P{"Effect.FontEffect.Shadow.Blur", I(255)}}},
      {"Alpha255", {P{"Effect.FontEffect.Alpha", I(255)}, P{"Effect.FontEffect.Shadow.Enabled", B(true)},
                    P{"Effect.FontEffect.Shadow.Alpha", I(255)}}},
      {"Blur255", {P{"Effect.FontEffect.Blur", I(255)}}},
      {"Angle360", {P{"Effect.FontEffect.Angle", I(360)}}},
      {"AngleMinus360", {P{"Effect.FontEffect.Angle", I(-360)}}},
      {"Angle32767", {P{"Effect.FontEffect.Angle", I(32767)}}},
      {"OffsetsMax", {P{"Effect.FontEffect.Shadow.Enabled", B(true)}, P{"Effect.FontEffect.Shadow.OffsetX", I(127)},
                      P{"Effect.FontEffect.Shadow.OffsetY", I(-128)}}},
      {"OffsetsMin", {P{"Effect.FontEffect.Shadow.Enabled", B(true)}, P{"Effect.FontEffect.Shadow.OffsetX", I(-128)},
                      P{"Effect.FontEffect.Shadow.OffsetY", I(127)}}},
      {"Noise255", {P{"Effect.FontEffect.Noise", I(255)}}},
      {"NoiseGradient", {P{"Effect.FontEffect.Noise", I(255)}, P{"Effect.FontEffect.Gradual.Enabled", B(true)},
                         P{"Effect.FontEffect.Gradual.Style", S("gsCenterToTB")}}},
      {"GradientCenterLR", {P{"Effect.FontEffect.Gradual.Enabled", B(true)},
                            P{"Effect.FontEffect.Gradual.Style", S("gsCenterToLR")}}},
      {"GradientBottomTop", {P{"Effect.FontEffect.Gradual.Enabled", B(true)},
                             P{"Effect.FontEffect.Gradual.Style", S("gsBottomToTop")}}},
      {"TextureEnabledNoPicture", {P{"Effect.FontEffect.Texture.Enabled", B(true)}}},
      {"EverythingOn", {P{"Effect.FontEffect.Outline", B(true)}, P{"Effect.FontEffect.HorzMirror", B(true)},
                        P{"Effect.FontEffect.VertMirror", B(true)}, P{"Effect.FontEffect.Spray", I(200)},
                        P{"Effect.FontEffect.Angle", I(-45)}, P{"Effect.FontEffect.Shadow.Enabled", B(true)},
                        P{"Effect.FontEffect.Gradual.Enabled", B(true)}, P{"Effect.FontEffect.Noise", I(90)}}},
      {"EmptyCaption", {P{"Caption", S("")}, P{"Effect.FontEffect.Spray", I(50)}}},
      {"SpaceCaption", {P{"Caption", S(" ")}, P{"Effect.FontEffect.Outline", B(true)}}},
      {"ZeroWidthCaptionRotated", {P{"Caption", S("\xE2\x80\x8B")}, P{"Effect.FontEffect.Angle", I(90)}}},
      {"ZeroWidthCaptionSprayed", {P{"Caption", S("\xE2\x80\x8B")}, P{"Effect.FontEffect.Angle", I(90)},
                                   P{"Effect.FontEffect.Spray", I(5)}}, "Invalid line!"},
      {"TinyFont", {P{"Font.Height", I(-1)}, P{"Effect.FontEffect.Blur", I(100)}}},
      {"BorderLarge", {P{"Border", I(1500)}}},
      {"BorderHuge", {P{"Border", I(2000000000)}}, kTooLarge},
      {"HugeFixedSize", {P{"AutoSize", B(false)}, P{"Width", I(2000000000)}, P{"Height", I(2000000000)}}, kTooLarge},
      {"NegativeSize", {P{"AutoSize", B(false)}, P{"Width", I(-5)}}},
      {"BadLayoutOrdinal", {P{"Effect.Layout", I(2)}, P{"Effect.Alignment", I(2)}, P{"Border", I(-7)}}},
  };
  return rows;
}

class ExtremeTest : public ::testing::TestWithParam<size_t> {};

// Every row either renders a picture of the client size and saves it, or
// (rows naming an error) fails with exactly that Exception before anything
// breaks.
TEST_P(ExtremeTest, RendersOrFailsCleanly) {
  const ExtremeRow& row = ExtremeRows()[GetParam()];
  Fixture f;
  std::string error;
  try {
    for (const auto& [path, value] : row.set) SetPropertyPath(f.label, path, value);
    f.label.Paint();
    const std::string file = ::testing::TempDir() + "velmora_extreme.bmp";
    f.label.SaveToFile(file);
    std::remove(file.c_str());
  } catch (const Exception& e) {
    error = e.what();
  }
  // A null error stands for the empty string, so a row that expects success fails if any Exception
  // was raised.
  EXPECT_EQ(error, row.error ? row.error : "");
  if (error.empty()) {
    EXPECT_EQ(f.label.Bitmap().Width(), f.label.ClientWidth());
    EXPECT_EQ(f.label.Bitmap().Height(), f.label.ClientHeight());
  }
}

// The parameters are indices from 0 to the table size, and each test name is looked up from the
// same static rows.
INSTANTIATE_TEST_SUITE_P(Rows, ExtremeTest, ::testing::Range<size_t>(0, ExtremeRows().size()),
                         [](const auto& info) { return std::string(ExtremeRows()[info.param].name); });

}  // namespace
