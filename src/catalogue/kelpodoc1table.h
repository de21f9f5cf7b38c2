#pragma once
// The list of the documents of the current archival file (frame code 47), in sheet order,
// under a link line back to the file. Opens a document in the document form (48), starts a new
// one there, deletes one after a warning that counts its page images, clears the file's
// documents after two questions and recalculates the stored counters.
#include "frames/basetableframe.h"

class QPushButton;

namespace kelpo {

class TaDBWebLabel;
class TBackgroundCount;

class TKelpoDoc1Table : public TBaseTableFrame {
  Q_OBJECT
 public:
  explicit TKelpoDoc1Table(QWidget* owner);

  QFrame* FondPanel = nullptr;
  TaDBWebLabel* aDBWebLabel3 = nullptr;
  QPushButton* StatRecalcBtn = nullptr;
  TBackgroundCount* Counter = nullptr;  // the status line's count and sum

  // Opens the files first: the documents are those of the current file.
  void ShowFrame() override;
  // The file's documents and their page images into the status line, counted in the background.
  void ExecuteQuery() override;
  // "Добавить" only while there is a file to add to.
  void UpdateButtons() override;
  void FrameResize() override;

  void TableDblClick();
  void AppendBtnClick() override;
  void DelBtnClick() override;
  // Deletes the current file's documents after two questions; nothing, with a word to the
  // user, when the list is not bound to a file.
  void ClearBtnClick() override;
  void StatRecalcBtnClick();
  void RefreshBtnClick() override;
};

}  // namespace kelpo
