#pragma once
// The list of catalogue cards (frame code 49) in cipher order, with two filters above the grid:
// all cards or only those with an incomplete cipher, and the fonds chosen in the fond filter
// window (kept in TEMPFONDS). Header clicks sort on the server. Opens a card in the card form
// (50), starts a new one there, deletes a card after a warning that counts its page images and
// recalculates the stored counters.
#include "frames/basetableframe.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;

namespace kelpo {

class TBackgroundCount;

class TKelpoDoc2Table : public TBaseTableFrame {
  Q_OBJECT
 public:
  // The select lines of the card dataset that hold the two filters.
  static constexpr int kCipherFilterLine = 13;
  static constexpr int kFondFilterLine = 14;

  explicit TKelpoDoc2Table(QWidget* owner);

  QFrame* FindPanel = nullptr;
  QGroupBox* KatGroup = nullptr;
  QButtonGroup* KatGroupItems = nullptr;  // ids: 0 all cards, 1 incomplete cipher
  QLabel* Label2 = nullptr;
  QLineEdit* FondButton = nullptr;          // the caption of the fond choice, read-only
  QPushButton* FondSelectButton = nullptr;  // FondButton's button 0, "Выбрать"
  QPushButton* FondResetButton = nullptr;   // FondButton's button 1, "Сброс"
  QPushButton* StatRecalcBtn = nullptr;
  TBackgroundCount* Counter = nullptr;  // the status line's count and sum

  // Cards and their page images of the filtered list into the status line, counted in the
  // background.
  void ExecuteQuery() override;
  QString GridFieldToSortField(const QString& Field, bool Desc) override;
  void FrameResize() override;

  // Opens the current card in the card form; nothing on an empty list.
  void TableDblClick();
  void AppendBtnClick() override;
  void DelBtnClick() override;
  // The stored counters of every record; then the list is read again.
  void StatRecalcBtnClick();
  // Applies the chosen item of KatGroup.
  void KatGroupClick();
  // 0: the fond filter window, then the filter by its choice; 1: no fond filter, TEMPFONDS
  // emptied.
  void FondButtonPropertiesButtonClick(QObject* Sender, int AButtonIndex);
  void FondButtonDblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reopens the list with the given text in a filter line, the controls held back.
  void SetFilterLine(int line, const QString& text);
};

}  // namespace kelpo
