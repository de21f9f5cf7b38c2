#pragma once
// The strip's thumbnail view (ImageMView): a list view in icon mode that hands its mouse,
// key, drag and context-menu events to the page strip's handlers and draws the strip's
// insertion mark (a red line 3 pixels wide at the left edge of a thumbnail) while a page is
// dragged within it. User-interface thread only.
#include <QListView>
#include <QPoint>

namespace kelpo {

class TKelpoImagesFrame;

class TThumbnailView : public QListView {
  Q_OBJECT
 public:
  TThumbnailView(TKelpoImagesFrame* strip, QWidget* parent);

  // The thumbnail before which a dragged page would go; -1 for none.
  void SetInsertMark(int row);
  int InsertMark() const { return insertMark_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TKelpoImagesFrame* strip_;
  int insertMark_ = -1;
};

}  // namespace kelpo
