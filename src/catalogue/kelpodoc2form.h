#pragma once
// The catalogue-card form (frame code 50): one card at a time, in the card list's order and
// under its filters (both show the same dataset). The bottom tabs switch between the card's
// fields ("Карточка") and its page strip ("Файлы"), where a caption panel shows the card's
// cipher and contents.
#include "frames/baseformframe.h"

namespace kelpo {

class TDocs2;
class TKelpoImagesFrame;
class TaDBLabel;

class TKelpoDoc2Form : public TBaseFormFrame {
  Q_OBJECT
 public:
  explicit TKelpoDoc2Form(QWidget* owner);

  QFrame* InfoPanel = nullptr;       // 45 high, on "Файлы" only
  TaDBLabel* cxDBLabel1 = nullptr;   // CODE
  TaDBLabel* cxDBLabel2 = nullptr;   // NAME
  TDocs2* Docs2Panel = nullptr;      // item 0 of Frames
  TKelpoImagesFrame* ImagesFrame = nullptr;  // item 1 of Frames

  void SetDataSet(db::Dataset* ds, db::DataSource* source) override;
  void UpdateButtons() override;
  void ShowFrame() override;
  // The cards under the list's filters.
  void ExecuteQuery() override;
  void LoadFrame() override;
  void FrameResize() override;

  // The inherited new record, then the focus in "№ фонда".
  void AppendBtnClick() override;
  void DelBtnClick() override;
};

}  // namespace kelpo
