#pragma once
// The viewer of PDF pages: every page in one scrolling view, fitted to the width, opening on
// page 1, with a small bar (page n of m, previous and next, zoom). The file is shown from a
// copy in the private temporary folder, deleted at the next load, Clear or the viewer's end.
#include "viewers/tempcopies.h"
#include "viewers/viewerframe.h"

class QComboBox;
class QLabel;
class QPdfDocument;
class QPdfView;
class QToolButton;

namespace kelpo {

class TPDFViewFrame : public TViewerFrame {
  Q_OBJECT
 public:
  TPDFViewFrame(TViewerOwner* owner, QWidget* parent);
  ~TPDFViewFrame() override;

  TViewerKind Kind() const override { return TViewerKind::Pdf; }
  void Clear() override;
  void LoadImage(const QByteArray& Stream);
  // Shows the PDF at Path without a copy (the office viewer shows its conversions so); false
  // when it does not load as a PDF.
  bool LoadFile(const QString& Path);
  void DeletePDF();

  // The page the view shows, from 0.
  int CurrentPage() const;
  void GoToPage(int page);

  QPdfDocument* Document = nullptr;
  QPdfView* PDF = nullptr;
  QWidget* Bar = nullptr;
  QToolButton* PrevPageBtn = nullptr;
  QToolButton* NextPageBtn = nullptr;
  QLabel* PageLabel = nullptr;
  QComboBox* ZoomBox = nullptr;
  QString FN;  // the last copy

 private:
  void Unload();
  void UpdateBar();
  void ZoomChosen(int index);

  TTempCopies copies_;
};

}  // namespace kelpo
