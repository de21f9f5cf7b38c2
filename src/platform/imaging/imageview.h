#pragma once
// A zoomable picture view in place of the image component of the editing view: zoom modes,
// wheel zoom, drag to scroll, a rubber-band selection and one straight line object drawn over
// the picture. It paints only the visible part: at once from the picture itself (nearest
// pixel), smoothly once the zoom has rested for kSmoothDelayMs. A picture too large to hold
// can be shown from a reduced copy: the view then still measures in the picture's own pixels
// (zoom, selection, line), asks for a sharper copy of the part in sight once the zoom shows
// more than the reduced copy holds (detailWanted), and paints that part over the reduced
// copy. User-interface thread only.
#include <QAbstractScrollArea>
#include <QImage>
#include <QLineF>
#include <QTimer>

namespace kelpo {

class TImageView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class ZoomMode { Fit, FitWidth, FitHeight, Actual, Free };
  enum class Interaction { Scroll, Select, DrawLine, EditLine };
  static constexpr int kSmoothDelayMs = 150;

  explicit TImageView(QWidget* parent = nullptr);

  // Shows image (a null image empties the view), applying the fit modes again. Selection and
  // line stay; the caller clears them.
  void SetImage(const QImage& image);
  // Shows reduced, a smaller copy of a picture of pictureSize pixels (a null image empties
  // the view), as SetImage does; every coordinate stays in the picture's own pixels.
  void SetReducedImage(const QImage& reduced, QSize pictureSize);
  // What is painted: the picture, or its reduced copy.
  const QImage& Image() const { return image_; }
  // The picture's own size (also while a reduced copy is shown).
  QSize PictureSize() const { return pictureSize_; }
  bool IsReduced() const { return !image_.isNull() && image_.size() != pictureSize_; }
  // Paints detail, the part region of the picture (its own pixels) at detail's resolution,
  // over the reduced copy, until the next SetImage, SetReducedImage or SetDetail.
  void SetDetail(const QImage& detail, const QRect& region);
  const QImage& Detail() const { return detail_; }
  QRect DetailRegion() const { return detailRegion_; }
  // Paints preview, a smaller copy of an edited picture, stretched over the picture's place
  // (sizes, zoom and selection keep following Image) until SetImage or a null preview.
  void SetPreview(const QImage& preview);
  const QImage& Preview() const { return preview_; }
  bool IsEmpty() const { return image_.isNull(); }
  // The part of the picture in sight, in its own pixels; empty when none.
  QRect VisibleRegion() const;

  // Fit modes apply at once and again on every resize; Actual sets 100 %; Free keeps the zoom.
  void SetZoomMode(ZoomMode mode);
  ZoomMode Mode() const { return mode_; }
  void ApplyZoomMode();
  // Zoom in percent of the picture's pixels; SetZoom keeps the mode.
  double Zoom() const { return zoom_ * 100; }
  void SetZoom(double percent);
  void ScrollToTopLeft();

  void SetBackground(const QColor& colour);
  QColor Background() const { return background_; }

  void SetInteraction(Interaction interaction) { interaction_ = interaction; }
  Interaction CurrentInteraction() const { return interaction_; }

  // The selection in picture pixels, always inside the picture; empty when none.
  QRect Selection() const { return selection_; }
  void SetSelection(const QRect& rect);
  void ClearSelection() { SetSelection(QRect()); }

  // The line object in picture coordinates.
  bool HasLine() const { return hasLine_; }
  QLineF Line() const { return line_; }
  void SetLine(const QLineF& line);
  void SetLinePen(const QColor& colour, int width);
  // Removes the line object and leaves line editing for scrolling.
  void RemoveObjects();
  // How near (viewport pixels) a press must come to the line to pick it.
  void SetPickDistance(int pixels) { pickDistance_ = pixels; }

  QPointF ToPicture(const QPointF& viewportPoint) const;
  QPointF ToViewport(const QPointF& picturePoint) const;
  // The part of the picture painted smoothly is ready (the zoom has rested).
  bool SmoothReady() const { return smooth_; }

 signals:
  // Before the wheel changes the zoom (delta as the wheel reports it).
  void mouseWheel(int delta);
  void zoomIn();
  void zoomOut();
  // After every change of the zoom, also when a fitted picture is fitted to a new size.
  void zoomChanged();
  void selectionChanged();
  void newObject();
  void objectMoveResize();
  // The reduced copy is shown at more than its resolution: the part region of the picture
  // would look right at box pixels (a margin around what is in sight, at most its own size).
  // Sent once the zoom and the scrolling have rested, and again when they have moved on.
  void detailWanted(const QRect& region, const QSize& box);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  enum class Drag { None, Scroll, Select, Draw, MoveLine, LineStart, LineEnd };
  QSizeF ScaledSize() const;
  QPointF Offset() const;
  void ZoomTo(double factor, const QPointF& anchor);
  void UpdateScrollBars();
  void ZoomChanged();
  void MakeSmooth();
  QPointF ClampToPicture(const QPointF& p) const;
  // Paints picture, which stands for the part source of the picture (its own pixels), into
  // the viewport's visible part of that.
  void PaintPart(QPainter& p, const QRectF& visible, const QImage& picture, const QRectF& source);
  void AskForDetail();

  QImage image_;
  QSize pictureSize_;
  QImage detail_;
  QRect detailRegion_;
  QTimer detailTimer_;
  QImage preview_;
  QImage smoothCopy_;  // the whole picture at zoom_, when small enough to keep
  bool smooth_ = false;
  int smoothGeneration_ = 0;  // a smooth copy made for an earlier zoom or picture is dropped
  QTimer smoothTimer_;
  ZoomMode mode_ = ZoomMode::Fit;
  double zoom_ = 1;
  QColor background_ = Qt::white;
  Interaction interaction_ = Interaction::Scroll;
  QRect selection_;
  bool hasLine_ = false;
  QLineF line_;
  QColor lineColour_ = Qt::red;
  int lineWidth_ = 3;
  int pickDistance_ = 100;
  Drag drag_ = Drag::None;
  QPointF pressPicture_;
  QPoint pressViewport_;
  QPoint pressScroll_;
  QLineF pressLine_;
};

}  // namespace kelpo
