#pragma once
// The symbol label of the main window. For now a stand-in with the label's
// outward shape (caption, font name, size notification); the effect label of
// the renderer takes its place behind the same interface.

#include <QWidget>
#include <string>

class TFxLabelWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TFxLabelWidget(QWidget* parent = nullptr);

  const std::u16string& Caption() const { return caption_; }
  void SetCaption(const std::u16string& caption);
  const std::string& FontName() const { return font_name_; }
  void SetFontName(const std::string& name);

 signals:
  // The label's outer size changed (it follows its text).
  void sizeChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::u16string caption_;
  std::string font_name_;
};
