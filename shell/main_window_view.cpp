// The View menu's own commands: the symbol area's zoom (menu entries,
// shortcuts, Ctrl+wheel and the status bar's controls) and the theme; the
// icons of the window's commands; and the symbol field, where the user
// types or pastes the symbol.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "main_window.h"
#include "main_window_p.h"
#include "widgets/bar_icons.h"
#include "widgets/fx_label_widget.h"

namespace {

// The steps of Zoom In and Zoom Out.
constexpr double kZoomSteps[] = {0.1, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0};
// Free space kept around a fitted picture, per side.
constexpr int kFitMargin = 12;
// The pause in typing after which the symbol field's text is shown.
constexpr int kSymbolPauseMs = 500;
// The most characters the symbol field holds.
constexpr int kSymbolMaxChars = 16;

// The next step of Zoom In (in) or Zoom Out from current.
double ZoomStep(double current, bool in) {
  if (in) {
    for (double step : kZoomSteps)
      if (step > current * 1.001) return step;
    return TFxLabelWidget::kMaxZoom;
  }
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
    if (*it < current * 0.999) return *it;
  return TFxLabelWidget::kMinZoom;
}

// text without control characters (line breaks of a pasted text), cut after
// kSymbolMaxChars characters (a character outside the basic plane counts
// once).
QString SymbolText(const QString& text) {
  QString kept;
  int characters = 0;
  for (qsizetype i = 0; i < text.size() && characters < kSymbolMaxChars; ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      kept += c;
      kept += text[++i];
      ++characters;
      continue;
    }
    if (c.category() == QChar::Other_Control || c.isSurrogate()) continue;
    kept += c;
    ++characters;
  }
  return kept;
}

}  // namespace

// ------------------------------------------------------------ commands

void TfrmTavix::CreateViewCommands() {
  auto make = [this](const char* name, const QString& caption, TBarIcon icon) {
    QAction* action = MakeAction(this, name, caption);
    action->setIcon(BarIcon(icon));
    return action;
  };
  QAction* zoom_in = make("dxbZoomIn", tr("Zoom &In"), TBarIcon::ZoomIn);
  zoom_in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  QAction* zoom_out = make("dxbZoomOut", tr("Zoom &Out"), TBarIcon::ZoomOut);
  zoom_out->setShortcuts(QKeySequence::ZoomOut);
  QAction* zoom_fit = make("dxbZoomFit", tr("&Fit to Window"), TBarIcon::ZoomFit);
  zoom_fit->setCheckable(true);
  QAction* zoom_100 = make("dxbZoom100", tr("&100%"), TBarIcon::ZoomOriginal);
  zoom_100->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  QAction* zoom_200 = MakeAction(this, "dxbZoom200", tr("&200%"));
  for (QAction* action : {zoom_in, zoom_out, zoom_fit, zoom_100, zoom_200})
    action->setShortcutContext(Qt::WindowShortcut);
  connect(zoom_in, &QAction::triggered, this, &TfrmTavix::ZoomIn);
  connect(zoom_out, &QAction::triggered, this, &TfrmTavix::ZoomOut);
  connect(zoom_fit, &QAction::triggered, this, &TfrmTavix::ZoomToFit);
  connect(zoom_100, &QAction::triggered, this, [this] { ZoomTo(1.0); });
  connect(zoom_200, &QAction::triggered, this, [this] { ZoomTo(2.0); });

  QMenu* view = findChild<QMenu*>(QStringLiteral("View"));
  if (view) {
    view->addSeparator();
    for (QAction* action : {zoom_in, zoom_out, zoom_fit, zoom_100, zoom_200}) view->addAction(action);
    view->addSeparator();
    QMenu* themes = Named(view->addMenu(tr("&Theme")), "dxbTheme");
    auto* group = new QActionGroup(themes);
    for (TTheme theme : kThemes) {
      const QString key = ThemeKey(theme);
      // Each caption begins with a letter of its own: the mnemonic.
      QAction* choice = themes->addAction(QLatin1Char('&') + ThemeCaption(theme));
      choice->setObjectName(QStringLiteral("dxbTheme") + key.left(1).toUpper() + key.mid(1));
      choice->setCheckable(true);
      choice->setChecked(theme == CurrentTheme());
      group->addAction(choice);
      connect(choice, &QAction::triggered, this, [this, theme] { ChooseTheme(theme); });
    }
  }

  // The status bar's zoom: out, the factor, in, fit.
  QStatusBar* bar = statusBar();
  auto button = [bar](QAction* action) {
    auto* tool = new QToolButton(bar);
    tool->setDefaultAction(action);
    tool->setAutoRaise(true);
    tool->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tool->setIconSize(QSize(16, 16));
    return tool;
  };
  bar->addPermanentWidget(button(zoom_out));
  zoom_label_ = MakeLabel(bar, "laZoom", QString());
  zoom_label_->setAlignment(Qt::AlignCenter);
  zoom_label_->setMinimumWidth(zoom_label_->fontMetrics().horizontalAdvance(QStringLiteral("8888%")) + 4);
  zoom_label_->setToolTip(tr("Zoom"));
  bar->addPermanentWidget(zoom_label_);
  bar->addPermanentWidget(button(zoom_in));
  bar->addPermanentWidget(button(zoom_fit));
  ShowZoom();
}

void TfrmTavix::ApplyCommandIcons() {
  const std::pair<const char*, TBarIcon> icons[] = {
      {"dxBarNew", TBarIcon::New},
      {"dxBarOpen", TBarIcon::Open},
      {"dxBarSaveSymFile", TBarIcon::Save},
      {"dxBarSaveToBmp", TBarIcon::ExportPicture},
      {"dxBarSaveToPng", TBarIcon::ExportPicture},
      {"dxBarSaveToPngTransparent", TBarIcon::ExportPicture},
      {"dxBarPrint", TBarIcon::Print},
      {"dxBCopyClipBoard", TBarIcon::Copy},
      {"dxBarExit", TBarIcon::Exit},
      {"dxBarButton1", TBarIcon::Help},
      {"dxbAbout", TBarIcon::About},
      {"dxbOuline", TBarIcon::Outline},
      {"dxbVertMirror", TBarIcon::VertMirror},
      {"dxbHorzMirror", TBarIcon::HorzMirror},
      {"dxbShadowEnabled", TBarIcon::Shadow},
  };
  for (const auto& [name, icon] : icons)
    if (auto* action = findChild<QAction*>(QString::fromLatin1(name))) action->setIcon(BarIcon(icon));
}

// ------------------------------------------------------------ theme

void TfrmTavix::ChooseTheme(TTheme theme) {
  ApplyTheme(theme);
  StoreTheme(theme);
  for (TTheme each : kThemes) {
    const QString key = ThemeKey(each);
    if (auto* choice = findChild<QAction*>(QStringLiteral("dxbTheme") + key.left(1).toUpper() + key.mid(1)))
      choice->setChecked(each == theme);
  }
  // The frame parts carry the look's background colour of their own.
  ApplySkinColors();
  update();
}

// ------------------------------------------------------------ zoom

double TfrmTavix::Zoom() const { return fx_label_ ? fx_label_->Zoom() : 1.0; }

double TfrmTavix::FitZoomFactor() const {
  if (!fx_label_ || !scroll_box_) return 1.0;
  const TFxLabel& label = fx_label_->Label();
  const double picture_w = label.Width();
  const double picture_h = label.Height();
  const QSize view = scroll_box_->viewport()->size();
  if (picture_w <= 0 || picture_h <= 0 || view.isEmpty()) return 1.0;
  const double fit = std::min((view.width() - 2 * kFitMargin) / picture_w, (view.height() - 2 * kFitMargin) / picture_h);
  return std::clamp(fit, TFxLabelWidget::kMinZoom, TFxLabelWidget::kMaxZoom);
}

void TfrmTavix::SetLabelZoom(double zoom, std::optional<QPoint> viewport_pos) {
  if (!fx_label_ || !scroll_box_) return;
  QWidget* view = scroll_box_->viewport();
  const QPoint at = viewport_pos.value_or(view->rect().center());
  const double before = fx_label_->Zoom();
  // The picture point under `at`, in picture pixels at zoom 1.
  const QPointF on_picture = QPointF(at - fx_label_->mapTo(view, QPoint(0, 0))) / before;
  fx_label_->SetZoom(zoom);
  ShowZoom();
  if (fx_label_->Zoom() == before) return;
  // The scroll area takes the new content size now, so that its bars reach
  // the new range before they are moved.
  QCoreApplication::sendPostedEvents(scroll_box_, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(scroll_content_, QEvent::LayoutRequest);
  const QPointF now = QPointF(fx_label_->mapTo(view, QPoint(0, 0))) + on_picture * fx_label_->Zoom();
  QScrollBar* across = scroll_box_->horizontalScrollBar();
  QScrollBar* down = scroll_box_->verticalScrollBar();
  across->setValue(across->value() + static_cast<int>(std::lround(now.x() - at.x())));
  down->setValue(down->value() + static_cast<int>(std::lround(now.y() - at.y())));
}

void TfrmTavix::ZoomTo(double zoom) {
  zoom_fits_ = false;
  SetLabelZoom(zoom);
}

void TfrmTavix::ZoomIn() { ZoomTo(ZoomStep(Zoom(), true)); }

void TfrmTavix::ZoomOut() { ZoomTo(ZoomStep(Zoom(), false)); }

void TfrmTavix::WheelZoom(int steps, QPoint viewport_pos) {
  double zoom = Zoom();
  for (int i = 0; i < std::abs(steps); ++i) zoom = ZoomStep(zoom, steps > 0);
  zoom_fits_ = false;
  SetLabelZoom(zoom, viewport_pos);
}

void TfrmTavix::ZoomToFit() {
  zoom_fits_ = true;
  SetLabelZoom(FitZoomFactor());
}

void TfrmTavix::ShowZoom() {
  if (auto* fit = findChild<QAction*>(QStringLiteral("dxbZoomFit"))) fit->setChecked(zoom_fits_);
  if (zoom_label_) zoom_label_->setText(QStringLiteral("%1%").arg(std::lround(Zoom() * 100)));
}

// ------------------------------------------------------------ symbol field

void TfrmTavix::ConnectSymbolField() {
  if (!symbol_field_) return;
  symbol_timer_ = Named(new QTimer(this), "tmrSymbol");
  symbol_timer_->setSingleShot(true);
  symbol_timer_->setInterval(kSymbolPauseMs);
  connect(symbol_timer_, &QTimer::timeout, this, [this] { RunGuarded([this] { edSymbolApply(); }); });
  connect(symbol_field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Typed or pasted: control characters go, and at most 16 characters stay.
    const QString kept = SymbolText(text);
    if (kept != text) {
      const int cursor = std::min<int>(symbol_field_->cursorPosition(), static_cast<int>(kept.size()));
      symbol_field_->setText(kept);
      symbol_field_->setCursorPosition(cursor);
    }
    symbol_timer_->start();
  });
  connect(symbol_field_, &QLineEdit::returnPressed, this, [this] {
    symbol_timer_->stop();
    RunGuarded([this] { edSymbolApply(); });
  });
  connect(symbol_field_, &QLineEdit::editingFinished, this, [this] {
    // Left empty: it shows the symbol again.
    if (symbol_field_->text().isEmpty() && fx_label_)
      symbol_field_->setText(QString::fromStdU16String(fx_label_->Caption()));
  });
  if (fx_label_) symbol_field_->setText(QString::fromStdU16String(fx_label_->Caption()));
}

void TfrmTavix::edSymbolApply() {
  if (!symbol_field_ || !fx_label_) return;
  if (symbol_timer_) symbol_timer_->stop();
  const std::u16string text = SymbolText(symbol_field_->text()).toStdU16String();
  if (text.empty() || text == fx_label_->Caption()) return;
  // Typing in the field is a run of one step.
  ChangeFrom(symbol_field_, [&] { ChangeMainText(text); });
}

void TfrmTavix::LabelCaptionChanged() {
  if (symbol_field_ && fx_label_) {
    const QString caption = QString::fromStdU16String(fx_label_->Caption());
    // What the user is typing stays; the field shows the symbol once the
    // text it holds is no longer the one being typed.
    if (symbol_field_->text() != caption && !(symbol_timer_ && symbol_timer_->isActive())) {
      symbol_field_->setText(caption);
    }
  }
  ScheduleStylePreviews();
}
