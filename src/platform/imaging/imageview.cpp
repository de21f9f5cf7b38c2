/*
 * A scrolling view of one picture at a zoom, in which every position (selection, line, detail
 * region) is kept in the full picture's pixels and turned into viewport pixels through Offset and
 * zoom_. The picture shown may be a reduced copy of a larger one: pictureSize_ holds the full
 * size, and AskForDetail asks through detailWanted for a sharper part, which comes back through
 * SetDetail. Each zoom change drops the smooth copy, raises smoothGeneration_ and restarts two
 * single-shot timers, which later build a smooth copy on the thread pool and ask for detail.
 * Painting lays down the preview or the picture, then the detail, the selection and the line. A
 * mouse press picks a drag kind from the interaction mode, moves act on it, and a release ends it
 * and signals any change.
 */
#include "platform/imaging/imageview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <cmath>

namespace kelpo {

namespace {

// Zoom factors are kept between 1% and 3200%.
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 32;
// One wheel notch (120 units) multiplies or divides the zoom by 1.25.
constexpr double kWheelStep = 1.25;
// A smoothly scaled copy of the whole picture is kept up to this many pixels; beyond it the
// visible part is scaled smoothly on each paint.
constexpr qint64 kMaxSmoothCopyPixels = qint64(12) << 20;
// The part asked for reaches this share of the viewport beyond each side, so that a little
// scrolling stays sharp.
constexpr double kDetailMargin = 0.25;

// p is projected onto the segment's line and t is clamped to [0, 1], so the nearest point stays
// between the ends. For the segment (0,0) to (10,0) and p = (15,3), t is 1.5, clamped to 1, giving
// hypot(5, 3), about 5.83. A segment of zero length gives the distance to p1.
double DistanceToSegment(const QPointF& p, const QLineF& l) {
  const QPointF d = l.p2() - l.p1();
  const double len2 = d.x() * d.x() + d.y() * d.y();
  double t = len2 > 0 ? QPointF::dotProduct(p - l.p1(), d) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF nearest = l.p1() + t * d;
  return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

double Distance(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// image scaled to size smoothly; a picture many times larger than that is first picked down
// to twice the size (quick, and no 32-bit copy of the whole), then smoothed.
QImage SmoothlyScaled(const QImage& image, QSize size) {
  // Only when both sides exceed four times the target is the fast pass used: 4000 x 3000 to 500 x
  // 375 is picked down to 1000 x 750, then smoothed.
  const QSize twice = size * 2;
  if (image.width() > twice.width() * 2 && image.height() > twice.height() * 2)
    return image.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

// Both timers are single-shot and restarted on each change, so smoothing and detail requests run
// only once zooming or scrolling has rested for kSmoothDelayMs.
TImageView::TImageView(QWidget* parent) : QAbstractScrollArea(parent) {
  smoothTimer_.setSingleShot(true);
  smoothTimer_.setInterval(kSmoothDelayMs);
  connect(&smoothTimer_, &QTimer::timeout, this, &TImageView::MakeSmooth);
  detailTimer_.setSingleShot(true);
  detailTimer_.setInterval(kSmoothDelayMs);
  connect(&detailTimer_, &QTimer::timeout, this, &TImageView::AskForDetail);
  viewport()->setMouseTracking(false);
  setFocusPolicy(Qt::StrongFocus);
}

void TImageView::SetImage(const QImage& image) { SetReducedImage(image, image.size()); }

// pictureSize is the full picture's size, against which all positions are measured. Detail and
// preview belong to the previous picture and are dropped. ZoomChanged is called even when the zoom
// value stays the same, so that a smooth copy of the new picture is made.
void TImageView::SetReducedImage(const QImage& reduced, QSize pictureSize) {
  image_ = reduced;
  pictureSize_ = reduced.isNull() ? QSize() : pictureSize;
  detail_ = QImage();
  detailRegion_ = QRect();
  preview_ = QImage();
  ApplyZoomMode();
  ZoomChanged();
}

// While set, the preview stands in for the picture and its detail, stretched over the whole
// picture; a null image ends it.
void TImageView::SetPreview(const QImage& preview) {
  preview_ = preview;
  viewport()->update();
}

void TImageView::SetZoomMode(ZoomMode mode) {
  mode_ = mode;
  ApplyZoomMode();
}

void TImageView::ApplyZoomMode() {
  if (image_.isNull()) {
    UpdateScrollBars();
    viewport()->update();
    return;
  }
  const double before = zoom_;
  // The viewport without scroll bars: a fitted picture needs none in its fitted direction.
  const QSize area = maximumViewportSize();
  const double sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  switch (mode_) {
    case ZoomMode::Fit:
      // With an area of 800 x 600 and a picture of 1600 x 1000, this is min(0.5, 0.6) = 0.5.
      zoom_ = std::min(double(area.width()) / pictureSize_.width(), double(area.height()) / pictureSize_.height());
      break;
    case ZoomMode::FitWidth: {
      zoom_ = double(area.width()) / pictureSize_.width();
      // When the fitted height overflows, a vertical scroll bar will appear and take sb pixels of
      // width, so the fit is made to the narrower width. For an area of 800 x 600 and a picture of
      // 1000 x 2000, 0.8 gives a height of 1600, so the zoom becomes (800 - sb) / 1000.
      if (pictureSize_.height() * zoom_ > area.height()) zoom_ = (area.width() - sb) / pictureSize_.width();
      break;
    }
    case ZoomMode::FitHeight: {
      zoom_ = double(area.height()) / pictureSize_.height();
      if (pictureSize_.width() * zoom_ > area.width()) zoom_ = (area.height() - sb) / pictureSize_.height();
      break;
    }
    case ZoomMode::Actual: zoom_ = 1; break;
    // Free keeps the zoom set by the wheel or by SetZoom.
    case ZoomMode::Free: break;
  }
  zoom_ = std::clamp(zoom_, kMinZoom, kMaxZoom);
  if (zoom_ != before) ZoomChanged();
  UpdateScrollBars();
  viewport()->update();
}

void TImageView::SetZoom(double percent) {
  // Written this way so that zero, negative and NaN percentages are all rejected.
  if (!(percent > 0)) return;
  ZoomTo(percent / 100, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void TImageView::ScrollToTopLeft() {
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

void TImageView::SetBackground(const QColor& colour) {
  background_ = colour;
  viewport()->update();
}

// The rectangle is clipped to the picture, and an empty one is stored as a null QRect.
// selectionChanged is emitted only on a real change.
void TImageView::SetSelection(const QRect& rect) {
  const QRect clipped = rect.normalized() & QRect(QPoint(0, 0), pictureSize_);
  const QRect next = clipped.isEmpty() ? QRect() : clipped;
  if (next == selection_) return;
  selection_ = next;
  viewport()->update();
  emit selectionChanged();
}

void TImageView::SetLine(const QLineF& line) {
  line_ = line;
  hasLine_ = true;
  viewport()->update();
}

void TImageView::SetLinePen(const QColor& colour, int width) {
  lineColour_ = colour;
  lineWidth_ = width;
  viewport()->update();
}

void TImageView::RemoveObjects() {
  hasLine_ = false;
  // Leaving the line modes makes a later press scroll instead of editing or drawing a line that is
  // gone.
  if (interaction_ == Interaction::EditLine || interaction_ == Interaction::DrawLine) interaction_ = Interaction::Scroll;
  viewport()->update();
}

QSizeF TImageView::ScaledSize() const { return QSizeF(pictureSize_.width() * zoom_, pictureSize_.height() * zoom_); }

// A picture narrower or shorter than the viewport is centred along that side: 500 wide in 800
// starts at x = 150. Otherwise it is shifted by the scroll value. Flooring puts the picture on
// whole viewport pixels.
QPointF TImageView::Offset() const {
  const QSizeF s = ScaledSize();
  const double x = s.width() < viewport()->width() ? (viewport()->width() - s.width()) / 2 : -horizontalScrollBar()->value();
  const double y = s.height() < viewport()->height() ? (viewport()->height() - s.height()) / 2 : -verticalScrollBar()->value();
  return {std::floor(x), std::floor(y)};
}

// ToPicture and ToViewport are inverses, using the same Offset and zoom.
QPointF TImageView::ToPicture(const QPointF& viewportPoint) const { return (viewportPoint - Offset()) / zoom_; }

QPointF TImageView::ToViewport(const QPointF& picturePoint) const { return picturePoint * zoom_ + Offset(); }

QPointF TImageView::ClampToPicture(const QPointF& p) const {
  return {std::clamp(p.x(), 0.0, double(pictureSize_.width())), std::clamp(p.y(), 0.0, double(pictureSize_.height()))};
}

// Each range is the scaled extent, rounded up, minus the viewport. A scaled width of 1000.4 in an
// 800-wide viewport gives 0 to 201, and a picture that fits gives 0.
void TImageView::UpdateScrollBars() {
  const QSizeF s = image_.isNull() ? QSizeF() : ScaledSize();
  const QSize v = viewport()->size();
  horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(s.width())) - v.width()));
  verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(s.height())) - v.height()));
  horizontalScrollBar()->setPageStep(v.width());
  verticalScrollBar()->setPageStep(v.height());
}

// Raising the generation makes any smooth copy still being scaled for an earlier zoom be thrown
// away when it arrives.
void TImageView::ZoomChanged() {
  smooth_ = false;
  smoothCopy_ = QImage();
  ++smoothGeneration_;
  smoothTimer_.start();
  detailTimer_.start();
  emit zoomChanged();
}

void TImageView::MakeSmooth() {
  if (image_.isNull()) return;
  const QSize s = ScaledSize().toSize();
  // A reduced copy is never scaled up whole: the part in sight comes sharper instead.
  const bool enlarges = IsReduced() && (s.width() > image_.width() || s.height() > image_.height());
  // No copy is made at zoom 1, for a reduced copy that would be enlarged, for an empty size or
  // above kMaxSmoothCopyPixels. In these cases smooth_ alone makes paintEvent scale the visible
  // part smoothly.
  if (zoom_ == 1 || enlarges || s.isEmpty() || qint64(s.width()) * s.height() > kMaxSmoothCopyPixels) {
    smooth_ = true;
    viewport()->update();
    return;
  }
  // Scaling a large picture takes a while (and a 32-bit copy of it): on a worker, while the
  // view goes on painting the visible part from the picture itself.
  const QImage source = image_;
  const int generation = ++smoothGeneration_;
  // The view may be destroyed while the worker runs; the QPointer turns null then, and the result
  // is dropped.
  QPointer<TImageView> self(this);
  QThreadPool::globalInstance()->start([self, source, s, generation] {
    QImage copy;
    // A failed scaling leaves copy null, so the view goes on scaling the visible part itself.
    try {
      copy = SmoothlyScaled(source, s);
    } catch (const std::exception&) {
    }
    // Queued to the application object, the result is handled on the main thread, where the view's
    // members may be touched.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, copy, generation] {
          // A result for a zoom that has since changed carries an old generation and is ignored.
          if (!self || generation != self->smoothGeneration_) return;
          self->smoothCopy_ = copy;
          self->smooth_ = true;
          self->viewport()->update();
        },
        Qt::QueuedConnection);
  });
}

void TImageView::ZoomTo(double factor, const QPointF& anchor) {
  if (image_.isNull()) return;
  factor = std::clamp(factor, kMinZoom, kMaxZoom);
  // The picture point under the anchor is taken at the old zoom, before zoom_ changes.
  const QPointF fixed = ToPicture(anchor);
  zoom_ = factor;
  UpdateScrollBars();
  // Keep the picture point under the anchor where it was.
  const QSizeF s = ScaledSize();
  // The scroll value that puts that point back under the anchor: with fixed.x = 1000, a new zoom
  // of 2 and anchor.x = 400, it is 1600. A side that fits the viewport is centred by Offset
  // instead, so its scroll bar is left alone.
  if (s.width() >= viewport()->width()) horizontalScrollBar()->setValue(int(std::lround(fixed.x() * zoom_ - anchor.x())));
  if (s.height() >= viewport()->height()) verticalScrollBar()->setValue(int(std::lround(fixed.y() * zoom_ - anchor.y())));
  ZoomChanged();
  viewport()->update();
}

void TImageView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.fillRect(event->rect(), background_);
  if (image_.isNull()) return;
  const QPointF offset = Offset();
  const QRectF target(offset, ScaledSize());
  // Only the part of the picture inside the repainted rectangle is drawn.
  const QRectF visible = target & QRectF(event->rect());
  if (!visible.isEmpty()) {
    const QRectF wholePicture(QPointF(0, 0), QSizeF(pictureSize_));
    if (!preview_.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform, true);
      PaintPart(p, visible, preview_, wholePicture);
    } else if (zoom_ == 1 && !IsReduced()) {
      p.drawImage(visible.topLeft(), image_, visible.translated(-offset));
    } else if (!smoothCopy_.isNull()) {
      p.drawImage(visible.topLeft(), smoothCopy_, visible.translated(-offset));
    } else {
      // Only the visible part is scaled: cheap at once, smooth once the zoom has rested.
      p.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
      PaintPart(p, visible, image_, wholePicture);
    }
    // The detail region is turned into viewport pixels, and only its overlap with the visible part
    // is redrawn over the picture.
    if (preview_.isNull() && !detail_.isNull()) {
      const QRectF over = visible & QRectF(ToViewport(detailRegion_.topLeft()), QSizeF(detailRegion_.size()) * zoom_);
      if (!over.isEmpty()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
        PaintPart(p, over, detail_, detailRegion_);
      }
    }
  }
  if (!selection_.isEmpty()) {
    // QRect's right and bottom are inclusive, hence the + 1. The - 1 adjustment keeps the
    // one-pixel pen inside the selected pixels.
    const QRectF r(ToViewport(selection_.topLeft()), ToViewport(QPointF(selection_.right() + 1, selection_.bottom() + 1)));
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
  if (hasLine_) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(lineColour_, lineWidth_));
    p.drawLine(QLineF(ToViewport(line_.p1()), ToViewport(line_.p2())));
  }
}

// source is the rectangle, in full-picture pixels, that picture covers. The visible viewport
// rectangle is turned into full-picture pixels, then scaled by picture's pixels per source pixel.
// At zoom 0.5 and offset 0, visible (100,100,200,200) is (200,200,400,400) in the picture. A
// 500-pixel detail covering (0,0,1000,1000) has sx = 0.5, so it gives (100,100,200,200).
void TImageView::PaintPart(QPainter& p, const QRectF& visible, const QImage& picture, const QRectF& source) {
  // The visible rectangle in the picture's pixels, then in picture's own.
  const QRectF inPicture((visible.topLeft() - Offset()) / zoom_, visible.size() / zoom_);
  const double sx = picture.width() / source.width(), sy = picture.height() / source.height();
  const QRectF from((inPicture.x() - source.x()) * sx, (inPicture.y() - source.y()) * sy, inPicture.width() * sx,
                    inPicture.height() * sy);
  p.drawImage(visible, picture, from);
}

QRect TImageView::VisibleRegion() const {
  if (image_.isNull()) return {};
  // The viewport's extent in full-picture pixels; toAlignedRect rounds it outward and the result
  // is clipped to the picture.
  const QRectF inPicture(ToPicture(QPointF(0, 0)), QSizeF(viewport()->size()) / zoom_);
  return inPicture.toAlignedRect() & QRect(QPoint(0, 0), pictureSize_);
}

void TImageView::SetDetail(const QImage& detail, const QRect& region) {
  detail_ = detail;
  detailRegion_ = detail.isNull() ? QRect() : region;
  viewport()->update();
}

void TImageView::AskForDetail() {
  if (!IsReduced()) return;
  const QRect inSight = VisibleRegion();
  if (inSight.isEmpty()) return;
  // Device pixels per picture pixel wanted, and what the reduced copy holds per picture pixel.
  const double wanted = std::min(1.0, zoom_ * devicePixelRatioF());
  const double held = double(image_.width()) / pictureSize_.width();
  // A 1% tolerance keeps rounding from asking for detail that would be no sharper.
  if (wanted <= held * 1.01) {
    if (!detail_.isNull()) SetDetail(QImage(), QRect());  // the reduced copy is sharp enough
    return;
  }
  // The part in hand still covers what is in sight at this zoom's resolution.
  if (!detail_.isNull() && detailRegion_.contains(inSight) &&
      double(detail_.width()) / detailRegion_.width() >= wanted * 0.99)
    return;
  // The region asked for reaches a quarter of the visible size beyond each side, clipped to the
  // picture.
  const int mx = int(inSight.width() * kDetailMargin), my = int(inSight.height() * kDetailMargin);
  const QRect region = inSight.adjusted(-mx, -my, mx, my) & QRect(QPoint(0, 0), pictureSize_);
  // The pixel size wanted for the region: 1000 x 800 at 0.5 gives 500 x 400, at least 1 x 1.
  const QSize box(std::max(1, int(std::ceil(region.width() * wanted))), std::max(1, int(std::ceil(region.height() * wanted))));
  emit detailWanted(region, box);
}

void TImageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Only Fit refits to the new size; the other modes keep their zoom.
  if (mode_ == ZoomMode::Fit) ApplyZoomMode();
  UpdateScrollBars();
  if (IsReduced()) detailTimer_.start();
}

// The offsets are not used: drawing depends only on Offset, which reads the scroll bars, so the
// whole viewport is repainted.
void TImageView::scrollContentsBy(int, int) {
  if (IsReduced()) detailTimer_.start();
  viewport()->update();
}

void TImageView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta == 0 || image_.isNull()) {
    event->ignore();
    return;
  }
  emit mouseWheel(delta);
  // Wheel zooming leaves the fit modes, so a later ApplyZoomMode keeps the zoom chosen here.
  mode_ = ZoomMode::Free;
  const double steps = delta / 120.0;
  // steps may be fractional on fine-grained wheels. Two notches (240) multiply the zoom by 1.25
  // squared, 1.5625, about the point under the mouse.
  ZoomTo(zoom_ * std::pow(kWheelStep, steps), event->position());
  event->accept();
  if (delta > 0)
    emit zoomIn();
  else
    emit zoomOut();
}

void TImageView::mousePressEvent(QMouseEvent* event) {
  // Other buttons, and presses on an empty view, go to the base class.
  if (event->button() != Qt::LeftButton || image_.isNull()) return QAbstractScrollArea::mousePressEvent(event);
  // The press point, scroll values and line are kept so that moves are measured from the press
  // rather than added up step by step.
  pressViewport_ = event->position().toPoint();
  pressPicture_ = ToPicture(event->position());
  pressScroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
  pressLine_ = line_;
  drag_ = Drag::Scroll;
  switch (interaction_) {
    case Interaction::Select:
      drag_ = Drag::Select;
      // A selection starts inside the picture even when the press lands in the margin.
      pressPicture_ = ClampToPicture(pressPicture_);
      ClearSelection();
      break;
    case Interaction::DrawLine:
      drag_ = Drag::Draw;
      line_ = QLineF(pressPicture_, pressPicture_);
      hasLine_ = true;
      break;
    case Interaction::EditLine:
      if (hasLine_) {
        const QPointF at = event->position();
        const double d1 = Distance(at, ToViewport(line_.p1()));
        const double d2 = Distance(at, ToViewport(line_.p2()));
        // An end near the press resizes (the nearer end wins); elsewhere near the line moves it.
        if (std::min(d1, d2) <= std::min(12.0, double(pickDistance_)))
          drag_ = d1 <= d2 ? Drag::LineStart : Drag::LineEnd;
        else if (DistanceToSegment(at, QLineF(ToViewport(line_.p1()), ToViewport(line_.p2()))) <= pickDistance_)
          drag_ = Drag::MoveLine;
      }
      break;
    case Interaction::Scroll: break;
  }
  // A press that picks nothing in the line modes falls back to scrolling the view.
  if (drag_ == Drag::Scroll) viewport()->setCursor(Qt::ClosedHandCursor);
  viewport()->update();
}

void TImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = ToPicture(event->position());
  switch (drag_) {
    case Drag::None: return;
    case Drag::Scroll: {
      const QPoint d = event->position().toPoint() - pressViewport_;
      // Dragging moves the picture with the mouse, so the scroll values move against the mouse's
      // motion from the press.
      horizontalScrollBar()->setValue(pressScroll_.x() - d.x());
      verticalScrollBar()->setValue(pressScroll_.y() - d.y());
      return;
    }
    case Drag::Select: {
      const QPointF b = ClampToPicture(at);
      // The selection spans from the press point to the current one clamped to the picture,
      // rounded outward to whole pixels.
      SetSelection(QRectF(pressPicture_, b).normalized().toAlignedRect() & QRect(QPoint(0, 0), pictureSize_));
      return;
    }
    case Drag::Draw: line_.setP2(at); break;
    // The line as it was at the press is moved by the whole motion since the press, so no error
    // builds up.
    case Drag::MoveLine: line_ = pressLine_.translated(at - pressPicture_); break;
    case Drag::LineStart: line_.setP1(at); break;
    case Drag::LineEnd: line_.setP2(at); break;
  }
  viewport()->update();
}

void TImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  // The drag is ended before the signals below, so a handler never sees one still running.
  const Drag drag = std::exchange(drag_, Drag::None);
  viewport()->unsetCursor();
  switch (drag) {
    case Drag::Draw:
      if (line_.p1() == line_.p2()) {
        hasLine_ = false;  // a click draws nothing
        viewport()->update();
        return;
      }
      // A drawn line switches the view to editing it, so the next press near it moves or resizes
      // it.
      interaction_ = Interaction::EditLine;
      emit newObject();
      break;
    case Drag::MoveLine:
    case Drag::LineStart:
    case Drag::LineEnd:
      // objectMoveResize is emitted only when the line really changed.
      if (line_ != pressLine_) emit objectMoveResize();
      break;
    default: break;
  }
}

}  // namespace kelpo
