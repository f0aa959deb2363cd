#pragma once
// The main window with the real scripts for the settings cycle and the
// document command tests: a program folder of the test's own, and every
// dialog replaced by a seam that answers from a queue and records what it
// was asked. One window (one interpreter) per test program.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "export_image_dialog.h"
#include "export_pdf_dialog.h"
#include "print_page.h"
#include "widgets/fx_label_widget.h"
#include "main_window.h"
#include "qt_app.h"
#include "program_folder.h"
#include "script_host.h"

struct CycleDialogs {
  std::vector<QString> errors;
  std::vector<TFileDialogRequest> fileRequests;
  std::deque<std::optional<QString>> fileAnswers;  // empty queue: cancelled
  int colorRequests = 0;
  std::optional<int> colorAnswer;
  int previews = 0;
  QImage previewPicture;  // the symbol the preview got, rendered at scale 1
  QSize previewScreenSize;
  std::optional<TExportImageResult> exportImageAnswer;  // nothing: cancelled
  std::optional<TExportPdfResult> exportPdfAnswer;
  std::vector<TExportImageSetup> exportImageSetups;
  std::vector<TExportPdfSetup> exportPdfSetups;
  // Questions asked and the answers given, in turn (empty: Cancel).
  std::vector<QString> questions;
  std::deque<int> answers;
  std::vector<QString> messages;
};

inline CycleDialogs& Dialogs() {
  static CycleDialogs dialogs;
  return dialogs;
}

inline QString CycleProgramFolder() {
  static QTemporaryDir folder;
  static const bool made = [] {
    return folder.isValid() && FillProgramFolder(folder.path(), {{"crypto.py", "gui.py"}, {}, true});
  }();
  EXPECT_TRUE(made);
  return folder.path();
}

inline TfrmTavix& CycleWindow() {
  static TfrmTavix* window = [] {
    TestApp();
    TfrmTavixOptions options;
    options.programPath = (CycleProgramFolder() + QStringLiteral("/velmora")).toStdString();
    options.showError = [](const QString& text) { Dialogs().errors.push_back(text); };
    options.showMessage = [](const QString& text) { Dialogs().messages.push_back(text); };
    options.ask = [](const QString& text, int, int) {
      Dialogs().questions.push_back(text);
      if (Dialogs().answers.empty()) return int(QMessageBox::Cancel);
      const int answer = Dialogs().answers.front();
      Dialogs().answers.pop_front();
      return answer;
    };
    options.queryInput = [](const QString&, const QString&) { return std::optional<QString>(); };
    options.chooseFile = [](const TFileDialogRequest& request) -> std::optional<QString> {
      Dialogs().fileRequests.push_back(request);
      if (Dialogs().fileAnswers.empty()) return std::nullopt;
      std::optional<QString> answer = Dialogs().fileAnswers.front();
      Dialogs().fileAnswers.pop_front();
      return answer;
    };
    options.chooseColor = [](int) {
      ++Dialogs().colorRequests;
      return Dialogs().colorAnswer;
    };
    options.printPreview = [](QWidget*, const TPrintSymbol& symbol) {
      ++Dialogs().previews;
      Dialogs().previewScreenSize = symbol.ScreenSize;
      Dialogs().previewPicture = symbol.Render(1.0);
      return 0;
    };
    options.exportImage = [](QWidget*, const TExportImageSetup& setup) {
      Dialogs().exportImageSetups.push_back(setup);
      return Dialogs().exportImageAnswer;
    };
    options.exportPdf = [](QWidget*, const TExportPdfSetup& setup) {
      Dialogs().exportPdfSetups.push_back(setup);
      return Dialogs().exportPdfAnswer;
    };
    auto* w = new TfrmTavix(nullptr, options);
    w->show();
    return w;
  }();
  return *window;
}

template <typename T>
T* Find(const char* name) {
  return CycleWindow().findChild<T*>(QString::fromLatin1(name));
}

inline TFxLabel& TheLabel() { return CycleWindow().FxLabel()->Label(); }
inline std::int64_t Renders() { return TheLabel().RenderCount(); }

// The label's picture as an image (a deep copy).
inline QImage LabelPicture() { return CycleWindow().FxLabel()->Snapshot(); }

class CycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CycleWindow().Started()) << CycleWindow().StartError().toStdString();
    host = CycleWindow().Scripts();
    ASSERT_NE(host, nullptr);
    Dialogs() = CycleDialogs{};
  }
  void TearDown() override {
    EXPECT_FALSE(CycleWindow().Updating);
    EXPECT_FALSE(CycleWindow().FxLabel()->Updating());
  }
  ScriptHost* host = nullptr;
};
