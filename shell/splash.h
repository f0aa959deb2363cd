#pragma once
// The start-up picture window, shown while the program starts and again as
// the About box (then with its lower panel: legal notice, links, OK).

#include <QDialog>

class QGroupBox;
class QLabel;

class TfrmSplash : public QDialog {
  Q_OBJECT

 public:
  // Designed client size of the About box.
  static constexpr int kDesignedWidth = 499;
  static constexpr int kDesignedHeight = 460;
  // Height of the picture control; the start-up window is cut to it.
  static constexpr int kPictureControlHeight = 289;

  explicit TfrmSplash(QWidget* parent = nullptr);

  // The start-up form: picture only, borderless, 4 pixels narrower than
  // designed, centred on the screen.
  void PrepareAsStartUp();
  // The About form as designed: tool window, lower panel shown, centred.
  void PrepareAsAbout();

  QGroupBox* LowerPanel() const { return lower_panel_; }

 private:
  void CentreOnScreen();

  QLabel* picture_ = nullptr;
  QGroupBox* lower_panel_ = nullptr;
};
