/*
 * Lays out a PDF's pages in one tall column and paints only those that cross the viewport.
 * SetDocument and each status change reset every page to the first page's size; ReadPointSizes
 * then fills in the real sizes in timed slices and lays the pages out again only if some page
 * differed. Relayout turns point sizes into shown sizes by zoom, stacks them into tops_ and
 * sizes_, and sets the scroll ranges, while UpdateCurrent works out the current page from the
 * scroll position. paintEvent renders through PageImage's per-page cache and then trims the cache
 * to the pages around those drawn.
 */
#include "reports/reportpagesview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollBar>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kelpo {
namespace {

constexpr int kGap = 10;  // around and between the pages
// How long the pages' sizes are read before the event loop runs again.
constexpr qint64 kSliceMs = 15;

}  // namespace

TReportPagesView::TReportPagesView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
}

void TReportPagesView::SetDocument(QPdfDocument* document) {
  // Drops the earlier document's status connection so that its changes no longer lay out this view
  // again.
  if (document_) document_->disconnect(this);
  document_ = document;
  if (document_)
    connect(document_, &QPdfDocument::statusChanged, this, [this] {
      cache_.clear();
      ResetPointSizes();
      Relayout();
    });
  cache_.clear();
  ResetPointSizes();
  Relayout();
}

void TReportPagesView::ResetPointSizes() {
  // A new generation makes any ReadPointSizes already queued for the old document return at once.
  ++generation_;
  points_.clear();
  pointsRead_ = 0;
  pointsDiffer_ = false;
  const int pages = document_ ? document_->pageCount() : 0;
  if (pages < 1) return;
  points_.assign(size_t(pages), document_->pagePointSize(0));
  pointsRead_ = 1;
  if (pointsRead_ < pages)
    QTimer::singleShot(0, this, [this, generation = generation_] { ReadPointSizes(generation); });
}

void TReportPagesView::ReadPointSizes(int generation) {
  if (generation != generation_ || !document_) return;
  QElapsedTimer slice;
  slice.start();
  const int pages = int(points_.size());
  // Reads until the 15 ms slice is spent, then queues itself again with a zero-delay timer so that
  // painting and input run between slices.
  while (pointsRead_ < pages && slice.elapsed() < kSliceMs) {
    const QSizeF size = document_->pagePointSize(pointsRead_);
    if (size != points_[size_t(pointsRead_)]) {
      points_[size_t(pointsRead_)] = size;
      pointsDiffer_ = true;
    }
    ++pointsRead_;
  }
  if (pointsRead_ < pages) {
    QTimer::singleShot(0, this, [this, generation] { ReadPointSizes(generation); });
    return;
  }
  if (!pointsDiffer_) return;
  const int page = CurrentPage();
  Relayout();
  if (page >= 0) GoToPage(page);
}

void TReportPagesView::SetZoom(Zoom zoom) {
  if (zoom_ == zoom) return;
  const int page = CurrentPage();
  zoom_ = zoom;
  cache_.clear();
  Relayout();
  GoToPage(page);
}

void TReportPagesView::Relayout() {
  tops_.clear();
  sizes_.clear();
  const int pages = int(points_.size());
  const QSize room = viewport()->size() - QSize(2 * kGap, 2 * kGap);
  int top = kGap;
  contentWidth_ = 0;
  for (int i = 0; i < pages; ++i) {
    const QSizeF points = points_[size_t(i)];
    QSize shown;
    // An empty page size, or a viewport too small to leave room, gives a 1×1 placeholder.
    // FitToWidth keeps the room's width: with room 580 wide, a page of 595×842 points shows as
    // 580×821 (842·580/595 = 820.8, rounded).
    if (points.isEmpty() || room.width() <= 0 || room.height() <= 0)
      shown = QSize(1, 1);
    else if (zoom_ == Zoom::FitToWidth)
      shown = QSize(room.width(), qMax(1, qRound(points.height() * room.width() / points.width())));
    else
      shown = points.scaled(QSizeF(room), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    tops_.push_back(top);
    sizes_.push_back(shown);
    top += shown.height() + kGap;
    contentWidth_ = qMax(contentWidth_, shown.width() + 2 * kGap);
  }
  contentHeight_ = top;
  // The content height includes the trailing gap; the range is zero when all the pages fit in
  // view.
  verticalScrollBar()->setRange(0, qMax(0, contentHeight_ - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(qMax(1, viewport()->height() / 20));
  horizontalScrollBar()->setRange(0, qMax(0, contentWidth_ - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  UpdateCurrent();
  viewport()->update();
}

QRect TReportPagesView::PageRect(int page) const {
  const QSize size = sizes_[size_t(page)];
  // Centred across the wider of the content and the viewport, and never closer than the gap to the
  // left edge: a viewport 800 wide and a page 580 wide give left 110.
  const int left = qMax(kGap, (qMax(contentWidth_, viewport()->width()) - size.width()) / 2);
  return QRect(QPoint(left, tops_[size_t(page)]), size);
}

int TReportPagesView::CurrentPage() const { return current_; }

void TReportPagesView::UpdateCurrent() {
  int page = -1;
  if (!tops_.empty()) {
    const int y = verticalScrollBar()->value();
    // The last page whose top is at or above the view's top (plus the gap).
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y + kGap);
    // With tops 10, 851, 1692 and the bar at 900, upper_bound finds 1692 past 910, so page is 1;
    // qMax keeps page 0 when the view is above every top.
    page = qMax(0, int(it - tops_.begin()) - 1);
    if (y >= verticalScrollBar()->maximum() && y > 0) {
      // At the end: the last page whose top is in sight.
      const auto seen = std::upper_bound(tops_.begin(), tops_.end(), y + viewport()->height() - kGap);
      page = qMax(page, int(seen - tops_.begin()) - 1);
    }
  }
  if (page == current_) return;
  current_ = page;
  emit CurrentPageChanged(page);
}

void TReportPagesView::GoToPage(int page) {
  if (tops_.empty()) return;
  page = std::clamp(page, 0, int(tops_.size()) - 1);
  // The page's top minus the gap keeps the gap above the page in sight; the scroll bar clamps any
  // value past its maximum.
  verticalScrollBar()->setValue(tops_[size_t(page)] - kGap);
  UpdateCurrent();
  // The scroll bar stops short of a last page lower than the view: it is still the one asked for.
  if (current_ != page && verticalScrollBar()->value() >= verticalScrollBar()->maximum()) {
    current_ = page;
    emit CurrentPageChanged(page);
  }
}

QImage TReportPagesView::PageImage(int page, const QSize& size) {
  const qreal ratio = devicePixelRatioF();
  // Rendered at device pixels so the picture stays sharp on scaled screens: a ratio of 2 turns
  // 580×821 into 1160×1642.
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  auto it = cache_.find(page);
  // A cached picture is reused only at the same pixel size; after a zoom or resize the page is
  // rendered again and replaces it.
  if (it != cache_.end() && it->size() == pixels) return *it;
  QImage image = document_->render(page, pixels);
  image.setDevicePixelRatio(ratio);
  cache_.insert(page, image);
  return image;
}

void TReportPagesView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (!document_ || tops_.empty()) return;
  const int y = verticalScrollBar()->value();
  const int x = horizontalScrollBar()->value();
  const QRect seen(QPoint(x, y), viewport()->size());
  // Starts from the last page whose top is at or above the view's top, since that page may still
  // reach into view.
  auto first = std::upper_bound(tops_.begin(), tops_.end(), y) - tops_.begin();
  int from = qMax(0, int(first) - 1);
  int to = from;
  // Stops at the first page whose top is below the view; to records the last page visited, for the
  // trimming below.
  for (int page = from; page < int(tops_.size()) && tops_[size_t(page)] < y + viewport()->height(); ++page) {
    const QRect rect = PageRect(page);
    to = page;
    if (!rect.intersects(seen)) continue;
    const QRect target = rect.translated(-x, -y);
    painter.fillRect(target, Qt::white);
    painter.drawImage(target.topLeft(), PageImage(page, rect.size()));
  }
  // Only the pages in sight and one on either side stay.
  for (auto it = cache_.begin(); it != cache_.end();)
    it = it.key() < from - 1 || it.key() > to + 1 ? cache_.erase(it) : std::next(it);
}

void TReportPagesView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const int page = CurrentPage();
  Relayout();
  // Keeps the same page at the top after the new layout, because a change of width moves every
  // top.
  if (page >= 0) GoToPage(page);
}

// The deltas are ignored: painting reads the scroll bars' values directly.
void TReportPagesView::scrollContentsBy(int, int) {
  UpdateCurrent();
  viewport()->update();
}

void TReportPagesView::keyPressEvent(QKeyEvent* event) {
  // With or without Ctrl, Home and End go to the first and the last page.
  switch (event->key()) {
    case Qt::Key_Home:
      GoToPage(0);
      return;
    case Qt::Key_End:
      // With no pages this asks for page -1, which GoToPage ignores because tops_ is empty.
      GoToPage(int(tops_.size()) - 1);
      return;
    case Qt::Key_PageDown:
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return;
    case Qt::Key_PageUp:
      verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
      return;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace kelpo
