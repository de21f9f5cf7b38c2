#pragma once
// "Аннотация": the annotation of one page typed in a memo over the strip's Anno dataset, with
// Post, Cancel and Refresh buttons. Closing while the text is being typed saves it; when that
// save fails the dialog stays open with the text and the error shown.
#include <QDialog>

#include "controls/fielddatalink.h"

class QPushButton;
class QToolButton;

namespace kelpo {

namespace db {
class DataSource;
}

class TaDBMemo;

class TAnnoDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAnnoDialog(QWidget* owner);
  ~TAnnoDialog() override;

  // The strip's DSAnno; set before the dialog is shown.
  db::DataSource* DataSource = nullptr;

  // Posts a row being typed; false (after the error was shown) keeps the dialog open.
  bool FormCloseQuery();
  void cxButton2Click();

  TaDBMemo* cxDBMemo1;
  QToolButton *PostBtn, *CancelBtn, *RefreshBtn;
  QPushButton* cxButton2;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  // Binds the memo and the buttons to DataSource.
  void FormActivate();
  void NavigatorClick(QToolButton* button);
  void UpdateNavigator();

  TFieldDataLink navLink_;
};

}  // namespace kelpo
