#pragma once
// The file form (frame code 46): one archival file at a time. Ten kind tabs choose the file's
// kind (KTYPE -1 to -10) and with it the field panel shown; the bottom tabs switch between the
// file's fields ("Дело") and its page strip ("Файлы"). The reference books are open while the
// form is the shown frame.
#include <QList>

#include "frames/baseformframe.h"

class QLabel;
class QTabBar;

namespace kelpo {

class TBaseDeloFrame;
class TKelpoImagesFrame;

class TKelpoDeloForm : public TBaseFormFrame {
  Q_OBJECT
 public:
  explicit TKelpoDeloForm(QWidget* owner);
  ~TKelpoDeloForm() override;

  QTabBar* TabControl1 = nullptr;  // the kind tabs: tab i stands for KTYPE -(i + 1)
  QLabel* InfoPanel = nullptr;
  QList<TBaseDeloFrame*> DeloFrames;  // item k - 1 serves kind k; children of the form
  TKelpoImagesFrame* ImagesFrame = nullptr;  // "imfr1", the only item of Frames

  void SetDataSet(db::Dataset* ds, db::DataSource* source) override;
  void UpdateButtons() override;
  void ShowFrame() override;
  // Posts the file being typed (an error keeps the form), then closes the reference books.
  void ExitFrame() override;
  void ExecuteQuery() override;
  void LoadFrame() override;
  void FrameResize() override;

  // A new file: the next free number and the current file's kind; the focus goes to "№ дела".
  void AppendBtnClick() override;
  // The file list's counted deletion, with the counts read anew from the database.
  void DelBtnClick() override;
  void TabControl1Change();
  void SetReadOnly(bool Value) override;

  // The panel of the chosen kind tab.
  TBaseDeloFrame* KindPanel() const;

 private:
  // The first field of the kind panel shown, the number, takes the focus: on a new file whose
  // number is still the one proposed, with that number selected, so that the first key
  // replaces it; otherwise with the caret at the end.
  void FocusKindPanel();
  // A new file whose number is still the one "Добавить" proposed.
  bool ProposalStands() const;
  // InfoPanel's caption from the current file.
  void ShowInfo();

  bool KindTabSync = false;        // the form sets the kind tab from the record
  bool KindTabUserChange = false;  // a kind chosen by the user is being written into KTYPE
  int ProposedNumber = 0;          // the number "Добавить" gave the new file
};

}  // namespace kelpo
