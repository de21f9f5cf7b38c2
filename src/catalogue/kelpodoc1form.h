#pragma once
// The document form (frame code 48): one document of the current archival file at a time,
// under a link line back to the file; the bottom tabs switch between its fields ("Документ")
// and its page strip ("Файлы"). Without any file the form is locked: nothing can be typed or
// added. Every saved change re-reads the file's row, so that its counters stay current.
#include "frames/baseformframe.h"

class QLabel;

namespace kelpo {

class TDocs1;
class TKelpoImagesFrame;
class TaDBWebLabel;

class TKelpoDoc1Form : public TBaseFormFrame {
  Q_OBJECT
 public:
  explicit TKelpoDoc1Form(QWidget* owner);

  QFrame* FondPanel = nullptr;
  TaDBWebLabel* aDBWebLabel3 = nullptr;
  QLabel* InfoPanel = nullptr;
  TDocs1* Docs1Panel = nullptr;              // item 0 of Frames
  TKelpoImagesFrame* ImagesFrame = nullptr;  // "imfr1", item 1 of Frames

  void SetDataSet(db::Dataset* ds, db::DataSource* source) override;
  void UpdateButtons() override;
  void ShowFrame() override;
  void ExitFrame() override;
  void ExecuteQuery() override;
  void LoadFrame() override;
  void FrameResize() override;

  // A new document numbered after the file's highest sheet number in the job file.
  void AppendBtnClick() override;
  void DelBtnClick() override;
  void SaveBtnClick() override;
  void RefreshBtnClick() override;

 private:
  void ShowInfo();

  bool FLocked = false;  // the editors are read-only because there is no file
};

}  // namespace kelpo
