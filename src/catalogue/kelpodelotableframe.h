#pragma once
// The list of archival files (frame code 36), in file-number order: opens a file in the file
// form (46), starts a new one there, deletes a file after a warning that counts its documents
// and page images, and recalculates the stored counters of every catalogue record.
#include "frames/basetableframe.h"

class QPushButton;

namespace kelpo {

class TBackgroundCount;
class TIncrementalSearch;

class TKelpoDeloTableFrame : public TBaseTableFrame {
  Q_OBJECT
 public:
  explicit TKelpoDeloTableFrame(QWidget* owner);

  QPushButton* StatRecalcBtn = nullptr;
  TIncrementalSearch* NumberSearch = nullptr;  // typing in the grid finds a file by "Номер"
  TBackgroundCount* Counter = nullptr;         // the status line's count and sums

  // Header clicks never re-sort this list.
  void ShowFrame() override;
  // Files, sheets, documents and the files' own page images into the status line, counted in
  // the background.
  void ExecuteQuery() override;

  // Opens the current file in the file form; nothing on an empty list.
  void TableDblClick();
  void AppendBtnClick() override;
  void DelBtnClick() override;
  // The five counters of every record from the images and the records under it; then the
  // list is read again.
  void StatRecalcBtnClick();

  // The list of what goes with a file: "<d> документ(а/ов)\r<f> файл(а/ов)\r", empty when
  // nothing does.
  static QString DependentsText(int documents, int pageImages);
};

}  // namespace kelpo
