#pragma once
// The reference-book window: the entries of one book in a grid with a navigator, where the
// user adds, edits and deletes them. It works on the data source it is given (the book's
// dataset that the lookup editors' drop-down lists show too, so changes show there at once)
// and changes the book only.
//
// Shown modally and freed by whoever opened it. Closing posts an entry being typed; when that
// post fails the error is shown and the window stays open with the entry, so nothing typed is
// lost (the navigator's "Отмена" drops it).
#include <QDialog>
#include <QStringList>
#include <memory>

#include "controls/fielddatalink.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace kelpo {

class TSpravGrid;

// The navigator's buttons, by index as the navigator numbers them.
enum TNavigatorButton {
  nbFirst,
  nbPriorPage,
  nbPrior,
  nbNext,
  nbNextPage,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh,
  nbCount
};

class TSpravForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSpravForm(QWidget* owner = nullptr);
  ~TSpravForm() override;

  // Notices of the book's data source while the window is visible; attached by ExecuteQuery.
  std::unique_ptr<TFieldDataLink> DataLink;
  // Only whether CountSQL has lines counts: the count panel shows then.
  QStringList CountSQL;
  QStringList ExistCountSQL;

  // The window's caption: "Справочник" and the caption in double quotes.
  void SetCaption(const QString& caption);
  // The book the grid shows (not owned) and the field of its one column.
  void SetDataSource(db::DataSource* source);
  void SetListField(const QString& fieldName);

  // The record number of the book's current entry into the count panel.
  void UpdateButtons();
  // Attaches DataLink to the grid's data source.
  void ExecuteQuery();

  TSpravGrid* Grid() const { return FGrid; }
  QToolButton* NavigatorButton(TNavigatorButton button) const { return FNavButtons[button]; }

  // A navigator button was pressed: Delete (after "Удалить?"), Post, Cancel and Refresh are
  // the window's own and set done; every other button is left to the navigator.
  void DBGridNavigatorButtonsButtonClick(int buttonIndex, bool& done);
  void BitBtn1Click();

  // Posts an entry being typed before the window closes; false keeps it open.
  bool FormCloseQuery();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FormShow();
  void NavigatorClicked(int buttonIndex);
  void NavigatorAction(int buttonIndex);
  void UpdateNavigator();
  db::Dataset* BookDataSet() const;

  TSpravGrid* FGrid;
  QToolButton* FNavButtons[nbCount] = {};
  QWidget* FCountPanel;
  QLabel* FRecNoLabel;
  QWidget* FPanel1;
  QPushButton* FBitBtn1;
};

}  // namespace kelpo
