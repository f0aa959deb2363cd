#pragma once
// A value item of a tool bar with its short caption above it, in a smaller
// type: every number box, list and colour of the tool bars is labelled
// while the bars stay narrow enough for the window's width. The caption
// names the item by its short name; its tool tip, and the item's, carry the
// full name. The caption is the item's buddy (its mnemonic focuses it).

#include <QWidget>

class QLabel;

class TBarField : public QWidget {
  Q_OBJECT

 public:
  // Takes item into the field; the caption label is named name + "Caption".
  TBarField(const QString& caption, const QString& full_name, QWidget* item, QWidget* parent = nullptr);

  QLabel* Caption() const { return caption_; }
  QWidget* Item() const { return item_; }

 private:
  QLabel* caption_ = nullptr;
  QWidget* item_ = nullptr;
};
