#pragma once
// The main window: tool bars and menus, the docked panels, the symbol label
// in its scroll box, and the window-level services (panel toggles, colours,
// memory trimming, Help, About, Exit, start-up and shutdown order). Its
// concerns live in files of their own, named below at each group.

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/symbol_document.h"
#include "main_window_options.h"
#include "theme.h"

class QAction;
class QKeyEvent;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;
class QWidget;
class TSymbolTreeModel;
class TStyleCombo;
class TThumbnailView;
struct SymbolNode;
struct TSettingRow;
class ScriptConsole;
class ScriptHost;
class TFxLabelWidget;
class TBitmap;
struct TPrintSymbol;

class TfrmTavix : public QMainWindow, private TSymbolView {
  Q_OBJECT
  // The settings cycle's re-entrancy guard, also for the scripts.
  Q_PROPERTY(bool Updating MEMBER Updating)

 public:
  // ---- Making, errors and window services (main_window.cpp) ----------------
  explicit TfrmTavix(QWidget* parent = nullptr, TfrmTavixOptions options = {});
  ~TfrmTavix() override;

  // False when the script host failed to start or to initialise the
  // window; StartError() then holds the error that was shown.
  bool Started() const { return started_; }
  const QString& StartError() const { return start_error_; }
  // The running script host, or null.
  ScriptHost* Scripts() const;

  // Runs a handler's body; an error that leaves it is shown in the error
  // box and the program goes on. Returns false after an error.
  bool RunGuarded(const std::function<void()>& body);
  void ShowError(const QString& text);

  // Centres FxLabel1 in ScrollBox1; a label as large as the box or larger
  // sits at the box's edge and the box scrolls.
  void LabelReposition();
  void ChangeMainText(const std::u16string& text);
  // The look's background colour onto the window's frame parts.
  void ApplySkinColors();
  // Returns freed heap pages to the system, then lets pending events run.
  void TrimWorkingSet();
  // Brings the window to the front (another start was handed over to us).
  void BringToFront();

  TFxLabelWidget* FxLabel() const { return fx_label_; }
  TSymbolTreeModel* SymbolTree() const { return tree_model_; }
  QScrollArea* ScrollBox() const { return scroll_box_; }

  // Re-entrancy guard of the settings cycle.
  bool Updating = false;
  // The caption of the document's file ("name - Velmora", "Untitled -
  // Velmora"); the window's title is this with the modification mark.
  std::string CaptionText;

  // ---- Script host and console (main_window_scripts.cpp) -------------------
  // The console's command line: Enter runs the line, Up recalls the last
  // one, Down empties the edit.
  void Edit1KeyDown(int key);

  // ---- Settings cycle (main_window_settings.cpp) ---------------------------
  // The settings cycle's pull: label -> panel, and the style selection.
  void RefreshControls();
  // The notification of every settings control: an update cycle unless one
  // is running.
  void OnUpdateControlExecute(QObject* sender = nullptr);
  void UpdateFromControls();
  void cbShadowClick(QObject* sender);
  void spShadowMouseDown(QObject* sender, Qt::MouseButton button);
  void btnOpenPicClick();
  void btnClearPicClick();
  void OnToolbarSettingsChanged(QObject* sender);
  void EnableShadowBarItems(bool value);

  // ---- The document (main_window_document.cpp) ----------------------------
  TSymbolDocument* Document() const { return document_; }
  // Once the window is shown: offers the recovery copy a crashed run left,
  // then opens the files of the command line.
  void StartDocument(const QStringList& files);
  // Another start handed these files over: the window comes to the front
  // and opens the first (asking about unsaved changes first); the others
  // are named in a message.
  void OpenHandedOver(const QStringList& files);
  // Opens a symbol file without a dialog as File > Open does; false when it
  // was not opened (the error has been shown).
  bool OpenSymbolFile(const QString& path);
  // Asks "Save changes to NAME?" when the symbol has unsaved changes; true
  // when the caller may go on (saved or discarded), false on Cancel or a
  // failed save.
  bool MaybeSave();
  // Offers the newest recovery copy of an ended run (Restore or Discard).
  void OfferRecovery();
  // Ends the program without asking anything (a signal): the recovery copy
  // of unsaved changes stays for the next start.
  void EndWithoutAsking();
  // The recently opened and saved files, the newest first.
  QStringList RecentFiles() const;
  void OpenRecentFile(const QString& path);

  // ---- Document and output commands (main_window_commands.cpp) -------------
  void dxBarSaveToPngClick(bool transparent);
  // File > "Export Image..." and "Export PDF...": the symbol at a chosen
  // size, rendered anew (a long rendering shows its progress and can be
  // cancelled; then nothing is written).
  void dxBarExportImageClick();
  void dxBarExportPdfClick();
  // The label's picture at a scale, through the progress dialog; null when
  // the user cancelled.
  std::unique_ptr<TBitmap> RenderPicture(double scale, bool transparent, const QString& what);
  // The label as printing and the PDF see it (print_page.h).
  TPrintSymbol PrintSymbol();
  // Copy on the release of exactly Ctrl+C.
  void FormKeyUp(int key, Qt::KeyboardModifiers shift);
  void keyReleaseEvent(QKeyEvent* event) override;

  // ---- Symbol library and translation (main_window_library.cpp) ------------
  // The translation panel: looks edWord's text up through the scripts.
  void TranslateWord();
  // Enter runs TranslateWord; other keys do nothing here.
  void edWordKeyDown(int key);
  void SpeedButton1Click();
  // The selected entry becomes the symbol (lvInfo then describes it).
  void lbWordInfosClick();
  // lvInfo describes the label's symbol: one row per (pinyin, meaning) of
  // the scripts' GetSymbolInfo for the caption; empty for an empty caption,
  // without the function or when it fails. Runs at every caption change,
  // whoever sets the caption.
  void ShowSymbolInfo();
  // A node of vtrDictTree became the focused one.
  void vtrDictTreeFocusChanged(const SymbolNode& record);

  // ---- Styles (main_window_styles.cpp) -------------------------------------
  // The tool bar's style list changed its index (start-up or the user).
  void dxbStyleChange();
  // The user picked a thumbnail of the style gallery.
  void ievPreviewBoxImageSelect(int index);
  TThumbnailView* StyleGallery() const { return gallery_; }
  TStyleCombo* StyleCombo() const { return style_combo_; }
  // Whether some thumbnails still show another symbol than the label's.
  bool StylePreviewsPending() const;
  // Renders every pending thumbnail at once (what the background work does
  // a thumbnail at a time).
  void RenderPendingStylePreviews();

  // ---- View: zoom, theme, symbol field (main_window_view.cpp) --------------
  // The symbol area's zoom. A fixed factor (1 = 100 %) stays when the
  // window or the picture changes size; fitting keeps the whole picture in
  // view. Zooming never renders the label.
  void ZoomTo(double zoom);
  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  double Zoom() const;
  bool ZoomFits() const { return zoom_fits_; }
  // View > Theme: applies the theme to the program and remembers it.
  void ChooseTheme(TTheme theme);
  // The symbol field's text becomes the label's caption (Enter, or a pause
  // in typing); an empty field changes nothing.
  void edSymbolApply();
  QLineEdit* SymbolField() const { return symbol_field_; }

 public slots:
  // File and clipboard commands (main_window_commands.cpp).
  void dxBarNewClick();
  void dxBarOpenSymFileClick();
  void dxBarSaveSymFileClick();
  void dxBarSaveAsClick();
  void dxBarUndoClick();
  void dxBarRedoClick();
  void dxbUseAsDefaultClick();
  void dxBarSaveToBmpClick();
  void dxBarPrintClick();
  void dxBCopyClipBoardClick();
  void CopyToClipboard();

  // Window services (main_window.cpp).
  void dxBarShowSymbolLibraryClick();
  void dxBarShowDictionaryClick();
  void dxBarSettingsClick();
  void dxBarShowInfoClick();
  void dxBarButton1Click();  // Help
  void dxbAboutClick();
  void dxBarExitClick();
  void tmrClearMemTimer();

 signals:
  // The window was closed for good (the program ends).
  void ended();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- Construction, in order (main_window_layout.cpp, main_window_panels.cpp)
  void CreateActions();
  void CreateMenus();
  void CreateToolBars();
  void CreateCentralArea();
  void CreateSymbolLibraryPanel();
  void CreateDictionaryPanel();
  void CreateSettingsPanel();
  void CreateInfoContainer();
  void CreateStatusBar();
  void CreateComponents();
  // The View menu's zoom and theme entries, the zoom controls of the status
  // bar and the icons of the commands (main_window_view.cpp).
  void CreateViewCommands();
  void ApplyCommandIcons();
  // Sets the zoom, keeping the picture point under viewport_pos (the
  // view's centre when none) where it is.
  void SetLabelZoom(double zoom, std::optional<QPoint> viewport_pos = std::nullopt);
  double FitZoomFactor() const;
  // Ctrl+wheel: steps of Zoom In (positive) or Zoom Out about viewport_pos.
  void WheelZoom(int steps, QPoint viewport_pos);
  void ShowZoom();
  // The symbol field: typing, pasting, Enter and the pause.
  void ConnectSymbolField();
  // The label's caption changed: the field and the thumbnails follow.
  void LabelCaptionChanged();
  // A value item of a tool bar under its short caption; full_name is the
  // tool tip of both (none: the item keeps its own).
  QWidget* AddToolBarField(QToolBar* bar, const QString& caption, const QString& full_name, QWidget* item);
  // The tool bar's number item of a setting under its short caption, a
  // fixed width if given.
  QSpinBox* AddToolBarSpin(QToolBar* bar, const TSettingRow& setting, int width = 0);
  // The tool bars in their order, and their rows for the window's width.
  std::vector<QToolBar*> ToolBarsInOrder() const;
  void ArrangeToolBars();
  // A menu entry with the caption of a setting's tool bar item that takes
  // the user to that item.
  // An entry of menu that takes the user to the setting's tool bar item;
  // mnemonic is the caption's character the entry's mnemonic falls on.
  QAction* AddFocusEntry(QMenu* menu, const TSettingRow& setting, QChar mnemonic);
  // The size's tool bar item takes the value of the panel's size.
  void SizeToToolBar();
  void KeepToggleInStep(QDockWidget* panel, QAction* button);

  // ---- Form events and services (main_window.cpp) --------------------------
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormDestroy();
  void TogglePanel(QDockWidget* panel, QAction* button);
  // The width the library's tabbed panels need for both tabs.
  int DockTabsWidth() const;
  // The status bar's tip on one line, or on two in a narrow window.
  void FitStatusTip();

  // ---- Script host (main_window_scripts.cpp) -------------------------------
  // The script host starts here, while the window is being made, before
  // FormCreate: it runs the scripts, which set up the controls by name.
  void StartScriptHost();
  // After the window's controls are gone.
  void StopScriptHost();
  // The scripts' list of temporary files ("GetTempFiles()"); nothing when
  // the scripts give no list.
  std::optional<std::vector<std::string>> EvaluateScriptTempFiles();
  // "FontManager._UninstallFonts()".
  void ExecuteScriptUninstallFonts();
  void PyAfterInit();
  void LoadScripts();
  void AppendConsoleLine(const std::string& line);

  // ---- Settings cycle and commands (main_window_settings.cpp, _commands.cpp)
  void WireSettingsCycle();
  void CreateDocumentCommands();
  std::optional<QString> ChooseFile(const TFileDialogRequest& request);
  // True when the focused widget is a text field with selected text, which
  // then copies its text itself.
  bool TextFieldCopies() const;

  // ---- The document (main_window_document.cpp, main_window_state.cpp) -----
  void CreateDocument();
  // The settings as the document keeps them, and back (TSymbolView).
  TSymbolState CaptureState() override;
  void ApplyState(const TSymbolState& state) override;
  void WriteSymbolFile(const QString& path) override;
  const void* RunSource() const override;
  // Runs a change that origin (a control of the window) makes, then lets
  // the document take it as a step once the outermost change ends. Typing
  // or dragging merges only into steps of the control the change came from.
  void ChangeFrom(QObject* origin, const std::function<void()>& body);
  void UpdateCaption();
  void UpdateUndoActions();
  bool Save();
  bool SaveAs();
  bool SaveTo(const QString& file);
  void OpenFiles(const QStringList& files);
  void FillRecentMenu();
  void AddRecentFile(const QString& path);
  // A question with the given buttons; the button chosen.
  int Ask(const QString& text, int buttons, int default_button);
  void Inform(const QString& text);
  // A note in the console (and on stderr) for what needs no box.
  void Note(const QString& text);
  // The window's size, place and panels, the last style and the default
  // effect, kept in the user's settings.
  void RestoreWindowSettings();
  void SaveWindowSettings();
  // The default effect of Effect > Use as Default Effect, saved in an
  // earlier run: onto the label and into the scripts, for New.
  void LoadDefaultEffect();

  // ---- Library and styles (main_window_library.cpp, main_window_styles.cpp)
  // vtrDictTree over the model, with its icons and focus handler.
  void ConfigureLibraryTree();
  // The panels' own events (edWord, GO, lbWordInfos, gallery, style list)
  // and the label's caption changes (ShowSymbolInfo).
  void ConnectLibraryPanels();
  // GetSymbolInfo(text) as (pinyin, meaning) rows; none when the scripts
  // are not running, lack the function or fail (the error is in the console).
  std::vector<std::pair<QString, QString>> SymbolInfoRows(const std::u16string& text);
  // A style's font name into edFontName, then lbWordInfos and the label.
  void ApplyStyleFontName(const std::string& name);
  // The style gallery and the tool bar's style list.
  void LoadStyleGallery();
  void FillStyleCombo();
  void SelectStyleThumbnail(long long index);
  // Both style choices show the style of index (the gallery's selection and
  // the list's index), without a change event.
  void ShowStyleChoice(int index);
  // The thumbnails' pictures for the label's symbol, cached by style and
  // text; the next one (visible ones first) per call.
  void ScheduleStylePreviews();
  void RenderNextStylePreview();
  int NextStylePreview() const;

  // ---- State ----------------------------------------------------------------
  QAction* dxBarNew_ = nullptr;
  QAction* dxBarOpen_ = nullptr;
  QAction* dxBarSaveSymFile_ = nullptr;
  QAction* dxBarSaveAs_ = nullptr;
  QMenu* dxBarOpenRecent_ = nullptr;
  QAction* dxBarUndo_ = nullptr;
  QAction* dxBarRedo_ = nullptr;
  QAction* dxBarShowInfo_ = nullptr;
  QAction* dxbUseAsDefault_ = nullptr;
  QAction* dxBarSaveToBmp_ = nullptr;
  QAction* dxBarSaveToPng_ = nullptr;
  QAction* dxBarSaveToPngTransparent_ = nullptr;
  QAction* dxBarExportImage_ = nullptr;
  QAction* dxBarExportPdf_ = nullptr;
  // The last file the export commands wrote, the next one's suggestion.
  QString export_image_path_, export_pdf_path_;
  QAction* dxBarPrint_ = nullptr;
  QAction* dxBarExit_ = nullptr;
  QAction* dxBarShowDictionary_ = nullptr;
  QAction* dxBarShowSymbolLibrary_ = nullptr;
  QAction* dxBarSettings_ = nullptr;
  QAction* dxBarButton1_ = nullptr;
  QAction* dxbAbout_ = nullptr;
  QAction* dxBCopyClipBoard_ = nullptr;
  QAction* dxbOuline_ = nullptr;
  QAction* dxbVertMirror_ = nullptr;
  QAction* dxbHorzMirror_ = nullptr;
  QAction* dxbShadowEnabled_ = nullptr;
  // The picture was copied by the shortcut on this press of Ctrl+C.
  bool copied_on_press_ = false;

  QToolBar* fast_bar_ = nullptr;
  QToolBar* symbol_bar_ = nullptr;
  QToolBar* other_bar_ = nullptr;
  QToolBar* shadow_bar_ = nullptr;
  QToolBar* effect_bar_ = nullptr;

  QWidget* dock_site_ = nullptr;
  QScrollArea* scroll_box_ = nullptr;
  QWidget* scroll_content_ = nullptr;
  TFxLabelWidget* fx_label_ = nullptr;

  QDockWidget* dpSymbolLibrary_ = nullptr;
  QDockWidget* dpDictionary_ = nullptr;
  QDockWidget* dpSettings_ = nullptr;
  QDockWidget* dxCInfo_ = nullptr;
  TThumbnailView* gallery_ = nullptr;
  TStyleCombo* style_combo_ = nullptr;
  // The symbol each thumbnail shows, the previews made so far by (style,
  // symbol), and the background work's timer.
  std::vector<std::u16string> preview_texts_;
  std::map<std::pair<int, std::u16string>, QImage> preview_cache_;
  QTimer* preview_timer_ = nullptr;

  QLineEdit* symbol_field_ = nullptr;
  QTimer* symbol_timer_ = nullptr;
  bool zoom_fits_ = false;
  int wheel_zoom_rest_ = 0;
  QLabel* zoom_label_ = nullptr;

  QTimer* tmrClearMem_ = nullptr;
  bool docks_sized_ = false;

  // Files the scripts made and the program deletes at exit.
  std::vector<std::string> temp_files_;

  TSymbolDocument* document_ = nullptr;
  // Settings handlers running (nested ones included), and the control the
  // outermost one runs for.
  int handler_depth_ = 0;
  QObject* change_origin_ = nullptr;
  // Set by EndWithoutAsking: the window closes without questions.
  bool ending_without_asking_ = false;
  // The panels' layout came from the user's settings.
  bool layout_restored_ = false;
  // The saved size and place, applied again once the restored panels have
  // been laid out (their saved sizes would otherwise grow the window).
  QByteArray restored_geometry_;

  TfrmTavixOptions options_;
  std::unique_ptr<ScriptHost> host_;
  std::unique_ptr<ScriptConsole> console_;
  bool started_ = false;
  QString start_error_;
  // The most recently run script file.
  std::string last_script_text_;
  // The symbol tree (it keeps the insertion points InsertionNode and
  // InsertionParent).
  TSymbolTreeModel* tree_model_ = nullptr;
};
