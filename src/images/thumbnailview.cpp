/*
 * A QListView for the page strip that hands mouse, key, context-menu and drag events to the owning
 * strip, which performs selection, dragging, copying and dropping. It also paints a red insertion
 * bar at the left edge of the row named by SetInsertMark.
 */
#include "images/thumbnailview.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "images/kelpoimagesframe.h"

namespace kelpo {

TThumbnailView::TThumbnailView(TKelpoImagesFrame* strip, QWidget* parent) : QListView(parent), strip_(strip) {}

// Repaints only when the mark actually moves.
void TThumbnailView::SetInsertMark(int row) {
  if (row == insertMark_) return;
  insertMark_ = row;
  viewport()->update();
}

void TThumbnailView::mousePressEvent(QMouseEvent* event) {
  // The strip sees the press before the view changes its selection.
  strip_->ImageMViewMouseDown(event->button(), event->modifiers(), event->position().toPoint());
  QListView::mousePressEvent(event);
}

void TThumbnailView::mouseMoveEvent(QMouseEvent* event) {
  // With the left button held the strip drags pages; the view's own selection by dragging
  // would move the selection away from the page being dragged.
  if (event->buttons() & Qt::LeftButton) {
    strip_->ImageMViewMouseMove(event->buttons(), event->position().toPoint());
    return;
  }
  QListView::mouseMoveEvent(event);
}

void TThumbnailView::mouseReleaseEvent(QMouseEvent* event) {
  // The view finishes its own release handling before the strip ends a drag.
  QListView::mouseReleaseEvent(event);
  strip_->ImageMViewMouseUp();
}

void TThumbnailView::keyPressEvent(QKeyEvent* event) {
  // True means the strip consumed the key.
  if (strip_->ImageMViewKeyDown(event->key(), event->modifiers())) return;
  // The view would copy the caption text; copying is the strip's.
  if (event->matches(QKeySequence::Copy)) return;
  QListView::keyPressEvent(event);
}

void TThumbnailView::contextMenuEvent(QContextMenuEvent* event) {
  // For a keyboard-opened menu the strip's Xm and Ym take the event's position; for a mouse-opened
  // menu they are left as they are.
  if (event->reason() != QContextMenuEvent::Mouse) strip_->Xm = event->pos().x(), strip_->Ym = event->pos().y();
  strip_->ShowPopup(event->globalPos());
}

void TThumbnailView::dragEnterEvent(QDragEnterEvent* event) { strip_->ImageMViewDragOver(event); }

void TThumbnailView::dragMoveEvent(QDragMoveEvent* event) { strip_->ImageMViewDragOver(event); }

// Leaving the view removes the bar.
void TThumbnailView::dragLeaveEvent(QDragLeaveEvent*) { SetInsertMark(-1); }

void TThumbnailView::dropEvent(QDropEvent* event) {
  SetInsertMark(-1);
  strip_->ImageMViewDragDrop(event);
}

void TThumbnailView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  // A mark at or past the row count is not drawn.
  if (insertMark_ < 0 || !model() || insertMark_ >= model()->rowCount()) return;
  const QRect cell = visualRect(model()->index(insertMark_, 0));
  QPainter p(viewport());
  // Painted after the list, so the 3-pixel bar lies on top of the target cell's left edge.
  p.fillRect(QRect(cell.left(), cell.top(), 3, cell.height()), Qt::red);
}

}  // namespace kelpo
