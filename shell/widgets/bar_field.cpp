/*
 * Stacks a small caption above a tool bar item, centred, and takes the item as a child. The
 * caption's buddy, name and tool tip come from the item.
 */
#include "bar_field.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

TBarField::TBarField(const QString& caption, const QString& full_name, QWidget* item, QWidget* parent)
    : QWidget(parent), item_(item) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(1);
  caption_ = new QLabel(caption, this);
  caption_->setObjectName(item->objectName() + QStringLiteral("Caption"));
  caption_->setBuddy(item);
  // With no full name, the caption reuses the item's own tool tip.
  caption_->setToolTip(full_name.isEmpty() ? item->toolTip() : full_name);
  caption_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  QFont small = caption_->font();
  // Font sizes given in pixels report a point size of -1 and stay as they are. Otherwise, 9 pt
  // becomes 7.65 and 8 pt is held at 7.
  if (small.pointSizeF() > 0) small.setPointSizeF(std::max(7.0, small.pointSizeF() * 0.85));
  caption_->setFont(small);
  item->setParent(this);
  if (!full_name.isEmpty()) item->setToolTip(full_name);
  layout->addWidget(caption_);
  layout->addWidget(item, 0, Qt::AlignHCenter);
}
