#pragma once
// The page-image strip of a catalogue record (archival file, document or card): the record's
// pages from IMAGES as a strip of thumbnails, navigation, the status line of the selected page
// and its annotation. The owning record form calls SetDataSet with its dataset and data source;
// between ShowFrame and ExitFrame the strip follows that dataset's current record.
//
// Adding, deleting, reordering, saving, scanning and the full-screen view belong to other
// classes: their buttons are here and follow the button rules, but do nothing yet.
#include <QString>
#include <memory>
#include <vector>

#include "controls/fielddatalink.h"
#include "frames/baseframe.h"
#include "images/imbuttonsstate.h"
#include "images/smallimage.h"
#include "platform/db/query.h"

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace kelpo {

namespace db {
class Dataset;
class DataSource;
}  // namespace db

class TPatternLabel;
class TThumbnailModel;

class TKelpoImagesFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TKelpoImagesFrame(QWidget* owner);
  ~TKelpoImagesFrame() override;

  // The owning form's dataset and data source; the current record's GUID owns the pages.
  void SetDataSet(db::Dataset* dataSet, db::DataSource* dataSource);

  TFieldDataLink DataLink;
  QString SelectSQL;
  QString CountSQL;
  db::Dataset* ParentDataSet = nullptr;
  db::DataSource* ParentDataSource = nullptr;
  QString ParentGuid;     // the record whose pages are loaded
  QString CurParentGuid;  // the current parent record as ShowFrame last saw it
  std::vector<TSmallImage> ImagesAr;
  bool ReadOnly = false;
  bool ShowFr = false;
  bool ShowInfoPanel = false;
  bool ShowAnPanel = false;
  int HeightInfoPanel = 65;
  bool MultiAdd = false;
  bool ShowCaptionPanel = false;
  TImButtonsState ButStates;

  void UpdateButtons() override;
  void ShowFrame() override;
  void ExitFrame() override;
  void FrameResize() override;

  virtual void LoadImages();
  // The caption under a thumbnail.
  virtual QString LoadSmallImage(const TSmallImage& Im) const;
  virtual void FillStatus();
  virtual void FillStatus2(int idx);
  virtual void LoadCaption() {}
  // Reads the page's file into *Stream and its thumbnail into *SmallStream (either may be
  // null, not both) in one statement; false on any error.
  virtual bool GetImage(const TSmallImage& Im, QByteArray* Stream, QByteArray* SmallStream = nullptr);
  virtual void CalcButtonStates();

  // The page at strip position idx; an empty record when there is none.
  TSmallImage ImageByIndex(int idx) const;
  // The selected strip position; -1 without a selection.
  int Selected() const;

  void FirstBtnClick();
  void PrevBtnClick();
  void NextBtnClick();
  void LastBtnClick();
  void RefreshBtnClick();
  void ImageMViewImageSelect(int idx);

  QListView* ImageMView = nullptr;
  QWidget* TopPanel = nullptr;
  QPushButton *FirstBtn, *PrevBtn, *NextBtn, *LastBtn, *AppBtn, *MultiAddBtn, *SBtn, *SaveAllBtn, *ScanBtn,
      *DBtn, *ClearBtn, *RefreshBtn, *FullBtn, *CloseBtn;
  QWidget* InfoPanel = nullptr;
  QLabel *CityLabel, *CodeLabel, *NameLabel;
  QWidget* AnPanel = nullptr;
  QLineEdit* AnEdit = nullptr;
  QToolButton* AnEditButton = nullptr;
  QWidget* Panel = nullptr;
  QToolButton *Button1, *Button2;
  QWidget* StatusPanel = nullptr;
  TPatternLabel* SLabel = nullptr;
  QLabel* LockPic = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* CapPanel = nullptr;

 private:
  void CreateWidgets();
  QPushButton* AddButton(const char* name, const QString& text, const QString& hint);
  // The parent dataset is set and holds no records.
  bool ParentEmpty() const;
  QString ParentCurrentGuid() const;
  void ClearStrip();
  void Select(int idx);
  void AfterMove();
  void SetNoData();

  db::Query IQuery;
  std::unique_ptr<TThumbnailModel> model_;
};

}  // namespace kelpo
