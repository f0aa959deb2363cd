// The style gallery and the tool bar's style list in the real window,
// started from a program folder with the real "crypto" script and a test
// "gui" script of three styles: the second names a font that is not
// installed, the third gives a preview file that does not exist. The
// scripts log every GetFontName call. Also the preview rendering and the
// font coverage behind it. One interpreter per process: the tests share
// one window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/font_coverage.h"
#include "widgets/fx_label_widget.h"
#include "main_window.h"
#include "qt_app.h"
#include "program_folder.h"
#include "script_host.h"
#include "widgets/style_combo.h"
#include "widgets/thumbnail_view.h"

namespace {

constexpr char kGuiScript[] = R"PY(# -*- coding: utf-8 -*-
import os
import spam
_log = []
_covered = {}
FACES = ["Noto Sans CJK SC", "Velmora No Such Face", "AR PL UKai CN"]
DESCS = [u"Hei \u2013 first", u"Missing \u2013 second", u"Kai \u2013 third"]

class _Styles(object):
    def GetCount(self):
        _log.append("GetCount")
        return 3
    def GetPreviewFilname(self, index):
        if index == 2:
            return os.path.join(os.path.dirname(GetTempFileName(".bmp")), "velmora-no-such-preview.bmp")
        path = GetTempFileName(".bmp")
        _covered[index] = spam.RenderPreview(u"\u56fd", FACES[index], path)
        return path
    def _UninstallFonts(self):
        pass

FontManager = _Styles()

def GetFontName(index):
    _log.append("GetFontName %d" % index)
    return FACES[index]

def GetFontDesc(index):
    return DESCS[index]

def GetFontIndex():
    return 0

def GetTempFiles():
    return list(_TEMP_FILES)

def GuiInit():
    pass

def GuiFini():
    pass
)PY";

const QString kFaces[] = {"Noto Sans CJK SC", "Velmora No Such Face", "AR PL UKai CN"};
const QString kDescs[] = {QString::fromUtf8("Hei – first"), QString::fromUtf8("Missing – second"),
                          QString::fromUtf8("Kai – third")};

std::vector<QString>& Errors() {
  static std::vector<QString> errors;
  return errors;
}

QString ProgramFolder() {
  static QTemporaryDir folder;
  static const bool made = [] {
    return folder.isValid() && FillProgramFolder(folder.path(), {{"crypto.py"}, {{"gui.py", kGuiScript}}});
  }();
  EXPECT_TRUE(made);
  return folder.path();
}

// The GetFontName calls the scripts logged since the last look.
std::vector<std::string> TakeFontNameCalls();

std::vector<std::string> g_start_calls;  // those of the start, after GetCount

TfrmTavix& Window() {
  static TfrmTavix* window = [] {
    TestApp();
    TfrmTavixOptions options;
    options.programPath = (ProgramFolder() + "/velmora").toStdString();
    options.showError = [](const QString& text) { Errors().push_back(text); };
    options.showMessage = [](const QString&) {};
    options.queryInput = [](const QString&, const QString&) { return std::optional<QString>(); };
    auto* made = new TfrmTavix(nullptr, options);
    if (made->Scripts()) {
      made->Scripts()->Execute("_start = _log[_log.index('GetCount') + 1:]\ndel _log[:]\n");
      made->Scripts()->EvaluateList("_start", g_start_calls);
    }
    made->show();
    QApplication::processEvents();
    return made;
  }();
  return *window;
}

std::vector<std::string> TakeFontNameCalls() {
  std::vector<std::string> calls;
  Window().Scripts()->EvaluateList("_log", calls);
  Window().Scripts()->Execute("del _log[:]\n");
  return calls;
}

using Calls = std::vector<std::string>;

class StyleGalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window().Started()) << Window().StartError().toStdString();
    gallery = Window().StyleGallery();
    combo = Window().StyleCombo();
    ASSERT_NE(gallery, nullptr);
    ASSERT_NE(combo, nullptr);
    TakeFontNameCalls();
    Errors().clear();
  }
  QString FontName() const { return Window().findChild<QLineEdit*>("edFontName")->text(); }
  QString WordListFace() const { return Window().findChild<QListWidget*>("lbWordInfos")->font().family(); }

  TThumbnailView* gallery = nullptr;
  TStyleCombo* combo = nullptr;
};

TEST_F(StyleGalleryTest, StartShowsThreeStylesAndAppliesTheFirstOnce) {
  ASSERT_EQ(gallery->Count(), 3);
  ASSERT_EQ(combo->count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gallery->Caption(i), kDescs[i]);
    EXPECT_EQ(combo->itemText(i), kDescs[i]);
  }
  EXPECT_EQ(gallery->SelectedIndex(), 0);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->ShownText(), kDescs[0]);
  // The list's first change applied style 0: one call, into the edit, the
  // word list and the label.
  EXPECT_EQ(g_start_calls, Calls{"GetFontName 0"});
  EXPECT_EQ(FontName(), kFaces[0]);
  EXPECT_EQ(WordListFace(), kFaces[0]);
  EXPECT_EQ(QString::fromStdString(Window().FxLabel()->FontName()), kFaces[0]);
  EXPECT_FALSE(Window().Updating);
}

TEST_F(StyleGalleryTest, EveryStyleHasItsThumbnailEvenWithoutFontOrPreviewFile) {
  ASSERT_EQ(gallery->Count(), 3);
  // Rendered previews, the gallery's inner size, drawn unscaled.
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(gallery->IsPlaceholder(i));
    EXPECT_EQ(gallery->Picture(i).size(), TThumbnailView::InnerRect().size());
  }
  // A preview file that is not there still gives thumbnail 2 (style 2).
  EXPECT_TRUE(gallery->IsPlaceholder(2));
  EXPECT_EQ(gallery->Caption(2), kDescs[2]);
  // What the faces themselves drew: all of the symbol, and nothing at all.
  EXPECT_EQ(Window().Scripts()->Evaluate("_covered[0]"), "国");
  EXPECT_EQ(Window().Scripts()->Evaluate("_covered[1]"), "");
}

TEST_F(StyleGalleryTest, PickingAThumbnailAppliesItsStyleAndMovesTheList) {
  const QPoint third = gallery->CellRect(2).center();
  gallery->verticalScrollBar();  // the view scrolls the cell in when needed
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(third), gallery->viewport()->mapToGlobal(QPointF(third)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(gallery->viewport(), &press);
  EXPECT_EQ(gallery->SelectedIndex(), 2);
  EXPECT_EQ(TakeFontNameCalls(), Calls{"GetFontName 2"});
  EXPECT_EQ(FontName(), kFaces[2]);
  EXPECT_EQ(WordListFace(), kFaces[2]);
  EXPECT_EQ(QString::fromStdString(Window().FxLabel()->FontName()), kFaces[2]);
  // The list shows the same style, without a second application of it.
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(combo->ShownText(), kDescs[2]);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(StyleGalleryTest, PickingAListItemSelectsItsThumbnail) {
  combo->setCurrentIndex(1);
  EXPECT_EQ(gallery->SelectedIndex(), 1);
  EXPECT_EQ(TakeFontNameCalls(), Calls{"GetFontName 1"});
  EXPECT_EQ(combo->ShownText(), kDescs[1]);
  EXPECT_EQ(FontName(), kFaces[1]);
  EXPECT_EQ(WordListFace(), kFaces[1]);
  EXPECT_EQ(QString::fromStdString(Window().FxLabel()->FontName()), kFaces[1]);
  // The cards: the chosen colour for the second thumbnail now, the plain
  // one for the first.
  const QImage shot = gallery->viewport()->grab().toImage();
  const QPoint frame(gallery->CellRect(0).left() + 4, gallery->CellRect(0).top() + 40);
  EXPECT_EQ(shot.pixel(frame), gallery->FrameColor(false).rgb());
  EXPECT_EQ(shot.pixel(frame + QPoint(0, gallery->CellRect(1).top() - gallery->CellRect(0).top())),
            gallery->FrameColor(true).rgb());
  EXPECT_FALSE(Window().Updating);
}

TEST_F(StyleGalleryTest, AListChangeWhileUpdatingChangesNothing) {
  combo->setCurrentIndex(0);
  TakeFontNameCalls();
  const int selected = gallery->SelectedIndex();
  const QString name = FontName();
  Window().Updating = true;
  combo->setCurrentIndex(2);
  Window().Updating = false;
  EXPECT_EQ(gallery->SelectedIndex(), selected);
  EXPECT_EQ(FontName(), name);
  EXPECT_TRUE(TakeFontNameCalls().empty());
  // A thumbnail pick is ignored the same way.
  Window().Updating = true;
  Window().ievPreviewBoxImageSelect(1);
  Window().Updating = false;
  EXPECT_EQ(FontName(), name);
  EXPECT_TRUE(TakeFontNameCalls().empty());
}

// ---------------------------------------------------------------- previews

struct CoverageCase {
  const char* face;
  std::u16string text;
  std::u16string covered;
};

TEST(FontCoverage, FacesReportOnlyTheirOwnCharacters) {
  const CoverageCase cases[] = {
      {"Noto Sans CJK SC", u"国國a", u"国國a"},
      {"noto sans cjk sc", u"国", u"国"},  // names compare without case
      {"cwTeXKai", u"国國", u"國"},        // traditional only
      {"Velmora No Such Face", u"国a", u""},
      {"", u"国", u""},
      {"Noto Sans CJK SC", u"国\n\t国", u"国国"},                // control characters never
      {"Noto Sans CJK SC", std::u16string(u"\U00020000国"), u"国"},  // an Ext. B character it lacks
  };
  for (const CoverageCase& c : cases) {
    SCOPED_TRACE(c.face);
    if (std::string(c.face) != "Velmora No Such Face" && *c.face && !FontFaceInstalled(c.face))
      GTEST_SKIP() << c.face << " is not installed (tools/install-deps.sh)";
    EXPECT_EQ(FontHasCharacters(c.face, c.text), c.covered);
  }
  EXPECT_FALSE(FontFaceInstalled("Velmora No Such Face"));
}

// Counts of pixels in a preview: red notes and dark ink.
struct Ink {
  int red = 0, dark = 0;
};

Ink CountInk(const QImage& image) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 120 && c.green() < 80 && c.blue() < 80) ++ink.red;
      if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++ink.dark;
    }
  return ink;
}

TEST_F(StyleGalleryTest, PreviewsDrawOnlyWhatTheFaceHasAndSaySoOtherwise) {
  struct Case {
    const char* face;
    const char* text;
    const char* covered;
    bool glyphs, note;
  };
  const Case cases[] = {
      {"Noto Sans CJK SC", "\\u56fd", "国", true, false},
      {"cwTeXKai", "\\u56fd", "", true, true},      // samples it has, and "lacks 国"
      {"cwTeXKai", "\\u56fd\\u570b", "國", true, true},
      {"Velmora No Such Face", "\\u56fd", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + c.text);
    if (std::string(c.face) == "cwTeXKai" && !FontFaceInstalled(c.face)) continue;
    const std::string path = Window().Scripts()->GetTempFileName(".bmp");
    EXPECT_EQ(Window().Scripts()->Evaluate(std::string("spam.RenderPreview(u'") + c.text + "', '" + c.face + "', '" +
                                           path + "')"),
              c.covered);
    const QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(122, 90));
    const Ink ink = CountInk(picture);
    EXPECT_EQ(ink.dark > 200, c.glyphs) << ink.dark;
    EXPECT_EQ(ink.red > 10, c.note) << ink.red;
  }
  // Wrong arguments are the script's error, not a crash.
  EXPECT_THROW(Window().Scripts()->Execute("spam.RenderPreview(u'x')"), std::exception);
}

}  // namespace
