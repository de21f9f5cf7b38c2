/*
 * Keeps a side-menu group's panel filling the widget and its button across the panel's top; State
 * and the fixed height always change together. A click on a folded group's button folds the
 * sibling groups first, then unfolds this one. resizeEvent keeps the panel and button as wide as
 * the group.
 */
#include "frames/butframe.h"

#include <QFrame>
#include <QPushButton>


namespace kelpo {
namespace {

constexpr int kMargin = 5;
constexpr int kButtonHeight = 25;
constexpr int kFoot = 10;  // room below the button or the lowest item

}  // namespace

TButFrame::TButFrame(QWidget* owner) : QWidget(owner) {
  QFont font(QStringLiteral("Arial"));  // Liberation Sans through the font configuration
  font.setPixelSize(13);
  setFont(font);
  Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Button = new QPushButton(Panel);
  Button->setObjectName(QStringLiteral("Button"));
  Button->setFocusPolicy(Qt::NoFocus);
  Button->setFixedHeight(kButtonHeight);
  connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
  // A new group starts folded: 25 + 10 = 35 pixels high.
  ExpandOff();
}

void TButFrame::ExpandOff() {
  State = 0;
  setFixedHeight(Button->height() + kFoot);
  Button->setGeometry(kMargin, kMargin, width() - 2 * kMargin, Button->height());
}

void TButFrame::ExpandOn() {
  State = 1;
  int bottom = 0;
  for (QWidget* child : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    bottom = qMax(bottom, child->geometry().y() + child->height());
  setFixedHeight(bottom + kFoot);
}

void TButFrame::ExpandOffAll() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  for (TButFrame* group : parent->findChildren<TButFrame*>(Qt::FindDirectChildrenOnly))
    if (group != this) group->ExpandOff();
}

void TButFrame::ButtonClick() {
  // An unfolded group ignores its own button.
  if (State != 0) return;
  ExpandOffAll();
  ExpandOn();
}

void TButFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Panel->setGeometry(rect());
  Button->setGeometry(kMargin, kMargin, width() - 2 * kMargin, Button->height());
}

}  // namespace kelpo
