#pragma once
// A folding side-menu group: a group button on top of a panel that holds the group's items.
// Folded, the group is only as high as its button; unfolded, it reaches below its lowest item.
// Among the groups that share one parent at most one is unfolded by the button.
//
// The group sets its own fixed height, so a top-aligned layout of groups moves the groups below
// a group that folds or unfolds.
#include <QWidget>

class QFrame;
class QPushButton;

namespace kelpo {

class TButFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TButFrame(QWidget* owner = nullptr);

  QFrame* Panel;
  QPushButton* Button;
  int State = 0;  // 0 folded, 1 unfolded

  // Unfolds: the height becomes the lowest bottom edge of the panel's children, hidden ones
  // included, plus 10.
  virtual void ExpandOn();
  // Folds: only the button shows.
  virtual void ExpandOff();
  // Folds every other group of the same parent; this one is left as it is.
  virtual void ExpandOffAll();

  // The group button: a folded group folds the others and unfolds; an unfolded one stays.
  virtual void ButtonClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kelpo
