/*
 * Shows a PDF in a multi-page QPdfView, either from a temporary copy of its bytes or from a given
 * path, with a bar holding previous and next buttons, a "page n of m" label and a zoom box. Each
 * load first closes the previous document, then jumps to page 0. UpdateBar runs again whenever the
 * page count or the current page changes, so the buttons are enabled only where a move is possible
 * and the whole bar is off when there is no document.
 */
#include "viewers/pdfviewframeu.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {
namespace {

// Zoom choices: 0 fits the width, 1 the whole page, the rest are factors.
const double kZoomFactors[] = {0, 0, 0.5, 0.75, 1.0, 1.5, 2.0};

}  // namespace

TPDFViewFrame::TPDFViewFrame(TViewerOwner* owner, QWidget* parent) : TViewerFrame(owner, parent) {
  setObjectName(QStringLiteral("PDFViewFrame"));
  Document = new QPdfDocument(this);
  Bar = new QWidget(this);
  Bar->setObjectName(QStringLiteral("Bar"));
  PrevPageBtn = new QToolButton(Bar);
  PrevPageBtn->setObjectName(QStringLiteral("PrevPageBtn"));
  PrevPageBtn->setText(QStringLiteral("◀"));
  PrevPageBtn->setToolTip(QStringLiteral("Предыдущая страница"));
  NextPageBtn = new QToolButton(Bar);
  NextPageBtn->setObjectName(QStringLiteral("NextPageBtn"));
  NextPageBtn->setText(QStringLiteral("▶"));
  NextPageBtn->setToolTip(QStringLiteral("Следующая страница"));
  PageLabel = new QLabel(Bar);
  PageLabel->setObjectName(QStringLiteral("PageLabel"));
  ZoomBox = new QComboBox(Bar);
  ZoomBox->setObjectName(QStringLiteral("ZoomBox"));
  // The order of the items is the index that ZoomChosen receives: 0 fits the width, 1 fits the
  // whole page, and 2 to 6 pick the factors 0.5 to 2.0.
  ZoomBox->addItems({QStringLiteral("По ширине"), QStringLiteral("Страница целиком"), QStringLiteral("50%"),
                     QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
  auto* bar = new QHBoxLayout(Bar);
  bar->setContentsMargins(2, 2, 2, 2);
  bar->addWidget(PrevPageBtn);
  bar->addWidget(PageLabel);
  bar->addWidget(NextPageBtn);
  bar->addSpacing(12);
  bar->addWidget(ZoomBox);
  bar->addStretch(1);

  PDF = new QPdfView(this);
  PDF->setObjectName(QStringLiteral("PDF"));
  PDF->setDocument(Document);
  PDF->setPageMode(QPdfView::PageMode::MultiPage);
  // Fitting the width matches ZoomBox's first item, which is its current item from the start, so
  // no signal is needed to agree with it.
  PDF->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Bar);
  layout->addWidget(PDF, 1);

  // Out-of-range targets, such as page -1 from the first page, are clamped by GoToPage.
  connect(PrevPageBtn, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() - 1); });
  connect(NextPageBtn, &QToolButton::clicked, this, [this] { GoToPage(CurrentPage() + 1); });
  connect(ZoomBox, &QComboBox::currentIndexChanged, this, &TPDFViewFrame::ZoomChosen);
  connect(PDF->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &TPDFViewFrame::UpdateBar);
  connect(Document, &QPdfDocument::pageCountChanged, this, &TPDFViewFrame::UpdateBar);
  // With no document loaded, the bar starts with an empty label and all its controls disabled.
  UpdateBar();
}

TPDFViewFrame::~TPDFViewFrame() {
  // Closes the document, then deletes every copy still recorded; copies_ would also do the
  // deleting on its own destruction.
  Unload();
  DeletePDF();
}

void TPDFViewFrame::Unload() {
  // A Null status means nothing is loaded, so there is nothing to close.
  if (Document->status() != QPdfDocument::Status::Null) Document->close();
}

void TPDFViewFrame::DeletePDF() { copies_.DeleteAll(); }

void TPDFViewFrame::Clear() {
  Unload();
  DeletePDF();
  FN.clear();
  UpdateBar();
}

void TPDFViewFrame::LoadImage(const QByteArray& Stream) {
  Unload();
  // The earlier copies are deleted before the new one is written, so at most the new copy and any
  // copy that could not be deleted remain.
  DeletePDF();
  FN = copies_.Write(Stream, QStringLiteral("pdf"));
  // When the write fails, FN is empty, no document is loaded and UpdateBar leaves the bar empty.
  if (!FN.isEmpty()) LoadFile(FN);
  UpdateBar();
}

bool TPDFViewFrame::LoadFile(const QString& Path) {
  Unload();
  const bool ok = Document->load(Path) == QPdfDocument::Error::None;
  // After a failed load the page count is 0 and this jump does nothing.
  GoToPage(0);
  UpdateBar();
  return ok;
}

int TPDFViewFrame::CurrentPage() const { return PDF->pageNavigator()->currentPage(); }

void TPDFViewFrame::GoToPage(int page) {
  const int count = Document->pageCount();
  if (count <= 0) return;
  // The jump keeps the current zoom; for example, with 5 pages a request for page 7 becomes index
  // 4, shown as page 5.
  PDF->pageNavigator()->jump(std::clamp(page, 0, count - 1), QPointF(), PDF->pageNavigator()->currentZoom());
}

void TPDFViewFrame::UpdateBar() {
  const int count = Document->pageCount();
  // The page number is 1-based for display: with CurrentPage 0 and 3 pages the label reads
  // "Страница 1 из 3", previous is disabled and next is enabled.
  const int page = count > 0 ? CurrentPage() + 1 : 0;
  PageLabel->setText(count > 0 ? QStringLiteral("Страница %1 из %2").arg(page).arg(count) : QString());
  PrevPageBtn->setEnabled(count > 0 && page > 1);
  NextPageBtn->setEnabled(count > 0 && page < count);
  ZoomBox->setEnabled(count > 0);
}

void TPDFViewFrame::ZoomChosen(int index) {
  if (index == 0) {
    PDF->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  } else if (index == 1) {
    PDF->setZoomMode(QPdfView::ZoomMode::FitInView);
  } else if (index < static_cast<int>(std::size(kZoomFactors))) {
    PDF->setZoomMode(QPdfView::ZoomMode::Custom);
    PDF->setZoomFactor(kZoomFactors[index]);
  }
}

}  // namespace kelpo
