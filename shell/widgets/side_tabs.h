#pragma once
// A page control whose tabs stand in a list at its left side, each tab an
// icon above its caption (the caption's mnemonic still works), so that every
// page stays in reach, without scrolling, in a narrow panel.

#include <QTabBar>
#include <QTabWidget>

class TSideTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit TSideTabBar(QWidget* parent = nullptr);

 protected:
  // Every tab as wide as the widest caption needs, as high as icon and text.
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
  void paintEvent(QPaintEvent* event) override;
};

class TSideTabWidget : public QTabWidget {
  Q_OBJECT

 public:
  explicit TSideTabWidget(QWidget* parent = nullptr);
  TSideTabBar* SideBar() const { return bar_; }

 private:
  TSideTabBar* bar_ = nullptr;
};
