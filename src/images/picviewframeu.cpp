/*
 * A picture viewer frame that loads a page's bytes, decodes them on worker threads behind a wait,
 * and edits the picture in undoable steps. A picture larger than the screen is shown reduced at
 * first. Sharper detail for the region in sight is decoded on demand, and the picture is decoded
 * at full size only when an edit needs it (EnsureFullPicture). Each edit goes through RunStep or
 * ApplyStep, which push the old picture and the step onto undo_ and mark the page changed; that
 * turns on Сохранить and Отменить and stops frame stepping. viewGeneration_ rises with every
 * picture shown, so detail decoded for an older one is dropped, and large buffers and mapped files
 * are released on the thread pool.
 */
#include "images/picviewframeu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "common/fileprocs.h"
#include "controls/radiogroup.h"
#include "controls/workerwait.h"
#include "images/framebar.h"
#include "images/pictureowner.h"
#include "images/picturetrouble.h"
#include "images/picviewtabs.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/imageencoders.h"
#include "platform/imaging/imageops.h"
#include "platform/imaging/picturekind.h"
#include "platform/imaging/imageview.h"
#include "platform/imaging/thumbnails.h"
#include "platform/system/mappedfile.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

namespace {

// Width of the tool panel when it is shown; Button1Click switches it between this and 0.
constexpr int kPanelWidth = 250;

// Gives a page's bytes or a picture back on a worker: returning hundreds of megabytes to the
// system holds the thread that does it for a tenth of a second. The last holder frees it.
template <class T>
void FreeOnWorker(T value) {
  // A null value needs no task.
  if (value.isNull()) return;
  // The task owns the value, and assigning an empty T inside it lets the last reference go on the
  // worker thread.
  QThreadPool::globalInstance()->start([held = std::move(value)]() mutable { held = T(); });
}
constexpr int kAutoCropTolerance = 6;

// ZoomChoice follows ZoomGroup's items by index; RotateChoice is read as the index of RotateTab's
// radio group.
enum ZoomChoice { kZoomFit, kZoomWidth, kZoomHeight, kZoom100, kZoomOther };
enum RotateChoice { kTurn90, kTurn180, kTurn270, kTurnAuto, kTurnOther };

}  // namespace

TPicViewFrame::TPicViewFrame(TPictureOwner* owner, QWidget* parent)
    : TViewerFrame(owner, parent), picOwner_(owner), levelTimer_(new QTimer(this)), trimTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("PicViewFrame"));
  // levelTimer_ fires once, at the next pass of the event loop after it is started, and then
  // previews pendingLevel_.
  levelTimer_->setSingleShot(true);
  levelTimer_->setInterval(0);
  // trimTimer_ repeats every 25 ms while a file is held; its handler stops it once no decode or
  // wait is running.
  trimTimer_->setInterval(25);
  connect(trimTimer_, &QTimer::timeout, this, [this] {
    if (file_) file_->Trim();
    // Nothing reads the file any more: the pages read last are given back, and the timer rests.
    if (!detailBusy_ && !WorkerWaitRunning()) trimTimer_->stop();
  });
  BuildPanel();
  Connect();
}

void TPicViewFrame::BuildPanel() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  Button1 = new QToolButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setText(QStringLiteral("◂"));
  Button1->setToolTip(QStringLiteral("Панель инструментов"));
  Button1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  Button1->setFixedWidth(14);

  LeftPanel = new QWidget(this);
  LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
  // Button1Click sets the width to 0 to hide the panel and back to kPanelWidth to show it.
  LeftPanel->setFixedWidth(kPanelWidth);
  // The tools scroll when the strip is too low to show every tab's caption whole.
  auto* outer = new QVBoxLayout(LeftPanel);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(LeftPanel);
  scroll->setObjectName(QStringLiteral("ToolScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* tools = new QWidget(scroll);
  auto* panel = new QVBoxLayout(tools);
  panel->setContentsMargins(2, 2, 2, 2);
  ZoomPanel = new QLabel(tools);
  ZoomPanel->setObjectName(QStringLiteral("ZoomPanel"));
  ZoomPanel->setAlignment(Qt::AlignCenter);
  ZoomPanel->setFrameShape(QFrame::StyledPanel);
  // The items are in ZoomChoice order, starting on the fit choice.
  ZoomGroup = new TRadioGroup(QStringLiteral("Масштаб"),
                              {QStringLiteral("Автоматический"), QStringLiteral("По ширине"), QStringLiteral("По высоте"),
                               QStringLiteral("100%"), QStringLiteral("Другой")},
                              2, tools);
  ZoomGroup->setObjectName(QStringLiteral("ZoomGroup"));
  ZoomGroup->SetItemIndex(kZoomFit);
  cxPageControl1 = new QTabWidget(tools);
  cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
  cxPageControl1->setTabPosition(QTabWidget::West);
  // The captions of the west tabs are never shortened and no scroll buttons appear; the scroll
  // area around the tools takes up the height instead.
  cxPageControl1->tabBar()->setElideMode(Qt::ElideNone);
  cxPageControl1->setUsesScrollButtons(false);
  RotateTab = new TRotateTab(cxPageControl1);
  CropTab = new TCropTab(cxPageControl1);
  FlipTab = new TFlipTab(cxPageControl1);
  SizeTab = new TSizeTab(cxPageControl1);
  LevelsTab = new TLevelsTab(cxPageControl1);
  ConvertTab = new TConvertTab(cxPageControl1);
  EffectsTab = new TEffectsTab(cxPageControl1);
  cxPageControl1->addTab(RotateTab, QStringLiteral("Повернуть"));
  cxPageControl1->addTab(CropTab, QStringLiteral("Обрезать"));
  cxPageControl1->addTab(FlipTab, QStringLiteral("Отразить"));
  cxPageControl1->addTab(SizeTab, QStringLiteral("Размер"));
  cxPageControl1->addTab(LevelsTab, QStringLiteral("Уровни"));
  cxPageControl1->addTab(ConvertTab, QStringLiteral("Конвертор"));
  cxPageControl1->addTab(EffectsTab, QStringLiteral("Эффекты"));
  auto* bottom = new QHBoxLayout;
  cxButton4 = new QPushButton(QStringLiteral("Отменить"), tools);
  cxButton4->setObjectName(QStringLiteral("cxButton4"));
  cxButton3 = new QPushButton(QStringLiteral("Сохранить"), tools);
  cxButton3->setObjectName(QStringLiteral("cxButton3"));
  // Отменить and Сохранить start off; SetChanged turns them on with the first edit.
  cxButton4->setEnabled(false);
  cxButton3->setEnabled(false);
  bottom->addWidget(cxButton4);
  bottom->addWidget(cxButton3);
  panel->addWidget(ZoomPanel);
  panel->addWidget(ZoomGroup);
  panel->addWidget(cxPageControl1, 1);
  panel->addLayout(bottom);
  scroll->setWidget(tools);
  outer->addWidget(scroll);

  Image = new TImageView(this);
  Image->setObjectName(QStringLiteral("Image"));
  // Fit to start with, matching ZoomGroup's first choice.
  Image->SetZoomMode(TImageView::ZoomMode::Fit);
  FrameBar = new TFrameBar(this);
  auto* viewColumn = new QVBoxLayout;
  viewColumn->setContentsMargins(0, 0, 0, 0);
  viewColumn->setSpacing(0);
  viewColumn->addWidget(FrameBar);
  viewColumn->addWidget(Image, 1);
  row->addWidget(Button1);
  row->addWidget(LeftPanel);
  row->addLayout(viewColumn, 1);
}

void TPicViewFrame::Connect() {
  connect(ZoomGroup, &TRadioGroup::clicked, this, &TPicViewFrame::ZoomGroupClick);
  connect(Image, &TImageView::zoomIn, this, &TPicViewFrame::ImageZoomIn);
  connect(Image, &TImageView::zoomOut, this, &TPicViewFrame::ImageZoomOut);
  connect(Image, &TImageView::mouseWheel, this, &TPicViewFrame::ImageMouseWheel);
  // The view fits the picture again when it is resized after this frame (full screen and
  // back): the zoom shown follows it.
  connect(Image, &TImageView::zoomChanged, this, &TPicViewFrame::WriteZoom);
  connect(Image, &TImageView::selectionChanged, this, &TPicViewFrame::ImageSelectionChange);
  connect(Image, &TImageView::newObject, this, &TPicViewFrame::ImageNewObject);
  connect(Image, &TImageView::objectMoveResize, this, &TPicViewFrame::ImageObjectMoveResize);
  connect(Image, &TImageView::detailWanted, this, &TPicViewFrame::DetailWanted);
  connect(Button1, &QToolButton::clicked, this, &TPicViewFrame::Button1Click);
  connect(RotateTab->cxButton1, &QPushButton::clicked, this, &TPicViewFrame::cxButton1Click);
  connect(RotateTab->cxButton5, &QPushButton::clicked, this, &TPicViewFrame::cxButton5Click);
  connect(CropTab->cxButton2, &QPushButton::clicked, this, &TPicViewFrame::cxButton2Click);
  connect(CropTab->cxButton6, &QPushButton::clicked, this, &TPicViewFrame::cxButton6Click);
  connect(CropTab->cxButton9, &QPushButton::clicked, this, &TPicViewFrame::cxButton9Click);
  connect(CropTab->cxButton17, &QPushButton::clicked, this, &TPicViewFrame::cxButton17Click);
  connect(FlipTab->cxButton7, &QPushButton::clicked, this, &TPicViewFrame::cxButton7Click);
  connect(FlipTab->cxButton8, &QPushButton::clicked, this, &TPicViewFrame::cxButton8Click);
  connect(SizeTab->cxRadioGroup2, &TRadioGroup::clicked, this, &TPicViewFrame::cxRadioGroup2Click);
  connect(SizeTab->cxSpinEdit1, &QSpinBox::valueChanged, this, &TPicViewFrame::cxSpinEdit1Change);
  connect(SizeTab->cxSpinEdit2, &QSpinBox::valueChanged, this, &TPicViewFrame::cxSpinEdit2Change);
  connect(SizeTab->cxButton10, &QPushButton::clicked, this, &TPicViewFrame::cxButton10Click);
  // The first three bars move by kLevelsStep and the other three by kColoursStep; each move is
  // previewed, and releasing any bar calls FinishLevels.
  for (QSlider* bar : {LevelsTab->cxTrackBar1, LevelsTab->cxTrackBar2, LevelsTab->cxTrackBar3})
    connect(bar, &QSlider::valueChanged, this, [this, bar] { LevelBarMoved(bar, kLevelsStep); });
  for (QSlider* bar : {LevelsTab->cxTrackBar4, LevelsTab->cxTrackBar5, LevelsTab->cxTrackBar6})
    connect(bar, &QSlider::valueChanged, this, [this, bar] { LevelBarMoved(bar, kColoursStep); });
  for (QSlider* bar : {LevelsTab->cxTrackBar1, LevelsTab->cxTrackBar2, LevelsTab->cxTrackBar3, LevelsTab->cxTrackBar4,
                       LevelsTab->cxTrackBar5, LevelsTab->cxTrackBar6})
    connect(bar, &QSlider::sliderReleased, this, &TPicViewFrame::FinishLevels);
  connect(levelTimer_, &QTimer::timeout, this, [this] {
    // pendingLevel_ equal to kOtherStep means no level preview is waiting.
    if (pendingLevel_ != kOtherStep) PreviewLevelGroup(pendingLevel_);
  });
  // A frame chosen on the bar is decoded and shown by ShowFrame.
  connect(FrameBar, &TFrameBar::frameChosen, this, &TPicViewFrame::ShowFrame);
  connect(ConvertTab->cxButton18, &QPushButton::clicked, this, &TPicViewFrame::cxButton18Click);
  connect(EffectsTab->cxButton11, &QPushButton::clicked, this, &TPicViewFrame::cxButton11Click);
  connect(EffectsTab->cxButton12, &QPushButton::clicked, this, &TPicViewFrame::cxButton12Click);
  connect(EffectsTab->cxButton13, &QPushButton::clicked, this, &TPicViewFrame::cxButton13Click);
  connect(EffectsTab->cxButton14, &QPushButton::clicked, this, &TPicViewFrame::cxButton14Click);
  connect(EffectsTab->cxButton15, &QPushButton::clicked, this, &TPicViewFrame::cxButton15Click);
  connect(EffectsTab->cxButton16, &QPushButton::clicked, this, &TPicViewFrame::cxButton16Click);
  connect(cxButton3, &QPushButton::clicked, this, &TPicViewFrame::cxButton3Click);
  connect(cxButton4, &QPushButton::clicked, this, &TPicViewFrame::cxButton4Click);
}

// ---- Loading and states

void TPicViewFrame::LoadImage(const QByteArray& Stream, int ftype, bool ReadOnly,
                              std::shared_ptr<const TMappedFile> file) {
  // The new file is taken first, so the previous page's file is handed to a worker before anything
  // is decoded.
  HoldFile(std::move(file));
  EnableAll();
  FT = ftype;
  FilePath.clear();
  // The key of the page shown is taken from the owner's selection at load time.
  pageGuid_ = Owner() ? Owner()->SelectedGuid() : QString();
  format_ = PictureFormat(ftype);
  // The old bytes are released on a worker, and stream_ now shares Stream's data.
  FreeOnWorker(std::exchange(stream_, Stream));
  QImage picture, reduced;
  QSize shown;
  frames_ = 1;
  frame_ = 0;
  kind_ = {};
  // The undo history of the page left is dropped before decoding starts.
  undo_.Clear();
  if (format_) {
    // Decoded on a worker: a large scan takes seconds, and the window goes on answering. A
    // picture larger than the screen is decoded to the screen's size only.
    QSize size;
    int frames = 1;
    TPictureKind kind;
    const ImageFormat format = *format_;
    // The box is read here on the interface thread, before the task runs.
    const QSize box = DecodeBox();
    RunWithWait([&] {
      size = kelpo::PictureSize(Stream, format);
      // The sides are compared regardless of orientation, longer with longer and shorter with
      // shorter: 1800 × 1000 fits a standing 1080 × 1920 screen.
      const bool fits = size.isValid() && std::max(size.width(), size.height()) <= std::max(box.width(), box.height()) &&
                        std::min(size.width(), size.height()) <= std::min(box.width(), box.height());
      // A size that cannot be read goes to the full decoder as well.
      if (fits || !size.isValid())
        picture = DecodeImage(Stream, format);
      else
        reduced = DecodeRegionReduced(Stream, format, 0, QRect(), box, &shown);
      // At least one frame, also when counting gives 0 or fails.
      frames = std::max(1, CountFrames(Stream, format));
      kind = PictureKindOf(Stream, format);
    });
    frames_ = frames;
    kind_ = kind;
    // A page the machine cannot hold is not opened at full size; its thumbnail still shows.
    if (picture.isNull() && reduced.isNull() && size.isValid() && !FitsFullSize(size))
      ShowError(QStringLiteral("Изображение %1 × %2 пикселей слишком велико, чтобы открыть его в полный размер: "
                               "для него не хватит памяти.")
                    .arg(size.width())
                    .arg(size.height()));
    else if (picture.isNull() && reduced.isNull())
      ShowError(QStringLiteral("Изображение не удаётся показать: ") + PictureTroubleText(Stream, *format_) +
                QLatin1Char('.'));
  }
  FrameBar->SetFrames(0, frames_);
  // The reduced copy is shown together with the full size, so the view still measures in the
  // picture's own pixels.
  if (!reduced.isNull())
    ShowReduced(reduced, shown);
  else
    Show(picture);
  Image->RemoveObjects();
  Image->SetInteraction(TImageView::Interaction::Scroll);
  Image->ScrollToTopLeft();
  WriteZoom();
  undo_.Clear();
  // Each page starts with the default undo limit.
  undo_.SetLimit(TUndoStack::kDefaultLimit);
  Image->ClearSelection();
  CropTab->cxButton6->setEnabled(false);
  SetChanged(false);
  ResetBars(false);
  // Read-only goes last; it decides the tools and Обрезать from the selection just cleared.
  SetReadOnly(ReadOnly);
}

void TPicViewFrame::HoldFile(std::shared_ptr<const TMappedFile> file) {
  // The page left keeps its mapped file until the tasks still reading it are done; the last
  // holder unmaps it, on a worker when it is this frame.
  if (file_) QThreadPool::globalInstance()->start([held = std::move(file_)]() mutable { held.reset(); });
  file_ = std::move(file);
  // Trimming runs only while a file is held.
  if (file_)
    trimTimer_->start();
  else
    trimTimer_->stop();
}

// Restarts a timer that a quiet spell stopped, before a new read of the file begins.
void TPicViewFrame::KeepTrimming() {
  if (file_) trimTimer_->start();
}

void TPicViewFrame::LoadImage(const QString& Path, int ftype, bool ReadOnly) {
  // A file from disk has no mapped file and no page bytes: with format_ reset, the reduced view,
  // detail and full-size decoding all stay off, and QImage reads the file whole.
  HoldFile({});
  EnableAll();
  FT = ftype;
  FilePath = Path;
  // No page stands behind a file from disk.
  pageGuid_.clear();
  frames_ = 1;
  frame_ = 0;
  stream_.clear();
  format_.reset();
  kind_ = {};
  FrameBar->SetFrames(0, 1);
  Show(QImage(Path));
  Image->RemoveObjects();
  Image->ScrollToTopLeft();
  WriteZoom();
  undo_.Clear();
  Image->ClearSelection();
  SetChanged(false);
  ResetBars(false);
  SetReadOnly(ReadOnly);
}

QSize TPicViewFrame::DecodeBox() const {
  // decodeBox_, when set, takes the screen's place.
  if (!decodeBox_.isEmpty()) return decodeBox_;
  const QScreen* s = screen();
  // Without a screen the box is 1920 × 1080.
  if (!s) return {1920, 1080};
  // The screen in device pixels, at least 64 × 64: a 1920 × 1080 screen at a ratio of 1.5 gives
  // 2880 × 1620.
  return (QSizeF(s->size()) * s->devicePixelRatio()).toSize().expandedTo(QSize(64, 64));
}

QSize TPicViewFrame::PictureSize() const { return Image->PictureSize(); }

void TPicViewFrame::Clear() {
  undo_.Clear();
  Show(QImage());
  Image->RemoveObjects();
  Image->ClearSelection();
  SetChanged(false);
}

void TPicViewFrame::SetReadOnly(bool Value) {
  readOnly_ = Value;
  // Tools are on only for frame 0; other frames can be viewed but not edited.
  const bool on = !Value && frame_ == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{
           RotateTab->cxRadioGroup1, RotateTab->AngleText, RotateTab->cxButton1, RotateTab->cxButton5,
           CropTab->cxButton2, CropTab->cxButton6, CropTab->cxButton9, CropTab->cxButton17, FlipTab->cxButton7,
           FlipTab->cxButton8, SizeTab->cxSpinEdit1, SizeTab->cxSpinEdit2, SizeTab->cxRadioGroup2,
           SizeTab->cxCheckBox1, SizeTab->cxButton10, SizeTab->cxComboBox1, LevelsTab->cxTrackBar1,
           LevelsTab->cxTrackBar2, LevelsTab->cxTrackBar3, LevelsTab->cxTrackBar4, LevelsTab->cxTrackBar5,
           LevelsTab->cxTrackBar6, EffectsTab->cxButton11, EffectsTab->cxButton12, EffectsTab->cxButton13,
           EffectsTab->cxSpinEdit3, EffectsTab->cxSpinEdit4, EffectsTab->cxButton14, EffectsTab->cxButton15,
           EffectsTab->cxButton16, ConvertTab->cxButton18})
    w->setEnabled(on);
  // "Обрезать" needs a selection besides.
  if (on) CropTab->cxButton6->setEnabled(!Image->Selection().isEmpty());
}

void TPicViewFrame::EnableAll() {
  ZoomGroup->setEnabled(true);
  Image->setEnabled(true);
  cxPageControl1->setEnabled(true);
}

void TPicViewFrame::DisableAll() {
  ZoomGroup->setEnabled(false);
  Image->setEnabled(false);
  cxPageControl1->setEnabled(false);
  // Clear empties the picture, the undo history and the selection after the controls are turned
  // off.
  Clear();
}

void TPicViewFrame::WriteZoom() {
  // The zoom is shown without decimals: 37.6 shows as 38%.
  ZoomPanel->setText(QStringLiteral("Масштаб: ") + QString::number(Image->Zoom(), 'f', 0) + QStringLiteral("%"));
}

double TPicViewFrame::Angle(double l, double t, double w, double h) { return LineStraighteningAngle(l, t, w, h); }

void TPicViewFrame::Show(const QImage& picture) {
  // A new generation makes any detail still being decoded for the previous picture be dropped when
  // it lands.
  ++viewGeneration_;
  QImage before = std::exchange(picture_, picture);
  Image->SetImage(picture_);
  // The old picture is released on a worker, after the view has taken the new one.
  FreeOnWorker(std::move(before));
  WriteZoom();
}

void TPicViewFrame::ShowReduced(const QImage& reduced, QSize full) {
  ++viewGeneration_;
  // picture_ empties: a reduced view keeps no full picture, and that is what EnsureFullPicture and
  // DetailWanted test.
  QImage before = std::exchange(picture_, QImage());
  Image->SetReducedImage(reduced, full);
  FreeOnWorker(std::move(before));
  WriteZoom();
}

bool TPicViewFrame::EnsureFullPicture() {
  if (!picture_.isNull()) return true;
  // Without page bytes, as for a file from disk or when nothing is shown, no full picture can be
  // made.
  if (!format_ || Image->IsEmpty()) return false;
  const QSize size = PictureSize();
  // A size over what FitsFullSize allows is refused with a message before any decoding.
  if (!FitsFullSize(size)) {
    ShowError(QStringLiteral("Изображение %1 × %2 пикселей слишком велико, чтобы изменять его: для него не хватит памяти.")
                  .arg(size.width())
                  .arg(size.height()));
    return false;
  }
  // The worker gets copies of the bytes, format and frame, never the members, which may change
  // while the wait goes on.
  const QByteArray stream = stream_;
  const ImageFormat format = *format_;
  const int frame = frame_;
  KeepTrimming();
  const QImage full = RunWorker([stream, format, frame] { return DecodeFrame(stream, format, frame); });
  // A null result, including one from an exception caught in RunWorker, leaves the reduced view as
  // it was.
  if (full.isNull()) {
    ShowError(QStringLiteral("Не удалось открыть изображение в полный размер: не хватает памяти."));
    return false;
  }
  // The zoom and the part in sight stay as they were.
  Show(full);
  return true;
}

void TPicViewFrame::RunStep(const TUndoStack::Redo& step) {
  if (!EnsureFullPicture()) return;
  const QImage source = picture_;
  // Pictures above kInlinePixels are processed on a worker behind the wait; smaller ones run here.
  const bool large = qint64(source.width()) * source.height() > kInlinePixels;
  ApplyStep(large ? RunWorker([source, step] { return step(source); }) : step(source), step);
}

void TPicViewFrame::DetailWanted(const QRect& region, const QSize& box) {
  // Detail is wanted only for a reduced view of page bytes; a full picture already has every
  // pixel.
  if (!picture_.isNull() || !format_ || stream_.isEmpty()) return;
  // Only the latest wish is kept: while a decode runs, a newer region replaces an older one.
  wantedDetail_ = std::make_pair(region, box);
  if (!detailBusy_) StartDetail();
}

void TPicViewFrame::StartDetail() {
  if (!wantedDetail_ || !format_) return;
  // The wish is taken and cleared, so one made during this decode starts the next.
  const auto [region, box] = *std::exchange(wantedDetail_, std::nullopt);
  detailBusy_ = true;
  KeepTrimming();
  const QByteArray stream = stream_;
  const std::shared_ptr<const TMappedFile> file = file_;
  const ImageFormat format = *format_;
  const int frame = frame_, generation = viewGeneration_;
  // Through the QPointer, a result that lands after the frame is gone is dropped.
  QPointer<TPicViewFrame> self(this);
  // The page's bytes (and their mapped file) are shared with the task, which may outlive this
  // frame.
  QThreadPool::globalInstance()->start([self, stream, file, format, frame, region, box, generation] {
    QImage detail;
    try {
      // A decode that throws gives a null detail, which DetailLanded ignores but still uses to
      // start the next wish.
      detail = DecodeRegionReduced(stream, format, frame, region, box);
    } catch (const std::exception&) {
    }
    // The result goes back through qApp's queue to the interface thread, because this frame may no
    // longer exist.
    QMetaObject::invokeMethod(
        qApp, [self, detail, region, generation] {
          if (self) self->DetailLanded(detail, region, generation);
        },
        Qt::QueuedConnection);
  });
}

void TPicViewFrame::DetailLanded(const QImage& detail, const QRect& region, int generation) {
  detailBusy_ = false;
  // The detail is used only for the picture it was made for, and only while the view is still
  // reduced.
  if (generation == viewGeneration_ && picture_.isNull() && !detail.isNull()) Image->SetDetail(detail, region);
  // A wish made for an older picture is dropped as well.
  if (generation != viewGeneration_) wantedDetail_.reset();
  StartDetail();
}

void TPicViewFrame::SetChanged(bool changed) {
  cxButton3->setEnabled(changed);
  cxButton4->setEnabled(changed);
  // Frames cannot be stepped while there are unsaved changes.
  FrameBar->SetStepping(!changed);
}

void TPicViewFrame::ShowFrame(int frame) {
  // Refused without page bytes, for an index out of range or the frame already shown, and while
  // Сохранить is on.
  if (!format_ || frame < 0 || frame >= frames_ || frame == frame_ || cxButton3->isEnabled()) return;
  const QByteArray stream = stream_;
  const ImageFormat format = *format_;
  const QSize box = DecodeBox();
  KeepTrimming();
  QSize shown;
  QImage picture;
  // Each frame has its own size: one larger than the box is shown from its reduced copy.
  const QImage reduced = RunWorker([stream, format, frame, box, &shown, &picture] {
    QImage r = DecodeRegionReduced(stream, format, frame, QRect(), box, &shown);
    // A reduced copy as large as the frame means the frame fits the box, so it is decoded whole
    // and the copy is dropped.
    if (!r.isNull() && r.size() == shown) {
      picture = DecodeFrame(stream, format, frame);
      return QImage();
    }
    return r;
  });
  // A non-null result means the frame is larger than the box and stays reduced.
  const bool larger = !reduced.isNull();
  frame_ = frame;
  FrameBar->SetFrames(frame_, frames_);
  if (larger)
    ShowReduced(reduced, shown);
  else
    Show(picture);
  Image->RemoveObjects();
  Image->ClearSelection();
  // The undo history belongs to one frame.
  undo_.Clear();
  // Applied again so that the tools follow the new frame, since they are on only for frame 0.
  SetReadOnly(readOnly_);
}

void TPicViewFrame::ApplyStep(const QImage& result, const TUndoStack::Redo& step) {
  if (result.isNull()) {
    // Only an operation that could not produce its picture gets here; the picture stays.
    if (!picture_.isNull())
      ShowError(QStringLiteral("Не удалось изменить изображение: результат слишком велик или не хватает памяти."));
    return;
  }
  // The origin task shares the bytes and the mapped file, which keeps both alive as long as undo_
  // holds it.
  if (undo_.IsEmpty() && format_ && frame_ == 0 && !stream_.isEmpty()) {
    // The picture as loaded can be read again from the page: a large one keeps no copy.
    const QByteArray stream = stream_;
    const std::shared_ptr<const TMappedFile> file = file_;
    const ImageFormat format = *format_;
    undo_.SetOrigin([stream, file, format] { return DecodeFrame(stream, format, 0); });
  }
  // The picture before the step and the step itself go onto undo_.
  undo_.Push(picture_, kOtherStep, step);
  lastLevelStep_ = kOtherStep;
  Show(result);
  SetChanged(true);
}

QImage TPicViewFrame::RunWorker(const std::function<QImage()>& job) {
  QImage result;
  try {
    // Any std::exception from the job or the wait becomes a null picture.
    RunWithWait([&] { result = job(); });
  } catch (const std::exception&) {
    result = QImage();  // out of memory: the picture stays as it was
  }
  return result;
}

// ---- Zoom

void TPicViewFrame::ApplyZoomChoice() {
  switch (ZoomGroup->ItemIndex()) {
    case kZoomFit: Image->SetZoomMode(TImageView::ZoomMode::Fit); break;
    case kZoomWidth: Image->SetZoomMode(TImageView::ZoomMode::FitWidth); break;
    case kZoomHeight: Image->SetZoomMode(TImageView::ZoomMode::FitHeight); break;
    case kZoom100: Image->SetZoomMode(TImageView::ZoomMode::Actual); break;
    // Другой leaves the zoom free.
    default: Image->SetZoomMode(TImageView::ZoomMode::Free); break;
  }
}

void TPicViewFrame::ZoomGroupClick() {
  Image->RemoveObjects();
  Image->ClearSelection();
  Image->SetInteraction(TImageView::Interaction::Scroll);
  ApplyZoomChoice();
  WriteZoom();
}

void TPicViewFrame::ImageZoomIn() {
  WriteZoom();
  // Zooming in the view itself switches the choice to Другой.
  if (ZoomGroup->ItemIndex() != kZoomOther) ZoomGroup->SetItemIndex(kZoomOther);
}

void TPicViewFrame::ImageZoomOut() { ImageZoomIn(); }

void TPicViewFrame::ImageMouseWheel() {
  // The new zoom must stay: automatic fit would undo it at the next resize.
  if (ZoomGroup->ItemIndex() == kZoomFit) Image->SetZoomMode(TImageView::ZoomMode::Free);
}

void TPicViewFrame::resizeEvent(QResizeEvent* event) {
  TViewerFrame::resizeEvent(event);
  const int choice = ZoomGroup->ItemIndex();
  // Fit to width and fit to height are applied again on resize; the view keeps Fit by itself, and
  // 100% and Другой do not change.
  if (choice == kZoomWidth || choice == kZoomHeight) ApplyZoomChoice();
  WriteZoom();
}

void TPicViewFrame::Button1Click() {
  // Switches between 0 and kPanelWidth; the layout is activated at once so that the zoom choice
  // meets the view's new size.
  LeftPanel->setFixedWidth(LeftPanel->width() > 0 ? 0 : kPanelWidth);
  LeftPanel->setVisible(LeftPanel->width() > 0);
  Button1->setText(LeftPanel->width() > 0 ? QStringLiteral("◂") : QStringLiteral("▸"));
  layout()->activate();
  ApplyZoomChoice();
  WriteZoom();
}

// ---- Rotation and straightening

void TPicViewFrame::cxButton1Click() {
  if (Image->IsEmpty()) return;
  Image->RemoveObjects();
  Image->ClearSelection();
  if (!EnsureFullPicture()) return;
  // Copied after EnsureFullPicture, so the automatic turn searches the full picture.
  const QImage source = picture_;
  const QColor background = Image->Background();
  switch (RotateTab->cxRadioGroup1->ItemIndex()) {
    case kTurn90: RunStep([](const QImage& p) { return RotateQuarter(p, 90); }); break;
    case kTurn180: RunStep([](const QImage& p) { return RotateQuarter(p, 180); }); break;
    case kTurn270: RunStep([](const QImage& p) { return RotateQuarter(p, 270); }); break;
    case kTurnAuto: {
      double angle = 0;
      const QImage result = RunWorker([source, background, &angle] {
        // An angle of 0 means no skew was found: nothing is rotated and nothing is pushed.
        angle = DetectSkew(source, {300, 15, 0.1, true});
        return angle == 0 ? QImage() : RotateFree(source, angle, background, false);
      });
      // Taken back and made again by the angle found, not by a second search.
      if (angle != 0)
        ApplyStep(result, [angle, background](const QImage& p) { return RotateFree(p, angle, background, false); });
      break;
    }
    case kTurnOther: {
      bool ok = false;
      const double angle = QLocale().toDouble(RotateTab->AngleText->text().trimmed(), &ok);
      // The angle is read in the user's locale; 0, text that cannot be read or a non-finite value
      // does nothing.
      if (ok && angle != 0 && std::isfinite(angle))
        RunStep([angle, background](const QImage& p) { return RotateFree(p, angle, background, true); });
      break;
    }
    default: break;
  }
  SetChanged(true);
}

void TPicViewFrame::cxButton5Click() {
  Image->SetPickDistance(100);
  Image->RemoveObjects();
  Image->SetInteraction(TImageView::Interaction::DrawLine);
}

void TPicViewFrame::ImageNewObject() {
  // A line just drawn turns red and editable, and its angle is put into the text at once.
  Image->SetLinePen(Qt::red, 3);
  Image->SetInteraction(TImageView::Interaction::EditLine);
  ImageObjectMoveResize();
}

void TPicViewFrame::ImageObjectMoveResize() {
  if (!Image->HasLine()) return;
  const QLineF line = Image->Line();
  const double r = Angle(line.x1(), line.y1(), line.x2() - line.x1(), line.y2() - line.y1());
  // Only angles within ±360 are written, with four decimals in the locale, and the choice becomes
  // Другой.
  if (r > -360 && r < 360) {
    RotateTab->cxRadioGroup1->SetItemIndex(kTurnOther);
    RotateTab->AngleText->setText(QLocale().toString(r, 'f', 4));
  }
}

// ---- Cropping and flipping

void TPicViewFrame::cxButton2Click() {
  Image->RemoveObjects();
  Image->SetInteraction(TImageView::Interaction::Select);
}

void TPicViewFrame::ImageSelectionChange() {
  // Обрезать follows the selection only while the tools are on; RotateTab's button stands for
  // them.
  if (RotateTab->cxButton1->isEnabled()) CropTab->cxButton6->setEnabled(!Image->Selection().isEmpty());
}

void TPicViewFrame::cxButton6Click() {
  // The selection is in the picture's own pixels, also on a reduced view.
  const QRect selection = Image->Selection();
  if (selection.isEmpty() || Image->IsEmpty()) return;
  // Kept after the crop, so cxButton17Click can lay the same rectangle on this picture or a later
  // one.
  lastSelection_ = selection;
  RunStep([selection](const QImage& p) { return Crop(p, selection); });
  CropTab->cxButton6->setEnabled(false);
  Image->ClearSelection();
  CropTab->cxButton6->setEnabled(false);
}

void TPicViewFrame::cxButton17Click() {
  if (lastSelection_.isEmpty() || Image->IsEmpty()) return;
  const QSize size = PictureSize();
  QRect r = lastSelection_;
  // The last selection is shrunk to fit the picture and moved inside it: 500 × 300 at (900, 0) on
  // a 1000 × 800 picture becomes 500 × 300 at (500, 0).
  r.setWidth(std::min(r.width(), size.width()));
  r.setHeight(std::min(r.height(), size.height()));
  r.moveLeft(std::clamp(r.left(), 0, size.width() - r.width()));
  r.moveTop(std::clamp(r.top(), 0, size.height() - r.height()));
  Image->SetInteraction(TImageView::Interaction::Select);
  Image->SetSelection(r);
  CropTab->cxButton6->setEnabled(true);
}

void TPicViewFrame::cxButton9Click() {
  RunStep([](const QImage& p) { return AutoCrop(p, kAutoCropTolerance); });
}

void TPicViewFrame::cxButton7Click() {
  RunStep([](const QImage& p) { return FlipVertical(p); });
}

void TPicViewFrame::cxButton8Click() {
  RunStep([](const QImage& p) { return FlipHorizontal(p); });
}

// ---- Size

void TPicViewFrame::cxRadioGroup2Click() {
  // Sizing keeps the spin-box handlers from linking the two sides while the values are set here.
  Sizing = true;
  // Index 1 is pixels, and the sides show the picture's size; index 0 is percent, and both show
  // 100.
  if (SizeTab->cxRadioGroup2->ItemIndex() == 1) {
    SizeTab->cxSpinEdit1->setValue(std::max(1, PictureSize().width()));
    SizeTab->cxSpinEdit2->setValue(std::max(1, PictureSize().height()));
  } else {
    SizeTab->cxSpinEdit1->setValue(100);
    SizeTab->cxSpinEdit2->setValue(100);
  }
  Sizing = false;
}

void TPicViewFrame::cxSpinEdit1Change() {
  if (SizeTab->cxCheckBox1->isChecked() && !Sizing) {
    const int v = SizeTab->cxSpinEdit1->value();
    if (SizeTab->cxRadioGroup2->ItemIndex() == 0) {
      // With linked sides in percent, both boxes take the same value.
      SizeTab->cxSpinEdit2->setValue(v);
    } else if (const QSize size = PictureSize(); size.width() > 0) {
      Sizing = true;
      // In pixels the other side keeps the ratio: 500 on a 1000 × 800 picture asks for 50 % of
      // 800. Sizing stops the other box's handler from echoing the change back.
      SizeTab->cxSpinEdit2->setValue(std::max(1, PercentOfSide(size.height(), 100.0 * v / size.width())));
    }
  }
  Sizing = false;
}

void TPicViewFrame::cxSpinEdit2Change() {
  if (SizeTab->cxCheckBox1->isChecked() && !Sizing) {
    const int v = SizeTab->cxSpinEdit2->value();
    if (SizeTab->cxRadioGroup2->ItemIndex() == 0) {
      SizeTab->cxSpinEdit1->setValue(v);
    } else if (const QSize size = PictureSize(); size.height() > 0) {
      Sizing = true;
      SizeTab->cxSpinEdit1->setValue(std::max(1, PercentOfSide(size.width(), 100.0 * v / size.height())));
    }
  }
  Sizing = false;
}

// Index of the chosen filter, or 0 when the text matches no item.
int TPicViewFrame::FilterIndex() const { return std::max(0, SizeTab->cxComboBox1->findText(SizeTab->cxComboBox1->currentText())); }

void TPicViewFrame::cxButton10Click() {
  if (Image->IsEmpty()) return;
  const QSize size = PictureSize();
  qint64 w = SizeTab->cxSpinEdit1->value(), h = SizeTab->cxSpinEdit2->value();
  if (SizeTab->cxRadioGroup2->ItemIndex() == 0) {
    // In percent mode the sides are turned into pixels first; after this block both are at least
    // 1.
    w = PercentOfSide(size.width(), double(w));
    h = PercentOfSide(size.height(), double(h));
  }
  w = std::max<qint64>(w, 1);
  h = std::max<qint64>(h, 1);
  // The pixel count is checked before any full decoding is attempted.
  if (!PixelCountAllowed(w, h)) {
    ShowWarning(QStringLiteral("Изображение %1 × %2 пикселов слишком велико. Размер не изменён.").arg(w).arg(h));
    return;
  }
  if (!EnsureFullPicture()) return;
  const QImage source = picture_;
  const ResampleFilter filter = ResampleFilterOf(FilterIndex());
  const TUndoStack::Redo step = [w, h, filter](const QImage& p) { return Resample(p, int(w), int(h), filter); };
  // Always run on a worker, whatever the size, unlike RunStep; ApplyStep then keeps the step for
  // undo.
  const QImage result = RunWorker([source, step] { return step(source); });
  if (result.isNull()) {
    ShowError(QStringLiteral("Не удалось изменить размер изображения: не хватает памяти."));
    return;
  }
  ApplyStep(result, step);
  // The zoom choice is applied again to the new size.
  ApplyZoomChoice();
  WriteZoom();
}

}  // namespace kelpo
