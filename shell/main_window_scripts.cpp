// The script host's side of the window: the interpreter's start while the
// window is made (scripts, host functions, the first pull of the settings),
// the console, and the scripts' part of the shutdown.

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <cstdio>
#include <exception>

#include "bridge.h"
#include "console.h"
#include "main_window.h"
#include "program_files.h"
#include "script_functions.h"
#include "script_host.h"
#include "scrambler.h"
#include "widgets/fx_label_widget.h"
#include "widgets/symbol_tree.h"

namespace {

// Errors during shutdown have nobody to see a box: they go to stderr and
// the shutdown goes on.
void ReportShutdownError(const char* step, const std::exception& e) {
  std::fprintf(stderr, "velmora: %s: %s\n", step, e.what());
}

// A Python string literal of text: printable ASCII as it is, every other
// character as an escape, so no path can end the literal or run code.
std::string PythonStringLiteral(const QString& text) {
  std::string literal = "'";
  for (const char32_t c : text.toUcs4()) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
      literal += static_cast<char>(c);
    } else {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\U%08X", static_cast<unsigned>(c));
      literal += escape;
    }
  }
  return literal + "'";
}

}  // namespace

void TfrmTavix::StartScriptHost() {
  if (!options_.startScripts) return;
  // The renderer object behind the label widget, so that the scripts reach
  // MainForm.FxLabel1.Caption, .Font.Name, .Effect.FontEffect.Shadow.Blur...
  SetPublishedObjectHook([](QObject* object) -> TPersistent* {
    auto* label = qobject_cast<TFxLabelWidget*>(object);
    return label ? &label->Label() : nullptr;
  });

  ScriptHostSettings settings;
  settings.programPath = options_.programPath.empty() ? QCoreApplication::applicationFilePath().toStdString()
                                                       : options_.programPath;
  for (const QString& argument : QCoreApplication::arguments()) settings.arguments.push_back(argument.toStdString());
  if (!settings.arguments.empty()) settings.arguments.front() = settings.programPath;
  // Scripts and Libs come from the program's data folder, found from the
  // program file, never from the current directory.
  settings.dataFolder = ProgramDataFolder(QString::fromStdString(settings.programPath)).toStdString();

  ScriptHostCallbacks callbacks;
  callbacks.AppendConsoleLine = [this](const std::string& line) { AppendConsoleLine(line); };
  callbacks.ShowError = [this](const std::string& text) { ShowError(QString::fromStdString(text)); };
  callbacks.ShowMessage = [this](const std::string& text) {
    const QString message = QString::fromStdString(text);
    if (options_.showMessage)
      options_.showMessage(message);
    else
      QMessageBox::information(isVisible() ? this : nullptr, windowTitle(), message);
  };
  callbacks.QueryInput = [this](const std::string& prompt, const std::string& title) -> std::optional<std::string> {
    const QString q_title = QString::fromStdString(title), q_prompt = QString::fromStdString(prompt);
    std::optional<QString> answer;
    if (options_.queryInput) {
      answer = options_.queryInput(q_title, q_prompt);
    } else {
      bool ok = false;
      QString text = QInputDialog::getText(isVisible() ? this : nullptr, q_title, q_prompt, QLineEdit::Normal,
                                           QString(), &ok);
      if (ok) answer = text;
    }
    if (!answer) return std::nullopt;
    return answer->toStdString();
  };

  try {
    host_ = std::make_unique<ScriptHost>();
    host_->Start(settings, std::move(callbacks));
    PyAfterInit();
    started_ = true;
  } catch (const std::exception& e) {
    start_error_ = QString::fromUtf8(e.what());
    ShowError(start_error_);
  }
}

void TfrmTavix::PyAfterInit() {
  // The list of temporary files and the insertion points of the symbol tree.
  temp_files_.clear();
  // A new tree starts with no insertion points.
  tree_model_ = new TSymbolTreeModel(this);
  ConfigureLibraryTree();

  // The scripts' temporary files go to this run's private folder.
  if (!options_.tempFolder.empty())
    host_->Execute("import tempfile\ntempfile.tempdir = " +
                   PythonStringLiteral(QString::fromStdString(options_.tempFolder)) + "\n");
  LoadScripts();
  AddScriptFunctions(*host_, *tree_model_, *fx_label_);
  host_->ResolveScriptFunctions();
  Updating = false;
  {
    // The view hears of the filled tree once (one reset, not one
    // notification per node).
    tree_model_->BeginUpdate();
    struct EndUpdate {
      TSymbolTreeModel* model;
      ~EndUpdate() { model->EndUpdate(); }
    } end_update{tree_model_};
    host_->CallScript(ScriptFunction::GuiInit);
  }

  auto* font_name = findChild<QLineEdit*>(QStringLiteral("edFontName"));
  font_name->setText(QString::fromStdString(ToString8(host_->CallScript(ScriptFunction::GetFontName, {std::int64_t{0}}))));
  fx_label_->SetFontName(font_name->text().toStdString());
  SelectStyleThumbnail(0);
  host_->SaveCurrentEffectAsDefault();
  host_->CallScript(ScriptFunction::SyncSettingsPanelToToolBar);
  SizeToToolBar();
  RefreshControls();
}

void TfrmTavix::LoadScripts() {
  // Stays set until the functions are resolved: nothing the scripts do to
  // the controls while they load starts an update.
  Updating = true;
  host_->SetMainForm(this);
  findChild<QWidget*>(QStringLiteral("btntestbtn"))->hide();
  // The console leaves its container as a window of its own, closed; the
  // scripts may show it.
  if (auto* console = findChild<QWidget*>(QStringLiteral("dxDockPanel4"))) {
    console->setParent(this, Qt::Tool);
    console->resize(480, 240);
    console->close();
    console->hide();
  }
  findChild<QWidget*>(QStringLiteral("edFontName"))->hide();
  // A script that fails while it runs names its file, so that a damaged
  // install is plain to see.
  const auto load = [this](const std::string& name) {
    try {
      return host_->LoadScript(name);
    } catch (const EScriptError& e) {
      throw EScriptError(std::string(e.what()) + " (in the script file \"" +
                         ScriptFilePath(host_->DataFolder(), name).string() + "\")");
    }
  };
  last_script_text_ = load("crypto");
  last_script_text_ = load("gui");
  LabelReposition();
  if (auto* result = findChild<QLabel*>(QStringLiteral("laDictResult"))) result->clear();
}

void TfrmTavix::AppendConsoleLine(const std::string& line) {
  auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
  if (!memo) return;
  memo->appendPlainText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  memo->moveCursor(QTextCursor::End);
  memo->ensureCursorVisible();
}

void TfrmTavix::Edit1KeyDown(int key) {
  auto* edit = findChild<QLineEdit*>(QStringLiteral("Edit1"));
  if (!edit) return;
  if (!console_) {
    console_ = std::make_unique<ScriptConsole>(
        [this](const std::string& line) {
          if (!host_ || !host_->IsRunning()) throw EScriptError("The script host is not running");
          host_->Execute(line);
        },
        [this] {
          if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) memo->clear();
        });
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const std::string line = edit->text().toStdString();
      // A failing line stays in the edit.
      if (RunGuarded([&] { console_->Enter(line); })) edit->clear();
      break;
    }
    case Qt::Key_Up:
      edit->setText(QString::fromStdString(console_->Up()));
      break;
    case Qt::Key_Down:
      edit->setText(QString::fromStdString(console_->Down()));
      break;
    default:
      break;
  }
}

void TfrmTavix::StopScriptHost() {
  console_.reset();
  if (host_) {
    // GuiFini, release of the script function references, end of the
    // interpreter.
    if (std::optional<std::string> error = host_->Shutdown()) std::fprintf(stderr, "velmora: GuiFini: %s\n", error->c_str());
    host_.reset();
  }
  SetPublishedObjectHook(nullptr);
}

std::optional<std::vector<std::string>> TfrmTavix::EvaluateScriptTempFiles() {
  // Evaluates "GetTempFiles()"; a result that is not a list gives nothing.
  if (!Scripts()) return std::nullopt;
  std::vector<std::string> files;
  try {
    host_->EvaluateList("GetTempFiles()", files);
  } catch (const std::exception& e) {
    ReportShutdownError("GetTempFiles()", e);
    return std::nullopt;
  }
  return files;
}

void TfrmTavix::ExecuteScriptUninstallFonts() {
  if (!Scripts()) return;
  try {
    host_->Execute("FontManager._UninstallFonts()");
  } catch (const std::exception& e) {
    ReportShutdownError("FontManager._UninstallFonts()", e);
  }
}
