#pragma once
// The pages of a PDF one below the other, drawn by this view itself: each page in sight is
// rendered at the size shown, and only the pages in sight and one on either side are kept, so
// that the memory held is that of a few pages at the window's size, however long the document
// and however far the reader has paged. Keys: PageUp/PageDown and the arrows scroll; Home/End
// and Ctrl+Home/Ctrl+End go to the first and the last page. The pages are laid out at once at
// the first page's size and their own sizes read a slice at a time afterwards (a page's size
// costs a look into the file: thousands of pages would hold the window for a second); a page of
// another size lays the pages out again. User-interface thread only.
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <vector>

class QPdfDocument;

namespace kelpo {

class TReportPagesView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class Zoom { FitToWidth, WholePage };

  explicit TReportPagesView(QWidget* parent = nullptr);

  // The document stays the caller's; the view forgets it when it is destroyed.
  void SetDocument(QPdfDocument* document);
  void SetZoom(Zoom zoom);
  Zoom CurrentZoom() const { return zoom_; }

  // The page (0-based) at the top of the view, or the last whose top is in sight when the view
  // is scrolled to the end.
  int CurrentPage() const;
  // Scrolls so that page (0-based, clamped) begins at the top of the view.
  void GoToPage(int page);
  // How many page pictures are held now (the bounded cache).
  int CachedPages() const { return int(cache_.size()); }

 signals:
  void CurrentPageChanged(int page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Relayout();
  // Takes every page at the first page's size and starts reading the pages' own sizes.
  void ResetPointSizes();
  void ReadPointSizes(int generation);
  void UpdateCurrent();
  QImage PageImage(int page, const QSize& size);
  // The rectangle of page in content coordinates.
  QRect PageRect(int page) const;

  QPointer<QPdfDocument> document_;
  Zoom zoom_ = Zoom::FitToWidth;
  std::vector<QSizeF> points_;  // each page's size in points, as far as read (see ResetPointSizes)
  int pointsRead_ = 0;
  bool pointsDiffer_ = false;   // a page read has a size of its own
  int generation_ = 0;          // of the document: a reading queued for an earlier one stops
  std::vector<int> tops_;     // each page's top in content coordinates
  std::vector<QSize> sizes_;  // each page's size as shown, in device-independent pixels
  int contentHeight_ = 0;
  int contentWidth_ = 0;
  int current_ = -1;
  QHash<int, QImage> cache_;
};

}  // namespace kelpo
