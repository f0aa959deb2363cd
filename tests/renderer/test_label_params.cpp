// The label's settings groups: defaults, forwarding to the control and its
// text engine, notification, assignment within the family and the binding
// of each group to its own control.

#include <gtest/gtest.h>

#include <string>

#include "platform/bitmap.h"
#include "label.h"
#include "label_params.h"

namespace {

// A presentation group of its own on a label, counting its notifications.
struct Counted {
  // Members are built in declaration order, so the label and the zeroed counter exist before the
  // group is bound to the label with a handler that counts each notification.
  Counted() : group(&label, [this](TNotifyClass*) { ++changes; }) {}
  TFxLabel label;
  int changes = 0;
  TFxFontEffect group;
};

// A fresh group reports these defaults and is bound to the label that was passed to it.
TEST(FontEffectTest, NewGroupHoldsTheDefaults) {
  Counted c;
  EXPECT_EQ(c.group.Alignment(), taLeftJustify);
  EXPECT_EQ(c.group.Layout(), tlTop);
  EXPECT_FALSE(c.group.Transparent());
  EXPECT_EQ(c.group.BackGroundMode(), bmCenter);
  EXPECT_EQ(c.group.Quality(), aqNormal);
  EXPECT_TRUE(c.group.IsBackGroundEmpty());
  EXPECT_EQ(c.group.Control(), &c.label);
}

struct NotifyRow {
  const char* name;
  void (*act)(TFxFontEffect&);
  int changes;
};

// Each row is a setter call and the number of notifications it must cause. A new value notifies
// once and a value equal to the default notifies none. The back colour is stored on the control,
// so the group's handler is not called for it.
const NotifyRow kNotifyRows[] = {
    {"AlignmentNew", [](TFxFontEffect& g) { g.SetAlignment(taCenter); }, 1},
    {"AlignmentSame", [](TFxFontEffect& g) { g.SetAlignment(taLeftJustify); }, 0},
    {"LayoutNew", [](TFxFontEffect& g) { g.SetLayout(tlBottom); }, 1},
    {"TransparentNew", [](TFxFontEffect& g) { g.SetTransparent(true); }, 1},
    {"ModeNew", [](TFxFontEffect& g) { g.SetBackGroundMode(bmTiled); }, 1},
    {"ModeSame", [](TFxFontEffect& g) { g.SetBackGroundMode(bmCenter); }, 0},
    {"QualityNew", [](TFxFontEffect& g) { g.SetQuality(aqHigh); }, 1},
    {"QualitySame", [](TFxFontEffect& g) { g.SetQuality(aqNormal); }, 0},
    {"FontEffectAssign", [](TFxFontEffect& g) { TFxEffect e; g.SetFontEffect(&e); }, 1},
    {"BackGroundPicture",
     [](TFxFontEffect& g) {
       // The 3 x 3 bitmap gives the picture pixels, so setting it counts as a change.
       TPicture p;
       p.SetGraphic(std::make_unique<TBitmap>(3, 3, pf24bit));
       g.SetBackGround(&p);
     },
     1},
    {"BackColorGoesToTheControl", [](TFxFontEffect& g) { g.SetBackColor(clRed); }, 0},
};

class FontEffectNotifyTest : public ::testing::TestWithParam<NotifyRow> {};

// Each row gets a fresh label and group, so the counter starts at zero.
TEST_P(FontEffectNotifyTest, ChangesCallTheHandlerOnce) {
  Counted c;
  GetParam().act(c.group);
  EXPECT_EQ(c.changes, GetParam().changes);
}

INSTANTIATE_TEST_SUITE_P(Setters, FontEffectNotifyTest, ::testing::ValuesIn(kNotifyRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Quality, the font effect and the back colour are kept on the control. A write through this group
// is read back from the label's text engine and its Color, and the label's own group reads the
// same values.
TEST(FontEffectTest, QualityFontEffectAndBackColorLiveInTheControl) {
  Counted c;
  c.group.SetQuality(aqLow);
  EXPECT_EQ(c.label.TextEngine()->Quality(), aqLow);
  EXPECT_EQ(c.label.Effect()->Quality(), aqLow);  // the label's own group sees the same engine
  EXPECT_EQ(c.group.FontEffect(), c.label.TextEngine()->Effect());
  TFxEffect e;
  e.SetAlpha(42);
  e.Shadow()->SetOffsetX(-7);
  c.group.SetFontEffect(&e);
  EXPECT_EQ(c.label.TextEngine()->Effect()->Alpha(), 42);
  EXPECT_EQ(c.label.TextEngine()->Effect()->Shadow()->OffsetX(), -7);
  c.group.SetBackColor(0x123456);
  EXPECT_EQ(c.label.Color(), 0x123456);
  EXPECT_EQ(c.group.BackColor(), 0x123456);
}

// `empty` is the expected result of IsBackGroundEmpty for the graphic that `make` builds.
struct EmptyRow {
  const char* name;
  std::unique_ptr<TGraphic> (*make)();
  bool empty;
};
// No graphic, or a graphic with no pixels (no size, zero height, an empty icon), counts as empty.
// A single pixel is enough to count as not empty.
const EmptyRow kEmptyRows[] = {
    {"NoGraphic", [] { return std::unique_ptr<TGraphic>(); }, true},
    {"EmptyBitmap", [] { return std::unique_ptr<TGraphic>(std::make_unique<TBitmap>(pf24bit)); }, true},
    {"ZeroHeight", [] { return std::unique_ptr<TGraphic>(std::make_unique<TBitmap>(5, 0, pf24bit)); }, true},
    {"EmptyIcon", [] { return std::unique_ptr<TGraphic>(std::make_unique<TIcon>()); }, true},
    {"OnePixel", [] { return std::unique_ptr<TGraphic>(std::make_unique<TBitmap>(1, 1, pf24bit)); }, false},
};
class BackGroundEmptyTest : public ::testing::TestWithParam<EmptyRow> {};

TEST_P(BackGroundEmptyTest, EmptyMeansNoPixels) {
  Counted c;
  // The graphic goes straight into the group's picture, not through a group setter.
  c.group.BackGround()->SetGraphic(GetParam().make());
  EXPECT_EQ(c.group.IsBackGroundEmpty(), GetParam().empty);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BackGroundEmptyTest, ::testing::ValuesIn(kEmptyRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Assign ------------------------------------------------------------------

TEST(FontEffectAssignTest, CopiesThePresentationFieldsOnlyAndStaysBound) {
  // Two separate labels, each with its own bound group and counter.
  Counted source, target;
  source.group.SetAlignment(taRightJustify);
  source.group.SetLayout(tlCenter);
  source.group.SetTransparent(true);
  source.group.SetBackGroundMode(bmTiled);
  source.group.BackGround()->SetGraphic(std::make_unique<TBitmap>(4, 2, pf24bit));
  source.group.SetQuality(aqHigh);
  source.group.SetBackColor(clRed);
  source.group.FontEffect()->SetAlpha(10);
  // The source's setters notify only the source, so after this reset the target's count holds only
  // what Assign causes.
  target.changes = 0;

  // Assign copies the fields the group stores itself: alignment, layout, transparency, mode and
  // picture.
  target.group.Assign(&source.group);
  EXPECT_EQ(target.group.Alignment(), taRightJustify);
  EXPECT_EQ(target.group.Layout(), tlCenter);
  EXPECT_TRUE(target.group.Transparent());
  EXPECT_EQ(target.group.BackGroundMode(), bmTiled);
  EXPECT_EQ(target.group.BackGround()->Width(), 4);
  // The picture is copied into a graphic of its own, not shared with the source.
  EXPECT_NE(target.group.BackGround()->Graphic(), source.group.BackGround()->Graphic());
  EXPECT_EQ(target.changes, 1);  // the picture copy notifies
  // The control-side values stay the target control's own.
  EXPECT_EQ(target.group.Control(), &target.label);
  // Quality, back colour and font effect live on the target's control, so they keep its defaults.
  // An alpha of 100 is the effect's default.
  EXPECT_EQ(target.group.Quality(), aqNormal);
  EXPECT_NE(target.group.BackColor(), clRed);
  EXPECT_EQ(target.group.FontEffect()->Alpha(), 100);
}

struct FamilyRow {
  const char* name;
  std::unique_ptr<TPersistent> (*source)();
  bool throws;
};
// A shadow or an effect is accepted and copies nothing. A font or a picture is refused with
// EConvertError.
const FamilyRow kFamilyRows[] = {
    {"Shadow", [] { return std::unique_ptr<TPersistent>(std::make_unique<TFxShadow>()); }, false},
    {"Effect", [] { return std::unique_ptr<TPersistent>(std::make_unique<TFxEffect>()); }, false},
    {"Font", [] { return std::unique_ptr<TPersistent>(std::make_unique<TFont>()); }, true},
    {"Picture", [] { return std::unique_ptr<TPersistent>(std::make_unique<TPicture>()); }, true},
};
class FontEffectFamilyTest : public ::testing::TestWithParam<FamilyRow> {};

TEST_P(FontEffectFamilyTest, OtherMembersCopyNothingStrangersFail) {
  Counted c;
  c.group.SetAlignment(taCenter);
  c.group.BackGround()->SetGraphic(std::make_unique<TBitmap>(2, 2, pf24bit));
  auto source = GetParam().source();
  if (GetParam().throws)
    EXPECT_THROW(c.group.Assign(source.get()), EConvertError);
  else
    EXPECT_NO_THROW(c.group.Assign(source.get()));
  // Whether Assign threw or not, the group keeps the alignment and the picture set before it.
  EXPECT_EQ(c.group.Alignment(), taCenter);
  EXPECT_FALSE(c.group.IsBackGroundEmpty());
}

INSTANTIATE_TEST_SUITE_P(Sources, FontEffectFamilyTest, ::testing::ValuesIn(kFamilyRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- TDrag / TParentEffect -------------------------------------------------------

TEST(PackParamTest, NewControlDefaultsAndWritesReachTheControl) {
  TFxLabel label;
  // A new label starts with drag cursor -12, manual drag and all three parent flags on.
  EXPECT_EQ(label.Drag()->DragCursor(), -12);
  EXPECT_EQ(label.Drag()->DragKind(), dkDrag);
  EXPECT_EQ(label.Drag()->DragMode(), dmManual);
  EXPECT_TRUE(label.ParentEffect()->ParentColor());
  EXPECT_TRUE(label.ParentEffect()->ParentFont());
  EXPECT_TRUE(label.ParentEffect()->ParentShowHint());
  label.ParentEffect()->SetParentColor(false);
  // A write through the group is read back from the label's own property.
  EXPECT_FALSE(label.ParentColor);
  label.Drag()->SetDragMode(dmAutomatic);
  EXPECT_EQ(label.DragMode(), dmAutomatic);
  label.DragCursor = 5;
  EXPECT_EQ(label.Drag()->DragCursor(), 5);
}

TEST(PackParamTest, AssignCarriesValuesOntoTheOwnControlOnly) {
  TFxLabel a, b;
  a.Drag()->SetDragKind(dkDock);
  a.Drag()->SetDragCursor(-3);
  a.Drag()->SetDragMode(dmAutomatic);
  a.ParentEffect()->SetParentFont(false);
  a.ParentEffect()->SetParentShowHint(false);
  // SetDrag and SetParentEffect take a's values, but the groups stay bound to b.
  b.SetDrag(a.Drag());
  b.SetParentEffect(a.ParentEffect());
  EXPECT_EQ(b.Drag()->Control(), &b);
  EXPECT_EQ(b.DragKind, dkDock);
  EXPECT_EQ(b.DragCursor, -3);
  EXPECT_EQ(b.DragMode(), dmAutomatic);
  EXPECT_FALSE(b.ParentFont);
  EXPECT_FALSE(b.ParentShowHint);
  // ParentColor was never turned off on a, so b keeps its default.
  EXPECT_TRUE(b.ParentColor);
  // Changing b afterwards leaves a alone.
  b.Drag()->SetDragCursor(9);
  // The drag cursor was copied as a value, so the later change on b does not reach a.
  EXPECT_EQ(a.DragCursor, -3);
}

TEST(PackParamTest, OtherKindsFailAndChangeNothing) {
  TFxLabel a, b;
  a.ParentEffect()->SetParentColor(false);
  // A group of the other kind, or nullptr, is refused with EConvertError.
  EXPECT_THROW(b.Drag()->Assign(a.ParentEffect()), EConvertError);
  EXPECT_THROW(b.ParentEffect()->Assign(a.Drag()), EConvertError);
  EXPECT_THROW(b.ParentEffect()->Assign(nullptr), EConvertError);
  // After the failed assigns, b still has its defaults.
  EXPECT_TRUE(b.ParentColor);
  EXPECT_EQ(b.DragCursor, -12);
}

}  // namespace
