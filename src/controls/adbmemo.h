#pragma once
// A multi-line text editor bound to one field (a memo or a text column), with its caption
// label. Typing puts the dataset into edit and writes the field at once; an empty memo stays
// empty, not NULL. Pasted text keeps its line breaks, each stored as one LF whatever the
// source wrote (CR LF, CR). Checked for spelling as the user types when the program has a spell checker.
#include <QPlainTextEdit>

#include "controls/captionlabel.h"
#include "controls/databinding.h"

namespace kelpo {

class TaDBMemo : public QPlainTextEdit, public TCaptionLabel, public TDataBinding {
  Q_OBJECT
 public:
  explicit TaDBMemo(QWidget* parent = nullptr);
  ~TaDBMemo() override;

 protected:
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void DataChange();
  void UpdateData();
  void TextChanged();

  // The text as last shown or typed: a change signal without a change of text (marks of the
  // spell checker, a reload) is no edit.
  QString FText;
  bool FLoading = false;
};

}  // namespace kelpo
