// The main window: its making and unmaking in order, the error box of the
// handlers, the form events, the label's place in the scroll box and the
// window-level services (panel toggles, colours, memory trimming, Help,
// About, Exit). The window's construction is in main_window_layout.cpp and
// main_window_panels.cpp, the script host's start and console in
// main_window_scripts.cpp.

#include "main_window.h"

#include <malloc.h>

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMessageBox>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "console.h"
#include "help_window.h"
#include "label_layout.h"
#include "program_files.h"
#include "script_host.h"
#include "splash.h"
#include "widgets/fx_label_widget.h"

Q_LOGGING_CATEGORY(lcWindow, "velmora.window", QtWarningMsg)

TfrmTavix::TfrmTavix(QWidget* parent, TfrmTavixOptions options) : QMainWindow(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("frmTavix"));
  setWindowTitle(QStringLiteral("Velmora"));
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
  // The settings panel runs the window's whole height, beside the info list.
  setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

  CreateActions();
  CreateToolBars();
  CreateMenus();
  CreateCentralArea();
  CreateSymbolLibraryPanel();
  CreateDictionaryPanel();
  CreateSettingsPanel();
  CreateInfoContainer();
  CreateStatusBar();
  CreateComponents();
  ConnectLibraryPanels();
  WireSettingsCycle();
  CreateDocumentCommands();
  CreateViewCommands();
  ApplyCommandIcons();
  ConnectSymbolField();

  resize(791, 590);
  if (const QScreen* screen = this->screen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  CreateDocument();

  StartScriptHost();
  // A failed start ends the program; the window is never shown.
  if (started_) {
    // An error in FormCreate skips the rest of it.
    RunGuarded([this] { FormCreate(); });
    // What the user kept from earlier runs; the saved default effect wins
    // over the one the scripts took from the label.
    RunGuarded([this] {
      RestoreWindowSettings();
      LoadDefaultEffect();
    });
    // The start-up symbol's pronunciation and meaning.
    ShowSymbolInfo();
  }
  // The symbol as it is now is the untitled start of the document.
  document_->Start();
}

TfrmTavix::~TfrmTavix() {
  // Nothing the controls do while they go is a change of the document.
  delete std::exchange(document_, nullptr);
  FormDestroy();
  // The controls go first; the script host, which may still hold references
  // to them through the scripts, shuts down after them.
  tmrClearMem_->stop();
  // Widgets being destroyed still send events through this window's filter:
  // let go of them first.
  if (scroll_box_) scroll_box_->viewport()->removeEventFilter(this);
  fx_label_ = nullptr;
  scroll_box_ = nullptr;
  scroll_content_ = nullptr;
  const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) delete child;
  StopScriptHost();
}

ScriptHost* TfrmTavix::Scripts() const { return host_ && host_->IsRunning() ? host_.get() : nullptr; }

void TfrmTavix::ShowError(const QString& text) {
  qCDebug(lcWindow) << "error:" << text;
  if (options_.showError)
    options_.showError(text);
  else
    QMessageBox::critical(isVisible() ? this : nullptr, windowTitle(), text);
}

bool TfrmTavix::RunGuarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  return false;
}

// ---------------------------------------------------------- form events

void TfrmTavix::FormCreate() {
  LoadStyleGallery();
  FillStyleCombo();
  // Qt paints the window and the scroll box double-buffered already.
  ApplySkinColors();
  TrimWorkingSet();
}

void TfrmTavix::FormShow() { ApplySkinColors(); }

void TfrmTavix::FormResize() {
  LabelReposition();
  FitStatusTip();
}

void TfrmTavix::FitStatusTip() {
  auto* tip = statusBar()->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"));
  if (!tip) return;
  // One line when the tip fits beside the zoom controls, two otherwise.
  int beside = 0;
  for (QWidget* item : statusBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (item != tip && item->isVisibleTo(statusBar())) beside += item->sizeHint().width() + 6;
  const int room = std::max(100, width() - beside - 24);
  const int lines = tip->fontMetrics().horizontalAdvance(tip->text()) > room ? 2 : 1;
  tip->setFixedHeight(lines * tip->fontMetrics().lineSpacing() + 2);
}

void TfrmTavix::FormDestroy() {
  std::optional<std::vector<std::string>> files = EvaluateScriptTempFiles();
  // The label lets go of the font before the scripts remove it; the info
  // list no longer follows it.
  if (fx_label_) {
    disconnect(fx_label_, &TFxLabelWidget::captionChanged, this, nullptr);
    fx_label_->SetCaption(std::u16string());
    fx_label_->SetFontName(std::string());
  }
  // Something other than a list names no files; the fonts are still removed.
  temp_files_ = files ? std::move(*files) : std::vector<std::string>{};
  ExecuteScriptUninstallFonts();
  // Files only (a directory is never removed); failures stay silent.
  for (const std::string& path : temp_files_) QFile::remove(QString::fromStdString(path));
  temp_files_.clear();
}

void TfrmTavix::resizeEvent(QResizeEvent* event) {
  ArrangeToolBars();
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfrmTavix::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!docks_sized_ && !layout_restored_) {
    // The panels' designed sizes; the layout settles on them once shown.
    docks_sized_ = true;
    // The library is at least wide enough for the tabs of both its panels,
    // the settings panel for its page list and pages.
    resizeDocks({dpSymbolLibrary_, dpSettings_}, {std::max(195, DockTabsWidth()), dpSettings_->sizeHint().width()},
                Qt::Horizontal);
    resizeDocks({dxCInfo_}, {110}, Qt::Vertical);
  }
  if (!restored_geometry_.isEmpty()) {
    QTimer::singleShot(0, this, [this, geometry = std::exchange(restored_geometry_, {})] { restoreGeometry(geometry); });
  }
  FormShow();
}

bool TfrmTavix::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->objectName() == QLatin1String("Edit1")) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
      Edit1KeyDown(key);
      return true;
    }
  }
  if (scroll_box_ && watched == scroll_box_->viewport()) {
    if (event->type() == QEvent::Resize) LabelReposition();
    // Ctrl+wheel zooms about the pointer; the plain wheel scrolls.
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      if (wheel->modifiers() & Qt::ControlModifier) {
        wheel_zoom_rest_ += wheel->angleDelta().y();
        const int steps = wheel_zoom_rest_ / 120;
        wheel_zoom_rest_ -= steps * 120;
        if (steps != 0) WheelZoom(steps, wheel->position().toPoint());
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

int TfrmTavix::DockTabsWidth() const {
  // The tabs of the library's two panels side by side, unshortened.
  QStyleOptionTab option;
  option.initFrom(this);
  option.shape = QTabBar::RoundedSouth;
  int width = 0;
  for (const QDockWidget* panel : {dpSymbolLibrary_, dpDictionary_}) {
    if (!panel) continue;
    option.text = panel->windowTitle();
    const QSize text(fontMetrics().horizontalAdvance(option.text), fontMetrics().height());
    width += style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this).width() +
             style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
  }
  return width + 2 * style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, this) + 4;
}

// ---------------------------------------------------------- operations

void TfrmTavix::LabelReposition() {
  if (!scroll_box_ || !fx_label_) return;
  // Fitting follows the view's and the picture's size (the new zoom comes
  // back here once, and then changes nothing).
  if (zoom_fits_ && fx_label_->Zoom() != FitZoomFactor()) {
    fx_label_->SetZoom(FitZoomFactor());
    ShowZoom();
  }
  const QSize label = fx_label_->frameGeometry().size();
  scroll_content_->setMinimumSize(label);
  const QSize box = scroll_box_->viewport()->size();
  fx_label_->move(CentredLabelOrigin(box, label));
  scroll_box_->viewport()->update();
}

void TfrmTavix::ChangeMainText(const std::u16string& text) {
  {
    // One rendering, also when the new text changes the label's size.
    TScopedFlag batch = HoldLabelUpdating(fx_label_);
    fx_label_->SetCaption(text);
  }
  LabelReposition();
}

void TfrmTavix::ApplySkinColors() {
  const QColor colour = SkinBackgroundColor();
  auto paint = [&colour](QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
  };
  paint(this);
  paint(dock_site_);
  paint(menuBar());
  paint(fast_bar_);
  paint(shadow_bar_);
  paint(other_bar_);
  paint(effect_bar_);
  paint(dpDictionary_);
  paint(dpSymbolLibrary_);
  paint(dpSettings_);
  // A switch of the tool bars that is on shows a tint of the palette's
  // highlight, edged in it, whatever the style draws for a pressed button.
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  const QString on = QStringLiteral(
                         "QToolButton:checked { background: rgba(%1, %2, %3, 30%); border: 1px solid %4;"
                         " border-radius: 3px; }")
                         .arg(highlight.red())
                         .arg(highlight.green())
                         .arg(highlight.blue())
                         .arg(highlight.name());
  for (QToolBar* bar : ToolBarsInOrder())
    for (QAction* action : bar ? bar->actions() : QList<QAction*>())
      if (QWidget* button = action->isCheckable() ? bar->widgetForAction(action) : nullptr) button->setStyleSheet(on);
}

void TfrmTavix::TrimWorkingSet() {
  malloc_trim(0);
  QCoreApplication::processEvents();
}

void TfrmTavix::BringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

// ---------------------------------------------------------- handlers

void TfrmTavix::TogglePanel(QDockWidget* panel, QAction* button) {
  panel->setVisible(panel->isHidden());
  button->setChecked(!panel->isHidden());
}

void TfrmTavix::dxBarShowSymbolLibraryClick() { TogglePanel(dpSymbolLibrary_, dxBarShowSymbolLibrary_); }
void TfrmTavix::dxBarShowDictionaryClick() { TogglePanel(dpDictionary_, dxBarShowDictionary_); }
void TfrmTavix::dxBarSettingsClick() { TogglePanel(dpSettings_, dxBarSettings_); }

void TfrmTavix::dxBarShowInfoClick() { TogglePanel(dxCInfo_, dxBarShowInfo_); }

void TfrmTavix::dxBarButton1Click() {
  // The help shipped with the program, in the program's own help window.
  ShowHelp(this, HelpPagePath(ProgramDataFolder(QString::fromStdString(options_.programPath))));
}

void TfrmTavix::dxbAboutClick() {
  TfrmSplash about(this);
  about.PrepareAsAbout();
  about.exec();
}

void TfrmTavix::dxBarExitClick() { close(); }

void TfrmTavix::tmrClearMemTimer() { TrimWorkingSet(); }
