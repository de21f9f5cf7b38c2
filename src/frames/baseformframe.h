#pragma once
// The record form frame: shows one record of its dataset at a time for typing. It has the row
// of record buttons (first, previous, next, last, add, delete, save, cancel, refresh, insert
// symbol) enabled from the dataset's state, a status line with the record count and number, a
// tab control whose pages are sub-frames, a read-only mode for every editor of the frame and its
// sub-frames, and optional secondary datasets saved, cancelled and refreshed with the main one.
//
// A record being typed is never thrown away by the frame: leaving the form (ExitFrame),
// refreshing and destroying it post it. A post that fails leaves the record in edit with
// everything typed. User-interface thread only.
#include <QList>
#include <memory>
#include <vector>

#include "frames/basepanelframe.h"
#include "frames/buttonsstate.h"

class QLabel;
class QPushButton;
class QTabBar;

namespace kelpo {

namespace db {
class DataLink;
}  // namespace db

class TPatternLabel;

class TBaseFormFrame : public TBasePanelFrame {
  Q_OBJECT
 public:
  explicit TBaseFormFrame(QWidget* owner);
  // Posts a record being typed; a failure is shown to the user, never thrown.
  ~TBaseFormFrame() override;

  QLabel* TopPanel = nullptr;
  QPushButton* FirstBtn = nullptr;
  QPushButton* PrevBtn = nullptr;
  QPushButton* NextBtn = nullptr;
  QPushButton* LastBtn = nullptr;
  QPushButton* AppendBtn = nullptr;
  QPushButton* DelBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QFrame* StatusPanel = nullptr;
  QLabel* LockPic = nullptr;
  QPushButton* RefreshBtn = nullptr;
  QTabBar* TabControl = nullptr;  // placed by descendants, with the sub-frames
  TPatternLabel* SLabel = nullptr;
  QPushButton* SymbolBtn = nullptr;

  std::vector<std::unique_ptr<db::DataLink>> DataLinks;  // one per DataSources entry (InitArrays)
  QList<QWidget*> Frames;          // sub-frames of the tab control; children of the frame
  QWidget* CurrentFrame = nullptr;  // the sub-frame shown, or none
  std::vector<db::Dataset*> DataSets;  // entry 0 stands for the main dataset; 1 and up secondary
  std::vector<db::DataSource*> DataSources;  // their changes also update the buttons
  bool UseDSArray = false;
  TButtonsState ButStates;

  Kind FrameKind() const override { return Kind::Form; }

  // Called once by this class's constructor. A C++ constructor runs only its own class's
  // version, so a descendant adjusts its components in its own constructor.
  virtual void UpdateComponents() {}
  // Locks (true) or unlocks every editor of the frame and of its sub-frames.
  virtual void SetReadOnly(bool Value);
  // The tab control's page changed: descendants switch CurrentFrame among Frames.
  virtual void LoadFrame() {}
  // Makes DataLinks for DataSources when UseDSArray is set.
  virtual void InitArrays();
  virtual void CalcButtonStates();

  void UpdateButtons() override;
  void ShowFrame() override;
  // Posts a record being typed (an error leaves this function and the record in edit), tells
  // the sub-frames, closes the secondary datasets.
  void ExitFrame() override;
  void ExecuteQuery() override;
  void FrameResize() override;

  // Sets the read-only state of the editors of frame: the reference-book lookup editors, every
  // widget with a "readOnly" property (line editors and memos, the program's own text, memo and
  // date editors among them), check boxes, radio buttons (disabled) and grids (no editing).
  // Nested content frames are left to their own call.
  static void SetReadOnlyFrame(QWidget* Frame, bool Value);

  virtual void FirstBtnClick();
  virtual void PrevBtnClick();
  virtual void NextBtnClick();
  virtual void LastBtnClick();
  virtual void AppendBtnClick();
  virtual void DelBtnClick();
  virtual void SaveBtnClick();
  virtual void CancelBtnClick();
  virtual void RefreshBtnClick();
  virtual void SymbolBtnClick();
  void TabControlChange();
  // Posts the record being typed before "Добавить" starts the next; a record added that way
  // is counted as "Сохранить" counts it.
  void PostBeforeAppend();

 private:
  bool Editing(const db::Dataset* ds) const;
  // The secondary datasets: DataSets from entry 1 on, without empty entries.
  std::vector<db::Dataset*> Secondary() const;
  void RefreshAfterChange();
};

}  // namespace kelpo
