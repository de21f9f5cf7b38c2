#include "images/picviewframeu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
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
#include "platform/ui/dialogservice.h"

namespace kelpo {

namespace {

constexpr int kPanelWidth = 250;
constexpr int kAutoCropTolerance = 6;

enum ZoomChoice { kZoomFit, kZoomWidth, kZoomHeight, kZoom100, kZoomOther };
enum RotateChoice { kTurn90, kTurn180, kTurn270, kTurnAuto, kTurnOther };

}  // namespace

TPicViewFrame::TPicViewFrame(TPictureOwner* owner, QWidget* parent)
    : TViewerFrame(owner, parent), picOwner_(owner), levelTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("PicViewFrame"));
  levelTimer_->setSingleShot(true);
  levelTimer_->setInterval(0);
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
  ZoomGroup = new TRadioGroup(QStringLiteral("Масштаб"),
                              {QStringLiteral("Автоматический"), QStringLiteral("По ширине"), QStringLiteral("По высоте"),
                               QStringLiteral("100%"), QStringLiteral("Другой")},
                              2, tools);
  ZoomGroup->setObjectName(QStringLiteral("ZoomGroup"));
  ZoomGroup->SetItemIndex(kZoomFit);
  cxPageControl1 = new QTabWidget(tools);
  cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
  cxPageControl1->setTabPosition(QTabWidget::West);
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
  for (QSlider* bar : {LevelsTab->cxTrackBar1, LevelsTab->cxTrackBar2, LevelsTab->cxTrackBar3})
    connect(bar, &QSlider::valueChanged, this, [this, bar] { LevelBarMoved(bar, kLevelsStep); });
  for (QSlider* bar : {LevelsTab->cxTrackBar4, LevelsTab->cxTrackBar5, LevelsTab->cxTrackBar6})
    connect(bar, &QSlider::valueChanged, this, [this, bar] { LevelBarMoved(bar, kColoursStep); });
  for (QSlider* bar : {LevelsTab->cxTrackBar1, LevelsTab->cxTrackBar2, LevelsTab->cxTrackBar3, LevelsTab->cxTrackBar4,
                       LevelsTab->cxTrackBar5, LevelsTab->cxTrackBar6})
    connect(bar, &QSlider::sliderReleased, this, &TPicViewFrame::FinishLevels);
  connect(levelTimer_, &QTimer::timeout, this, [this] {
    if (pendingLevel_ != kOtherStep) PreviewLevelGroup(pendingLevel_);
  });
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

void TPicViewFrame::LoadImage(const QByteArray& Stream, int ftype, bool ReadOnly) {
  EnableAll();
  FT = ftype;
  FilePath.clear();
  pageGuid_ = Owner() ? Owner()->SelectedGuid() : QString();
  format_ = PictureFormat(ftype);
  stream_ = Stream;
  QImage picture;
  frames_ = 1;
  frame_ = 0;
  kind_ = {};
  if (format_) {
    // Decoded on a worker: a large scan takes seconds, and the window goes on answering.
    QSize size;
    int frames = 1;
    TPictureKind kind;
    const ImageFormat format = *format_;
    RunWithWait([&] {
      picture = DecodeImage(Stream, format);
      frames = std::max(1, CountFrames(Stream, format));
      kind = PictureKindOf(Stream, format);
      size = PictureSize(Stream, format);
    });
    frames_ = frames;
    kind_ = kind;
    // A page the machine cannot hold is not opened at full size; its thumbnail still shows.
    if (picture.isNull() && size.isValid() && !FitsFullSize(size))
      ShowError(QStringLiteral("Изображение %1 × %2 пикселей слишком велико, чтобы открыть его в полный размер: "
                               "для него не хватит памяти.")
                    .arg(size.width())
                    .arg(size.height()));
    else if (picture.isNull())
      ShowError(QStringLiteral("Изображение не удаётся показать: ") + PictureTroubleText(Stream, *format_) +
                QLatin1Char('.'));
  }
  FrameBar->SetFrames(0, frames_);
  Show(picture);
  Image->RemoveObjects();
  Image->SetInteraction(TImageView::Interaction::Scroll);
  Image->ScrollToTopLeft();
  WriteZoom();
  undo_.Clear();
  undo_.SetLimit(TUndoStack::kDefaultLimit);
  Image->ClearSelection();
  CropTab->cxButton6->setEnabled(false);
  SetChanged(false);
  ResetBars(false);
  SetReadOnly(ReadOnly);
}

void TPicViewFrame::LoadImage(const QString& Path, int ftype, bool ReadOnly) {
  EnableAll();
  FT = ftype;
  FilePath = Path;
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

void TPicViewFrame::Clear() {
  undo_.Clear();
  Show(QImage());
  Image->RemoveObjects();
  Image->ClearSelection();
  SetChanged(false);
}

void TPicViewFrame::SetReadOnly(bool Value) {
  readOnly_ = Value;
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
  Clear();
}

void TPicViewFrame::WriteZoom() {
  ZoomPanel->setText(QStringLiteral("Масштаб: ") + QString::number(Image->Zoom(), 'f', 0) + QStringLiteral("%"));
}

double TPicViewFrame::Angle(double l, double t, double w, double h) { return LineStraighteningAngle(l, t, w, h); }

void TPicViewFrame::Show(const QImage& picture) {
  picture_ = picture;
  Image->SetImage(picture_);
  WriteZoom();
}

void TPicViewFrame::SetChanged(bool changed) {
  cxButton3->setEnabled(changed);
  cxButton4->setEnabled(changed);
  FrameBar->SetStepping(!changed);
}

void TPicViewFrame::ShowFrame(int frame) {
  if (!format_ || frame < 0 || frame >= frames_ || frame == frame_ || cxButton3->isEnabled()) return;
  const QByteArray stream = stream_;
  const ImageFormat format = *format_;
  const QImage picture = RunWorker([stream, format, frame] { return DecodeFrame(stream, format, frame); });
  frame_ = frame;
  FrameBar->SetFrames(frame_, frames_);
  Show(picture);
  Image->RemoveObjects();
  Image->ClearSelection();
  undo_.Clear();
  SetReadOnly(readOnly_);
}

void TPicViewFrame::ApplyStep(const QImage& result, Step step) {
  if (result.isNull()) {
    // Only an operation that could not produce its picture gets here; the picture stays.
    if (!picture_.isNull())
      ShowError(QStringLiteral("Не удалось изменить изображение: результат слишком велик или не хватает памяти."));
    return;
  }
  undo_.Push(picture_, step);
  lastLevelStep_ = kOtherStep;
  Show(result);
  SetChanged(true);
}

QImage TPicViewFrame::RunWorker(const std::function<QImage()>& job) {
  QImage result;
  try {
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
  if (choice == kZoomWidth || choice == kZoomHeight) ApplyZoomChoice();
  WriteZoom();
}

void TPicViewFrame::Button1Click() {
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
  const QImage source = picture_;
  const QColor background = Image->Background();
  QImage result;
  bool turned = true;  // false when there was nothing to turn by
  switch (RotateTab->cxRadioGroup1->ItemIndex()) {
    case kTurn90: result = RotateQuarter(source, 90); break;
    case kTurn180: result = RotateQuarter(source, 180); break;
    case kTurn270: result = RotateQuarter(source, 270); break;
    case kTurnAuto: {
      double angle = 0;
      result = RunWorker([source, background, &angle] {
        angle = DetectSkew(source, {300, 15, 0.1, true});
        return angle == 0 ? QImage() : RotateFree(source, angle, background, false);
      });
      turned = angle != 0;
      break;
    }
    case kTurnOther: {
      bool ok = false;
      const double angle = QLocale().toDouble(RotateTab->AngleText->text().trimmed(), &ok);
      turned = ok && angle != 0 && std::isfinite(angle);
      if (turned)
        result = RunWorker([source, background, angle] { return RotateFree(source, angle, background, true); });
      break;
    }
    default: turned = false; break;
  }
  if (turned) ApplyStep(result);
  SetChanged(true);
}

void TPicViewFrame::cxButton5Click() {
  Image->SetPickDistance(100);
  Image->RemoveObjects();
  Image->SetInteraction(TImageView::Interaction::DrawLine);
}

void TPicViewFrame::ImageNewObject() {
  Image->SetLinePen(Qt::red, 3);
  Image->SetInteraction(TImageView::Interaction::EditLine);
  ImageObjectMoveResize();
}

void TPicViewFrame::ImageObjectMoveResize() {
  if (!Image->HasLine()) return;
  const QLineF line = Image->Line();
  const double r = Angle(line.x1(), line.y1(), line.x2() - line.x1(), line.y2() - line.y1());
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
  if (RotateTab->cxButton1->isEnabled()) CropTab->cxButton6->setEnabled(!Image->Selection().isEmpty());
}

void TPicViewFrame::cxButton6Click() {
  const QRect selection = Image->Selection();
  if (selection.isEmpty() || picture_.isNull()) return;
  lastSelection_ = selection;
  ApplyStep(Crop(picture_, selection));
  CropTab->cxButton6->setEnabled(false);
  Image->ClearSelection();
  CropTab->cxButton6->setEnabled(false);
}

void TPicViewFrame::cxButton17Click() {
  if (lastSelection_.isEmpty() || picture_.isNull()) return;
  QRect r = lastSelection_;
  r.setWidth(std::min(r.width(), picture_.width()));
  r.setHeight(std::min(r.height(), picture_.height()));
  r.moveLeft(std::clamp(r.left(), 0, picture_.width() - r.width()));
  r.moveTop(std::clamp(r.top(), 0, picture_.height() - r.height()));
  Image->SetInteraction(TImageView::Interaction::Select);
  Image->SetSelection(r);
  CropTab->cxButton6->setEnabled(true);
}

void TPicViewFrame::cxButton9Click() { ApplyStep(AutoCrop(picture_, kAutoCropTolerance)); }

void TPicViewFrame::cxButton7Click() { ApplyStep(FlipVertical(picture_)); }

void TPicViewFrame::cxButton8Click() { ApplyStep(FlipHorizontal(picture_)); }

// ---- Size

void TPicViewFrame::cxRadioGroup2Click() {
  Sizing = true;
  if (SizeTab->cxRadioGroup2->ItemIndex() == 1) {
    SizeTab->cxSpinEdit1->setValue(std::max(1, picture_.width()));
    SizeTab->cxSpinEdit2->setValue(std::max(1, picture_.height()));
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
      SizeTab->cxSpinEdit2->setValue(v);
    } else if (picture_.width() > 0) {
      Sizing = true;
      SizeTab->cxSpinEdit2->setValue(std::max(1, PercentOfSide(picture_.height(), 100.0 * v / picture_.width())));
    }
  }
  Sizing = false;
}

void TPicViewFrame::cxSpinEdit2Change() {
  if (SizeTab->cxCheckBox1->isChecked() && !Sizing) {
    const int v = SizeTab->cxSpinEdit2->value();
    if (SizeTab->cxRadioGroup2->ItemIndex() == 0) {
      SizeTab->cxSpinEdit1->setValue(v);
    } else if (picture_.height() > 0) {
      Sizing = true;
      SizeTab->cxSpinEdit1->setValue(std::max(1, PercentOfSide(picture_.width(), 100.0 * v / picture_.height())));
    }
  }
  Sizing = false;
}

int TPicViewFrame::FilterIndex() const { return std::max(0, SizeTab->cxComboBox1->findText(SizeTab->cxComboBox1->currentText())); }

void TPicViewFrame::cxButton10Click() {
  if (picture_.isNull()) return;
  qint64 w = SizeTab->cxSpinEdit1->value(), h = SizeTab->cxSpinEdit2->value();
  if (SizeTab->cxRadioGroup2->ItemIndex() == 0) {
    w = PercentOfSide(picture_.width(), double(w));
    h = PercentOfSide(picture_.height(), double(h));
  }
  w = std::max<qint64>(w, 1);
  h = std::max<qint64>(h, 1);
  if (!PixelCountAllowed(w, h)) {
    ShowWarning(QStringLiteral("Изображение %1 × %2 пикселов слишком велико. Размер не изменён.").arg(w).arg(h));
    return;
  }
  const QImage source = picture_;
  const ResampleFilter filter = ResampleFilterOf(FilterIndex());
  const QImage result = RunWorker([source, w, h, filter] { return Resample(source, int(w), int(h), filter); });
  if (result.isNull()) {
    ShowError(QStringLiteral("Не удалось изменить размер изображения: не хватает памяти."));
    return;
  }
  ApplyStep(result);
  ApplyZoomChoice();
  WriteZoom();
}

}  // namespace kelpo
