/*
 * Shows the stored pages of one parent record as a strip of thumbnails with navigation and a
 * status line. DataLink reports the parent's record moves to FollowRecord, which calls ShowFrame.
 * When the parent's key differs from ParentGuid, LoadImages reads that record's IMAGES rows into
 * ImagesAr and resets TThumbnailModel, whose ReadSmall fetches thumbnails through GetImage. Each
 * selection change passes through FillStatus2 and UpdateButtons; UpdateButtons fills ButStates in
 * CalcButtonStates and then applies it. FrameResize places the panels by hand, with the thumbnails
 * filling the middle in icon mode and forming a right-hand column beside the viewer in file mode.
 */
#include "images/kelpoimagesframe.h"
#include "platform/scan/saneservice.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <utility>

#include "common/filetypes.h"
#include "common/formatting.h"
#include "common/vars.h"
#include "controls/appwait.h"
#include "controls/patternlabel.h"
#include "controls/waitguard.h"
#include "controls/workerwait.h"
#include "data/kelpodmod.h"
#include "images/thumbnailmodel.h"
#include "images/thumbnailview.h"
#include "viewers/viewerframe.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"

namespace kelpo {

namespace {

const QString kNoData = QStringLiteral("Нет данных");

// Restores the cursor however the load ends.
struct CursorGuard {
  CursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorGuard() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// IQuery, CountQuery_ and ImageQuery_ read in the read transaction; WIQuery runs in the write
// transaction and is set to commit automatically.
TKelpoImagesFrame::TKelpoImagesFrame(QWidget* owner)
    : TBaseFrame(owner),
      IQuery(KelpoDM->ibase, &KelpoDM->ReadTrans),
      WIQuery(KelpoDM->ibase, &KelpoDM->WriteTrans),
      CountQuery_(KelpoDM->ibase, &KelpoDM->ReadTrans),
      ImageQuery_(KelpoDM->ibase, &KelpoDM->ReadTrans) {
  WIQuery.SetAutoCommit(true);
  SelectSQL = QStringLiteral(
      "select FILESIZE, ID_TYPE, TRIM(UUID_TO_CHAR(GUID)) as GUID, NOM, HEIGHT, WIDTH, "
      "TRIM(UUID_TO_CHAR(GUID_REC)) as GUID_REC, ANNO from IMAGES where "
      "GUID_REC=CHAR_TO_UUID(:GUID_REC) order by NOM");
  // The count and summed size of a record's pages, used for the progress total and the status
  // line.
  CountSQL = QStringLiteral("select count(*),sum(FILESIZE) from IMAGES where GUID_REC=CHAR_TO_UUID(:GUID_REC)");
  model_ = std::make_unique<TThumbnailModel>(ImagesAr);
  // The model pulls a thumbnail through GetImage; a missing page or a failed read gives an empty
  // array.
  model_->ReadSmall = [this](const TSmallImage& im) {
    QByteArray small;
    return GetImage(im, nullptr, &small) ? small : QByteArray();
  };
  model_->Caption = [this](const TSmallImage& im) { return LoadSmallImage(im); };
  // The widgets must exist before SLabel and SetNoData below use them.
  CreateWidgets();
  SetupAnnotations();
  SLabel->SetParam(QStringLiteral("recn"), QString());
  SLabel->SetParam(QStringLiteral("sum"), QString());
  SetNoData();
  // The link gets its data source only in ShowFrame, so record moves are not followed before the
  // strip is shown.
  DataLink.OnDataChange = [this] { FollowRecord(); };
  FrameResize();
  UpdateButtons();
}

TKelpoImagesFrame::~TKelpoImagesFrame() {
  FreePatternMultiForm();
  FreeFrame();
  DataLink.SetSource(nullptr);
  // The view is a child widget, deleted by the base class after the members (model_ among them)
  // are destroyed, so it is detached from the model first.
  ImageMView->setModel(nullptr);
}

// Appends to TopPanel's layout, so TopPanel and its layout must exist before the first call; the
// buttons never take focus.
QPushButton* TKelpoImagesFrame::AddButton(const char* name, const QString& text, const QString& hint) {
  auto* b = new QPushButton(text, TopPanel);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(hint);
  b->setFixedSize(30, 25);
  b->setFocusPolicy(Qt::NoFocus);
  TopPanel->layout()->addWidget(b);
  return b;
}

void TKelpoImagesFrame::CreateWidgets() {
  setFont(FrameFont());
  InfoPanel = new QWidget(this);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  CityLabel = new QLabel(InfoPanel);
  CodeLabel = new QLabel(kNoData, InfoPanel);
  NameLabel = new QLabel(kNoData, InfoPanel);
  auto* infoLayout = new QVBoxLayout(InfoPanel);
  for (QLabel* l : {CityLabel, CodeLabel, NameLabel}) infoLayout->addWidget(l);
  // Hidden here; FrameResize shows it and gives it height when ShowInfoPanel is set.
  InfoPanel->hide();

  TopPanel = new QWidget(this);
  TopPanel->setObjectName(QStringLiteral("TopPanel"));
  auto* top = new QHBoxLayout(TopPanel);
  top->setContentsMargins(2, 2, 2, 2);
  top->setSpacing(1);
  FirstBtn = AddButton("FirstBtn", QStringLiteral("|◀"), QStringLiteral("В начало списка"));
  PrevBtn = AddButton("PrevBtn", QStringLiteral("◀"), QStringLiteral("Назад"));
  NextBtn = AddButton("NextBtn", QStringLiteral("▶"), QStringLiteral("Вперёд"));
  LastBtn = AddButton("LastBtn", QStringLiteral("▶|"), QStringLiteral("В конец списка"));
  AppBtn = AddButton("AppBtn", QStringLiteral("+"), QStringLiteral("Добавить"));
  MultiAddBtn = AddButton("MultiAddBtn", QStringLiteral("++"), QStringLiteral("Добавить по шаблону"));
  SBtn = AddButton("SBtn", QStringLiteral("S"), QStringLiteral("Сохранить"));
  SaveAllBtn = AddButton("SaveAllBtn", QStringLiteral("SS"), QStringLiteral("Сохранить все файлы"));
  ScanBtn = AddButton("ScanBtn", QStringLiteral("Ск"), QStringLiteral("Сканировать"));
  DBtn = AddButton("DBtn", QStringLiteral("−"), QStringLiteral("Удалить"));
  ClearBtn = AddButton("ClearBtn", QStringLiteral("×"), QStringLiteral("Очистить"));
  RefreshBtn = AddButton("RefreshBtn", QStringLiteral("↻"), QStringLiteral("Обновить"));
  // The window bar's own sign for "maximise": the usual fonts (DejaVu, Liberation) have no ⛶.
  FullBtn = AddButton("FullBtn", QStringLiteral("□"), QStringLiteral("Раскрыть на весь экран"));
  // The stretch pushes CloseBtn, created hidden, to the right edge.
  top->addStretch(1);
  CloseBtn = AddButton("CloseBtn", QStringLiteral("X"), QStringLiteral("Закрыть окно"));
  CloseBtn->hide();
  connect(FirstBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::FirstBtnClick);
  connect(PrevBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::PrevBtnClick);
  connect(NextBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::NextBtnClick);
  connect(LastBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::LastBtnClick);
  connect(RefreshBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::RefreshBtnClick);
  connect(AppBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::AppBtnClick);
  connect(MultiAddBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::MultiAddBtnClick);
  connect(ScanBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::ScanBtnClick);
  // The scanner list is read in the background; ScanBtn follows when it arrives.
  connect(&TSaneService::Instance(), &TSaneService::DevicesChanged, this, &TKelpoImagesFrame::UpdateButtons);
  connect(DBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::DBtnClick);
  connect(ClearBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::ClearBtnClick);
  connect(SBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::SBtnClick);
  connect(SaveAllBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::SaveAllBtnClick);
  connect(FullBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::FullBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TKelpoImagesFrame::CloseBtnClick);

  AnPanel = new QWidget(this);
  AnPanel->setObjectName(QStringLiteral("AnPanel"));
  auto* an = new QHBoxLayout(AnPanel);
  an->setContentsMargins(4, 4, 4, 4);
  an->addWidget(new QLabel(QStringLiteral("Аннотация:"), AnPanel));
  AnEdit = new QLineEdit(AnPanel);
  AnEdit->setObjectName(QStringLiteral("AnEdit"));
  AnEdit->setReadOnly(true);
  an->addWidget(AnEdit, 1);
  AnEditButton = new QToolButton(AnPanel);
  AnEditButton->setObjectName(QStringLiteral("AnEditButton"));
  AnEditButton->setText(QStringLiteral("…"));
  AnEditButton->setToolTip(QStringLiteral("Редактировать аннотацию"));
  an->addWidget(AnEditButton);
  AnPanel->hide();

  Panel = new QWidget(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->resize(27, Panel->height());
  auto* column = new QVBoxLayout(Panel);
  column->setContentsMargins(0, 0, 0, 0);
  Button1 = new QToolButton(Panel);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setText(QStringLiteral("З\nн\nа\nч\nк\nи"));
  Button1->setToolTip(QStringLiteral("Значки"));
  Button2 = new QToolButton(Panel);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setText(QStringLiteral("Ф\nа\nй\nл"));
  Button2->setToolTip(QStringLiteral("Файл"));
  // A QButtonGroup is exclusive by default, so only one of the two mode buttons is checked at a
  // time; Button1 starts checked.
  auto* modes = new QButtonGroup(Panel);
  for (QToolButton* b : {Button1, Button2}) {
    b->setCheckable(true);
    b->setFixedWidth(27);
    modes->addButton(b);
    column->addWidget(b);
  }
  column->addStretch(1);
  Button1->setChecked(true);

  ImageMView = new TThumbnailView(this, this);
  ImageMView->setObjectName(QStringLiteral("ImageMView"));
  ImageMView->setViewMode(QListView::IconMode);
  ImageMView->setFlow(QListView::LeftToRight);
  ImageMView->setWrapping(true);
  ImageMView->setResizeMode(QListView::Adjust);
  ImageMView->setMovement(QListView::Static);
  ImageMView->setUniformItemSizes(true);
  ImageMView->setIconSize(QSize(TThumbnailModel::kThumbSize, TThumbnailModel::kThumbSize));
  ImageMView->setGridSize(QSize(101 + 10, 118 + 10));
  ImageMView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageMView->setSelectionMode(QAbstractItemView::SingleSelection);
  // The red frame marks the selection; the caption stays black on white.
  ImageMView->setStyleSheet(QStringLiteral(
      "QListView::item:selected { border: 2px solid red; color: black; background: transparent; }"));
  ImageMView->setModel(model_.get());
  ImageMView->viewport()->setAcceptDrops(false);  // from ShowFrame to ExitFrame
  connect(ImageMView, &QListView::clicked, this, [this](const QModelIndex& i) { ImageMViewImageSelect(i.row()); });
  // Keys move the selection too: the status line must always describe the framed page.
  connect(ImageMView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) { ImageMViewImageSelect(i.isValid() ? i.row() : -1); });

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // Each entry takes its icon from the shared image list by position.
  auto addItem = [this](const char* name, const QString& text, int image) {
    QAction* a = PopupMenu1->addAction(KelpoDM->ImageList.Icon(image), text);
    a->setObjectName(QLatin1String(name));
    return a;
  };
  N1 = addItem("N1", QStringLiteral("Сохранить"), 33);
  N2 = addItem("N2", QStringLiteral("Удалить"), 34);
  N3 = addItem("N3", QStringLiteral("Копировать в буфер"), 35);
  N4 = addItem("N4", QStringLiteral("Вставить из буфера"), 36);
  connect(N1, &QAction::triggered, this, &TKelpoImagesFrame::N1Click);
  connect(N2, &QAction::triggered, this, &TKelpoImagesFrame::N2Click);
  connect(N3, &QAction::triggered, this, &TKelpoImagesFrame::N3Click);
  connect(N4, &QAction::triggered, this, &TKelpoImagesFrame::N4Click);

  StatusPanel = new QWidget(this);
  StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
  auto* status = new QHBoxLayout(StatusPanel);
  status->setContentsMargins(2, 1, 2, 1);
  SLabel = new TPatternLabel(StatusPanel);
  SLabel->setObjectName(QStringLiteral("SLabel"));
  SLabel->SetTMargin(1);
  SLabel->SetAutoWidth(true);
  // The [:name] fields are set by name through SetParam: count and sum by FillStatus, and recn,
  // format, size and info by FillStatus2.
  SLabel->SetPattern(QStringLiteral(
      "Всего: [b][:count][/b] [s] № записи: [b][:recn][/b] [s] Суммарный размер: [b][:sum][/b] [s] "
      "Формат: [b][red][:format][black][/b] [s] Размер: [b][:size][/b] [s] [:info] [s] "));
  status->addWidget(SLabel);
  ProgressBar = new QProgressBar(StatusPanel);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  status->addWidget(ProgressBar, 1);
  LockPic = new QLabel(QStringLiteral("🔒"), StatusPanel);
  LockPic->setObjectName(QStringLiteral("LockPic"));
  LockPic->setFixedSize(16, 16);
  LockPic->hide();
  status->addWidget(LockPic);

  CapPanel = new QLabel(QStringLiteral("--- ---"), this);
  CapPanel->hide();

  NoViewLabel = new QLabel(QStringLiteral("Просмотр файлов этого типа недоступен"), this);
  NoViewLabel->setObjectName(QStringLiteral("NoViewLabel"));
  NoViewLabel->setAlignment(Qt::AlignCenter);
  NoViewLabel->setWordWrap(true);
  NoViewLabel->hide();
  connect(Button1, &QToolButton::clicked, this, &TKelpoImagesFrame::Button1Click);
  connect(Button2, &QToolButton::clicked, this, &TKelpoImagesFrame::Button2Click);
  connect(ImageMView, &QListView::doubleClicked, this, &TKelpoImagesFrame::ImageMViewDblClick);
}

void TKelpoImagesFrame::SetDataSet(db::Dataset* dataSet, db::DataSource* dataSource) {
  ParentDataSet = dataSet;
  ParentDataSource = dataSource;
}

bool TKelpoImagesFrame::ParentEmpty() const {
  // A record being inserted is a record: the first file of a new job takes pages before it
  // is saved, as every later one does (adding a page posts it first).
  return ParentDataSet && (!ParentDataSet->Active() ||
                           (ParentDataSet->IsEmpty() && ParentDataSet->State() != db::DataSetState::Insert));
}

// Without a parent dataset, the key set from outside is returned unchanged; an empty parent gives
// an empty key; otherwise the GUID field is returned, trimmed.
QString TKelpoImagesFrame::ParentCurrentGuid() const {
  if (!ParentDataSet) return CurParentGuid;
  if (ParentEmpty()) return {};
  return ParentDataSet->FieldByName(QStringLiteral("GUID")).AsString().trimmed();
}

void TKelpoImagesFrame::FollowRecord() {
  // Ignored while the strip is not shown or not visible.
  if (!ShowFr || !isVisible()) return;
  if (!WorkerWaitRunning()) {
    ShowFrame();
    return;
  }
  // A save in progress (the editor's encoding, a thumbnail being made) keeps the window going
  // while it waits; the page it stores and the viewer it came from stay as they are until it
  // is over, and the strip then follows the record.
  if (std::exchange(followPending_, true)) return;
  QTimer::singleShot(50, this, [this] {
    followPending_ = false;
    FollowRecord();
  });
}

void TKelpoImagesFrame::ShowFrame() {
  ShowFr = true;
  // The key is taken afresh every time: a record whose key is empty must not keep the pages
  // of the record shown before it.
  if (ParentDataSet) CurParentGuid = ParentCurrentGuid();
  FrameResize();
  // The link is attached once; setting the same source again is skipped.
  if (DataLink.GetDataSource() != ParentDataSource) DataLink.SetSource(ParentDataSource);
  // With no record or no key, the viewer is asked to save, the viewer and strip are emptied and
  // ParentGuid is cleared, so the next record with a key always loads.
  if (ParentEmpty() || CurParentGuid.isEmpty()) {
    AskViewerToSave();
    ClearViewer();
    ClearStrip();
    ParentGuid.clear();
    FillStatus();
    UpdateButtons();
    return;
  }
  QApplication::processEvents();
  if (!ShowFr) return;  // left while the pending events ran
  // Pages are read again only when the key has changed; returning to the same record keeps the
  // strip and its selection.
  if (ParentGuid != ParentCurrentGuid()) LoadImages();
  UpdateButtons();
  FillStatus2(Selected());
  ImageMView->viewport()->setAcceptDrops(true);
}

void TKelpoImagesFrame::ExitFrame() {
  // The viewer is asked to save before the link is dropped and drops are refused.
  AskViewerToSave();
  ShowFr = false;
  DataLink.SetSource(nullptr);
  ImageMView->viewport()->setAcceptDrops(false);
}

void TKelpoImagesFrame::ClearStrip() {
  // Emptied before the model is reset, so the view sees no rows.
  ImagesAr.clear();
  model_->Reset();
}

void TKelpoImagesFrame::LoadImages() {
  if (!ShowFr) return;
  AskViewerToSave();
  ClearViewer();
  ClearStrip();
  // The viewer and strip are cleared even when there is no key to load.
  if (ParentEmpty() || CurParentGuid.isEmpty()) return;
  ParentGuid = ParentCurrentGuid();
  // The count only sets the progress total; an empty result counts as 0.
  CountQuery_.Close();
  CountQuery_.SetSQL(CountSQL);
  CountQuery_.ParamByName(QStringLiteral("GUID_REC")).SetString(ParentGuid);
  CountQuery_.ExecQuery();
  const int total = CountQuery_.Eof() ? 0 : CountQuery_.Fields(0).AsIntegerOr(0);
  CountQuery_.Close();
  {
    // The wait splash, the cursor and the view's suspended updates last only for the read; the
    // guards undo the first two even when it throws.
    WaitGuard wait(AppWaitSplash());
    CursorGuard cursor;
    ImageMView->setUpdatesEnabled(false);
    ProgressBar->setValue(0);
    std::vector<TSmallImage> pages;
    try {
      IQuery.SetSQL(SelectSQL);
      IQuery.ParamByName(QStringLiteral("GUID_REC")).SetString(ParentGuid);
      IQuery.ExecQuery();
      auto field = [this](const char* name) -> db::Field& { return IQuery.FieldByName(QLatin1String(name)); };
      db::Field &guid = field("GUID"), &fileSize = field("FILESIZE"), &type = field("ID_TYPE"),
                &guidRec = field("GUID_REC"), &nom = field("NOM"), &height = field("HEIGHT"), &width = field("WIDTH"),
                &anno = field("ANNO");
      // Rows arrive in NOM order, so k is the page's position both in the strip and in ImagesAr.
      for (int k = 0; !IQuery.Eof(); ++k, IQuery.Next()) {
        TSmallImage im;
        im.Index = im.ArIndex = k;
        im.Guid = guid.AsString();
        im.FSize = fileSize.AsIntegerOr(0);
        im.FType = type.AsIntegerOr(0);
        im.FSizeString = FileSizeText(im.FSize);
        im.FTypeString = FileTypeExt(im.FType);
        im.Guid_Rec = guidRec.AsString();
        im.Nom = nom.AsIntegerOr(0);
        im.Height = height.AsIntegerOr(0);
        im.Width = width.AsIntegerOr(0);
        im.Annotation = anno.AsString();
        im.Status = QStringLiteral("empty");
        pages.push_back(im);
        const int p = ProgressPercent(k + 1, total);
        // The bar is repainted only at multiples of 10 percent, not for every row.
        if (p % 10 == 0) {
          ProgressBar->setValue(p);
          ProgressBar->repaint();
        }
      }
      IQuery.Close();
    } catch (...) {
      IQuery.Close();
      ImageMView->setUpdatesEnabled(true);
      throw;
    }
    // ImagesAr is replaced only after every row has been read, so the model never sees a partial
    // list.
    ImagesAr = std::move(pages);
    model_->Reset();
    ImageMView->setUpdatesEnabled(true);
  }
  SLabel->SetParam(QStringLiteral("recn"), QString());
  AnEdit->setText(kNoData);
  AnEditButton->setEnabled(false);
  FillStatus();
  // The first page is selected, or none when the record has no pages.
  Select(ImagesAr.empty() ? -1 : 0);
  FillStatus2(Selected());
  FollowSelection();  // file mode shows the first page
}

QString TKelpoImagesFrame::LoadSmallImage(const TSmallImage& Im) const {
  // The caption is type and dimensions, e.g. type plus "800x600", when both sides are positive;
  // otherwise it is type and file size.
  if (Im.Width > 0 && Im.Height > 0)
    return Im.FTypeString + QLatin1Char(' ') + QString::number(Im.Width) + QLatin1Char('x') +
           QString::number(Im.Height);
  return Im.FTypeString + QLatin1Char(' ') + Im.FSizeString;
}

void TKelpoImagesFrame::SetNoData() {
  AnEdit->setText(kNoData);
  CodeLabel->setText(kNoData);
  NameLabel->setText(kNoData);
  AnEditButton->setEnabled(false);
}

void TKelpoImagesFrame::FillStatus() {
  // Counts only when there is a record and a key; the statement binds ParentGuid, the key of the
  // loaded pages.
  if ((!ParentDataSet || !ParentEmpty()) && !CurParentGuid.isEmpty() && !SelectSQL.isEmpty()) {
    // count and sum are hidden while the statement runs and shown again afterwards, also when it
    // throws.
    SLabel->HideParams(QStringLiteral("count;sum"));
    CountQuery_.Close();
    CountQuery_.SetSQL(CountSQL);
    CountQuery_.ParamByName(QStringLiteral("GUID_REC")).SetString(ParentGuid);
    try {
      CountQuery_.ExecQuery();
    } catch (...) {
      SLabel->HideParams(QString());
      throw;
    }
    SLabel->HideParams(QString());
    SLabel->SetParam(QStringLiteral("count"), CountQuery_.Fields(0).AsString());
    // The sum of all pages may pass 2 GB: kept 64-bit.
    const db::Field& sum = CountQuery_.Fields(1);
    // A null sum leaves the field empty.
    SLabel->SetParam(QStringLiteral("sum"), sum.IsNull() ? QString() : FileSizeText(sum.AsInt64()));
    CountQuery_.Close();
    return;
  }
  // No record: count is 0, every other field is empty, and the labels show the no-data text.
  SLabel->SetParam(QStringLiteral("count"), QStringLiteral("0"));
  for (const char* name : {"recn", "format", "size", "info", "sum"}) SLabel->SetParam(QLatin1String(name), QString());
  SetNoData();
}

void TKelpoImagesFrame::FillStatus2(int idx) {
  // No selection gives an empty page: empty format and size, and info set to the no-data text.
  // ImageByIndex matches the Index field, not the position.
  const TSmallImage im = idx == -1 ? TSmallImage() : ImageByIndex(idx);
  SLabel->SetParam(QStringLiteral("recn"), idx == -1 ? QString() : QString::number(idx + 1));
  SLabel->SetParam(QStringLiteral("format"), im.FTypeString);
  SLabel->SetParam(QStringLiteral("size"), im.FSizeString);
  SLabel->SetParam(QStringLiteral("info"), idx != -1 && im.Width >= 1 && im.Height >= 1
                                               ? QString::number(im.Width) + QLatin1Char('x') + QString::number(im.Height)
                                               : kNoData);
  AnEdit->setText(im.Annotation.isEmpty() ? kNoData : im.Annotation);
  // Without a selected page there is no annotation to edit.
  AnEditButton->setEnabled(idx != -1);
  LoadCaption();
}

// Selects only the columns asked for. Returns false when neither is asked, the page is gone or the
// read throws; a thrown error is swallowed here.
bool TKelpoImagesFrame::GetImage(const TSmallImage& Im, QByteArray* Stream, QByteArray* SmallStream) {
  QStringList columns;
  if (Stream) columns << QStringLiteral("original_image");
  if (SmallStream) columns << QStringLiteral("small_image");
  if (columns.isEmpty()) return false;
  db::Query& q = ImageQuery_;
  try {
    q.Close();
    q.SetSQL(QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
             QStringLiteral(" from images where GUID=CHAR_TO_UUID(:GUID)"));
    q.ParamByName(QStringLiteral("GUID")).SetString(Im.Guid);
    q.ExecQuery();
    if (q.Eof()) {  // the page is gone
      q.Close();
      return false;
    }
    if (Stream) *Stream = q.FieldByName(QStringLiteral("ORIGINAL_IMAGE")).AsBytes();
    if (SmallStream) *SmallStream = q.FieldByName(QStringLiteral("SMALL_IMAGE")).AsBytes();
    q.Close();
    return true;
  } catch (...) {
    q.Close();
    return false;
  }
}

TSmallImage TKelpoImagesFrame::ImageByIndex(int idx) const {
  // Linear search on Index; an unknown index gives a default page.
  for (const TSmallImage& im : ImagesAr)
    if (im.Index == idx) return im;
  return {};
}

int TKelpoImagesFrame::Selected() const {
  const QModelIndex i = ImageMView->currentIndex();
  // -1 when no row is current.
  return i.isValid() ? i.row() : -1;
}

void TKelpoImagesFrame::Select(int idx) {
  // Out of range clears the current index; the currentChanged handler then gets -1 and ignores it.
  if (idx < 0 || idx >= static_cast<int>(ImagesAr.size())) {
    ImageMView->setCurrentIndex(QModelIndex());
    return;
  }
  const QModelIndex i = model_->index(idx);
  ImageMView->setCurrentIndex(i);
  ImageMView->scrollTo(i);
}

void TKelpoImagesFrame::CalcButtonStates() {
  TImButtonsState& b = ButStates;
  // Without a record, every state but FullBtn is cleared; LockPic and InfoBtn keep their values.
  if (ParentEmpty() || CurParentGuid.isEmpty()) {
    b.AppBtn = b.SBtn = b.SaveAllBtn = b.ScanBtn = b.DBtn = b.RefreshBtn = false;
    b.FirstBtn = b.PrevBtn = b.NextBtn = b.LastBtn = b.ClearBtn = b.MultiAddBtn = false;
    AnEditButton->setEnabled(false);
    return;
  }
  b.RefreshBtn = true;
  const int s = Selected();
  const int n = static_cast<int>(ImagesAr.size());
  // With n=3, selection 0 disables First and Prev, selection 2 disables Next and Last, and
  // selection 1 enables all four. No selection, or at most one page, disables all four.
  b.FirstBtn = b.PrevBtn = s != 0;
  b.NextBtn = b.LastBtn = s != n - 1;
  if (s == -1 || n <= 1) b.FirstBtn = b.PrevBtn = b.NextBtn = b.LastBtn = false;
  b.SBtn = b.DBtn = b.ClearBtn = b.SaveAllBtn = n > 0;
  AnEditButton->setEnabled(n > 0);
  b.AppBtn = true;
  // Scanning needs at least one device from the scanner service; DevicesChanged calls
  // UpdateButtons when the list changes.
  b.ScanBtn = TSaneService::Instance().DeviceCount() > 0;
  b.LockPic = false;
  // MultiAddBtn follows the MultiAdd flag alone.
  b.MultiAddBtn = MultiAdd;
}

void TKelpoImagesFrame::UpdateButtons() {
  CalcButtonStates();
  const TImButtonsState& b = ButStates;
  FirstBtn->setEnabled(b.FirstBtn);
  PrevBtn->setEnabled(b.PrevBtn);
  NextBtn->setEnabled(b.NextBtn);
  LastBtn->setEnabled(b.LastBtn);
  AppBtn->setEnabled(b.AppBtn);
  MultiAddBtn->setEnabled(b.MultiAddBtn);
  SBtn->setEnabled(b.SBtn);
  SaveAllBtn->setEnabled(b.SaveAllBtn);
  ScanBtn->setEnabled(b.ScanBtn);
  DBtn->setEnabled(b.DBtn);
  ClearBtn->setEnabled(b.ClearBtn);
  RefreshBtn->setEnabled(b.RefreshBtn);
  FullBtn->setEnabled(b.FullBtn);
  LockPic->setVisible(b.LockPic);
}

// After a button move, the status line and button states follow the new selection.
void TKelpoImagesFrame::AfterMove() {
  FillStatus2(Selected());
  UpdateButtons();
}

void TKelpoImagesFrame::FirstBtnClick() {
  Select(0);
  AfterMove();
}

void TKelpoImagesFrame::PrevBtnClick() {
  // With no selection, -1 - 1 is clamped to the first page.
  Select(std::max(Selected() - 1, 0));
  AfterMove();
}

void TKelpoImagesFrame::NextBtnClick() {
  // With no pages the target is -1, which clears the selection.
  Select(std::min(Selected() + 1, static_cast<int>(ImagesAr.size()) - 1));
  AfterMove();
}

void TKelpoImagesFrame::LastBtnClick() {
  Select(static_cast<int>(ImagesAr.size()) - 1);
  AfterMove();
}

void TKelpoImagesFrame::RefreshBtnClick() {
  // Refresh reads the pages again even when the key is unchanged.
  LoadImages();
  UpdateButtons();
}

void TKelpoImagesFrame::ImageMViewImageSelect(int idx) {
  // A cleared selection leaves the status line and buttons as they were.
  if (idx == -1) return;
  UpdateButtons();
  FillStatus2(idx);
  FollowSelection();
}

void TKelpoImagesFrame::FrameResize() {
  // Nothing to place until CreateWidgets has made the panels.
  if (!TopPanel) return;
  const int w = width();
  const int h = height();
  int y = 0;
  const int infoH = ShowInfoPanel ? HeightInfoPanel : 0;
  InfoPanel->setGeometry(0, 0, w, infoH);
  InfoPanel->setVisible(ShowInfoPanel);
  y += infoH;
  const int topH = TopPanel->sizeHint().height();
  TopPanel->setGeometry(0, y, w, topH);
  y += topH;
  // The annotation panel takes 33 pixels when shown and none otherwise.
  AnPanel->setGeometry(0, y, ShowAnPanel ? w : 0, ShowAnPanel ? 33 : 0);
  AnPanel->setVisible(ShowAnPanel);
  if (ShowAnPanel) y += 33;
  const int statusH = StatusPanel->sizeHint().height();
  StatusPanel->setGeometry(0, h - statusH, w, statusH);
  // The middle band never gets a negative height: with h 100, status height 20 and y 90, bottom is
  // 90 and the band is empty.
  const int bottom = std::max(y, h - statusH);
  Panel->setGeometry(0, y, 27, bottom - y);
  // Icon mode: the thumbnails fill everything to the right of the 27-pixel mode column.
  if (!FileMode()) {
    ImageMView->setGeometry(27, y, std::max(0, w - 27), bottom - y);
    return;
  }
  // File mode: the thumbnails a column at the right edge, the viewer between it and the buttons.
  const int stripW = std::min(kFileModeStripWidth, std::max(0, w - 27));
  ImageMView->setGeometry(w - stripW, y, stripW, bottom - y);
  const QRect viewer(27, y, std::max(0, w - 27 - stripW), bottom - y);
  NoViewLabel->setGeometry(viewer);
  // NoViewLabel and the current viewer, when there is one, share the same rect.
  if (CurrentFrame) CurrentFrame->setGeometry(viewer);
}

}  // namespace kelpo
