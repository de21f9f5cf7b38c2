/*
 * Keeps a caption label beside its editor. The constructor copies the editor's enabled state and
 * layout direction, then installs itself as an event filter on the editor. eventFilter answers the
 * editor's move, resize, show, hide, enable, direction and parent changes. Every placement goes
 * through Place, which takes the corner from the static PlaceFor and keeps the label's own size.
 */
#include "controls/boundlabel.h"

#include <QEvent>

namespace kelpo {

// Parenting to the editor's parent makes the label a sibling, so the editor's geometry and the
// label's position share one coordinate system.
TBoundLabel::TBoundLabel(QWidget* editor) : QLabel(editor ? editor->parentWidget() : nullptr), FEditor(editor) {
  setObjectName(QStringLiteral("EditLabel"));
  if (!editor) return;
  setBuddy(editor);
  setEnabled(editor->isEnabled());
  setLayoutDirection(editor->layoutDirection());
  editor->installEventFilter(this);
  Place();
}

void TBoundLabel::SetCaption(const QString& caption) {
  setText(caption);
  adjustSize();
  // A wider caption must not run into the editor, so it is placed again at once.
  Place();
}

void TBoundLabel::SetPosition(TLabelPosition position) {
  FPosition = position;
  Place();
}

void TBoundLabel::SetSpacing(int spacing) {
  FSpacing = spacing;
  Place();
}

QPoint TBoundLabel::PlaceFor(const QRect& r, const QSize& s, TLabelPosition position, int spacing) {
  // Integer division truncates toward zero, as the placement has always done.
  const int middle = r.top() + (r.height() - s.height()) / 2;
  switch (position) {
    // Example: an editor at (10,40) of 100x20 with a 50x14 label and spacing 3 gives (10,23) above
    // and (-43,43) on the left.
    case lpAbove: return {r.left(), r.top() - s.height() - spacing};
    case lpBelow: return {r.left(), r.top() + r.height() + spacing};
    case lpLeft: return {r.left() - s.width() - spacing, middle};
    case lpRight: return {r.left() + r.width() + spacing, middle};
  }
  return r.topLeft();
}

void TBoundLabel::Place() {
  if (!FEditor) return;
  move(PlaceFor(FEditor->geometry(), size(), FPosition, FSpacing));
}

// Hidden by a hide() of its own, not merely because an ancestor is hidden.
bool TBoundLabel::EditorHiddenByOwner() const {
  return FEditor->testAttribute(Qt::WA_WState_ExplicitShowHide) && FEditor->testAttribute(Qt::WA_WState_Hidden);
}

void TBoundLabel::FollowParent() {
  QWidget* parent = FEditor->parentWidget();
  // setParent hides a widget, so the label is shown again below unless the editor itself was
  // hidden.
  if (parentWidget() != parent) setParent(parent);
  Place();
  if (parent && !EditorHiddenByOwner()) show();
}

bool TBoundLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FEditor) return false;
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
      Place();
      break;
    case QEvent::Show:
      // Showing a label that has no parent would open it as a window of its own.
      if (parentWidget()) {
        Place();
        show();
      }
      break;
    case QEvent::Hide:
      if (EditorHiddenByOwner()) hide();
      break;
    case QEvent::EnabledChange:
      setEnabled(FEditor->isEnabled());
      break;
    case QEvent::LayoutDirectionChange:
      setLayoutDirection(FEditor->layoutDirection());
      break;
    case QEvent::ParentChange:
      FollowParent();
      break;
    default:
      break;
  }
  // Returns false in every case, so the editor still receives all its events.
  return false;
}

}  // namespace kelpo
