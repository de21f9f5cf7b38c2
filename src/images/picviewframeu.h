#pragma once
// The picture viewer of the page strip's file mode (file types 1 to 6): the page at a chosen
// zoom, and a tool panel that edits it. "Сохранить" writes the edited picture back into the
// page; "Отменить" takes back one of the last ten steps. The slow operations run on a worker
// thread under the wait window while this thread waits without taking user input.
// A page larger than the screen is shown from a copy decoded to the screen's size; the part
// in sight at a closer zoom is decoded sharper on a worker while the window goes on answering,
// and the whole picture only when the user edits it. User-interface thread only.
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include <optional>

#include "images/undostack.h"
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/picturekind.h"
#include "viewers/viewerframe.h"

class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;

namespace kelpo {

class TConvertTab;
class TMappedFile;
class TCropTab;
class TEffectsTab;
class TFlipTab;
class TFrameBar;
class TImageView;
class TLevelsTab;
class TPictureOwner;
class TRadioGroup;
class TRotateTab;
class TSizeTab;

class TPicViewFrame : public TViewerFrame {
  Q_OBJECT
 public:
  TPicViewFrame(TPictureOwner* owner, QWidget* parent);

  TViewerKind Kind() const override { return TViewerKind::Picture; }
  void Clear() override;
  bool AskSaveChanges(bool mayCancel = false) override;

  int FT = 0;
  QString FilePath;
  bool Sizing = false;

  // A page's file of type ftype, as the strip hands it over; file, when given, holds the bytes
  // of Stream (a large page's mapped file), and the viewer keeps it while it shows the page.
  void LoadImage(const QByteArray& Stream, int ftype, bool ReadOnly, std::shared_ptr<const TMappedFile> file = {});
  // A picture file on disk, its format taken from the file.
  void LoadImage(const QString& Path, int ftype, bool ReadOnly);
  void SetReadOnly(bool Value);
  void EnableAll();
  void DisableAll();
  void WriteZoom();
  // The rotation that levels a line from (l, t) with signed extents w, h; in (-45, 45].
  static double Angle(double l, double t, double w, double h);

  // The picture with its edits; null while the page is shown from its reduced copy only.
  const QImage& Picture() const { return picture_; }
  // The picture's full size, also while it is shown reduced.
  QSize PictureSize() const;
  // The box a page is decoded into for showing: the screen's size in device pixels unless
  // set (an empty size goes back to the screen's).
  void SetDecodeBox(QSize box) { decodeBox_ = box; }
  QSize DecodeBox() const;
  const TUndoStack& Undo() const { return undo_; }
  // The pages (frames) of the loaded file; 1 for one-page files.
  int Frames() const { return frames_; }
  // Shows frame (0-based) of the loaded file. The tools edit the first frame only, and the
  // frames can be stepped through only while nothing is left unsaved.
  void ShowFrame(int frame);
  int CurrentFrame() const { return frame_; }

  TImageView* Image;
  QToolButton* Button1;
  QWidget* LeftPanel;
  QLabel* ZoomPanel;
  TRadioGroup* ZoomGroup;
  TFrameBar* FrameBar;
  QTabWidget* cxPageControl1;
  QPushButton* cxButton4;  // "Отменить"
  QPushButton* cxButton3;  // "Сохранить"
  TRotateTab* RotateTab;
  TCropTab* CropTab;
  TFlipTab* FlipTab;
  TSizeTab* SizeTab;
  TLevelsTab* LevelsTab;
  TConvertTab* ConvertTab;
  TEffectsTab* EffectsTab;

  // Handlers, as the controls run them.
  void ZoomGroupClick();
  void ImageZoomIn();
  void ImageZoomOut();
  void ImageMouseWheel();
  void ImageSelectionChange();
  void ImageNewObject();
  void ImageObjectMoveResize();
  void Button1Click();
  void cxButton1Click();   // "Повернуть"
  void cxButton5Click();   // "Задать угол"
  void cxButton2Click();   // "Задать область"
  void cxButton6Click();   // "Обрезать"
  void cxButton9Click();   // "Обрезать автоматически"
  void cxButton17Click();  // "Загрузить предыдущее выделение"
  void cxButton7Click();   // "Отразить по вертикали"
  void cxButton8Click();   // "Отразить по горизонтали"
  void cxRadioGroup2Click();
  void cxSpinEdit1Change();
  void cxSpinEdit2Change();
  void cxButton10Click();  // "Изменить"
  void LevelsChange();     // "Яркость", "Контрасность", "Гамма"
  void ColoursChange();    // "Красный", "Зелёный", "Синий"
  void cxButton11Click();  // "Gray World"
  void cxButton12Click();  // "Автоматически"
  void cxButton13Click();  // "Gain offset"
  void cxButton14Click();  // "Выполнить"
  void cxButton15Click();  // "Преобразовать в серый"
  void cxButton16Click();  // "Обратить цвета"
  void cxButton18Click();  // "Конвертировать в JPG"
  void cxButton3Click();   // "Сохранить"
  void cxButton4Click();   // "Отменить"

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Kinds of step kept with the undo copies: the level groups start again from their own copy.
  enum Step { kOtherStep = 0, kLevelsStep = 1, kColoursStep = 2 };

  TPictureOwner* PicOwner() const { return picOwner_; }
  void BuildPanel();
  void Connect();
  // Pictures above this many pixels are edited on the worker under the wait window.
  static constexpr qint64 kInlinePixels = qint64(2) << 20;
  // Shows picture as the result of step made on the picture before: that one becomes an undo
  // entry, kept as a copy or as the step to make it again (TUndoStack).
  void ApplyStep(const QImage& result, const TUndoStack::Redo& step);
  // Makes the whole picture from the page (on the worker) unless it is in hand; false, said
  // to the user, when it cannot be held.
  bool EnsureFullPicture();
  // step over the whole picture (on the worker when large), then ApplyStep.
  void RunStep(const TUndoStack::Redo& step);
  void Show(const QImage& picture);
  // Shows the page's frame from its copy reduced to DecodeBox (full is its own size).
  void ShowReduced(const QImage& reduced, QSize full);
  // Keeps file (the mapped bytes of the page shown) and lets the one before go.
  void HoldFile(std::shared_ptr<const TMappedFile> file);
  // Trims the mapped file while something reads it (a decode on a worker), and a last time
  // after.
  void KeepTrimming();
  // The view wants the part region sharper: decoded on a worker, the latest wish only.
  void DetailWanted(const QRect& region, const QSize& box);
  void StartDetail();
  void DetailLanded(const QImage& detail, const QRect& region, int generation);
  void SetChanged(bool changed);
  // job on a worker thread under the wait window; this thread waits in a local loop that
  // takes no user input. A null picture when the job failed.
  QImage RunWorker(const std::function<QImage()>& job);
  // A level bar being dragged shows its latest position on a screen-sized copy; the whole
  // picture follows once the bar is released (or at once for a move by key or click).
  void LevelBarMoved(QSlider* bar, Step step);
  // The group's starting picture, pushed as an undo copy when a new run of the group begins.
  QImage LevelBase(Step step);
  struct LevelSetting {
    Step step;
    int a, b, c;  // the group's three bars
  };
  LevelSetting Setting(Step step) const;
  static QImage LevelResult(const QImage& base, const LevelSetting& setting);
  void PreviewLevelGroup(Step step);
  void ApplyLevelGroup(Step step);
  // A preview still on view is applied to the whole picture.
  void FinishLevels();
  void ResetBars(bool all);
  // The questions before a save replaces a multi-page file by its first page, or writes a
  // picture of more than 8 bits a sample with 8; true to go on.
  bool ConfirmFirstPageOnly();
  bool ConfirmDepth();
  // The picture encoded as a file of type ftype of the page's kind, on a worker thread.
  QByteArray EncodePicture(int ftype);
  // Stores the picture into the page it came from; false when nothing was stored.
  bool StoreIntoPage();
  int FilterIndex() const;
  void ApplyZoomChoice();

  TPictureOwner* picOwner_;
  QImage picture_;
  TUndoStack undo_;
  int frames_ = 1;
  int frame_ = 0;
  bool readOnly_ = false;
  QByteArray stream_;  // the loaded page's file, for its other frames
  // Where stream_'s bytes live when it is mapped; every task that reads stream_ holds it too.
  std::shared_ptr<const TMappedFile> file_;
  // Gives the mapped file's pages back while it is read (the system's file cache keeps them).
  QTimer* trimTimer_;
  std::optional<ImageFormat> format_;
  TPictureKind kind_;
  QImage previewBase_;  // the level group's starting picture at screen size
  QString pageGuid_;
  QRect lastSelection_;
  Step lastLevelStep_ = kOtherStep;  // the level group whose run made the picture on view
  QTimer* levelTimer_;
  Step pendingLevel_ = kOtherStep;
  QSize decodeBox_;
  // Counts what the view was given: a sharper part decoded for an earlier one is dropped.
  int viewGeneration_ = 0;
  bool detailBusy_ = false;
  std::optional<std::pair<QRect, QSize>> wantedDetail_;
};

}  // namespace kelpo
