#pragma once
// The texture picture box of the settings panel: holds one picture (BMP,
// PNG, JPEG or GIF), shows it stretched to the box over the panel colour
// and remembers the file it came from. The scripts read and write the file
// through the `fileName` property; the picture is read with the renderer's
// own picture reader, so a picture the box shows is one the label's texture
// can use.

#include <QFrame>
#include <QImage>
#include <QString>
#include <memory>

class TPicture;

class TPictureBox : public QFrame {
  Q_OBJECT
  // Writing loads the file ("" clears the box). A file that cannot be read
  // leaves the box as it was; `loadError` then says why and loadFailed is
  // emitted. Reading gives the file of the picture shown ("" when empty).
  Q_PROPERTY(QString fileName READ fileName WRITE setFileName)
  Q_PROPERTY(QString loadError READ loadError)
  Q_PROPERTY(bool empty READ isEmpty)

 public:
  explicit TPictureBox(QWidget* parent = nullptr);
  ~TPictureBox() override;

  const QString& fileName() const { return file_name_; }
  void setFileName(const QString& path);
  const QString& loadError() const { return load_error_; }
  bool isEmpty() const;

  // Loads a picture file; raises EFileError (naming the file) and keeps the
  // current picture when it cannot be read.
  void LoadFromFile(const QString& path);
  void Clear();

  const TPicture& Picture() const { return *picture_; }
  // The picture as shown before stretching (null when empty).
  const QImage& Image() const { return image_; }

  QSize sizeHint() const override { return QSize(169, 161); }

  // The open dialog's filter for the pictures the box reads: all kinds
  // together first, then each kind.
  static QString FileFilter();

 signals:
  void pictureChanged();
  void loadFailed(const QString& message);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<TPicture> picture_;
  QImage image_;
  QString file_name_;
  QString load_error_;
};
