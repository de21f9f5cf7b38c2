#pragma once
// A reference-book field editor with its caption label. The bound field holds the key (GUID)
// of an entry of a book (a dataset of KSPRAV rows); the editor shows the entry's text, lists
// the book in a drop-down (button 0, Alt+Down or F4), takes a text typed freely and opens the
// reference-book window with its "Справочник" button (SpravButtonIndex).
//
// A typed text is checked when the user leaves the editor or presses Enter, and before the
// bound record is posted: blanks are trimmed; an empty text clears the field (NULL); a text
// found in the book (comparing Latin letters a-z without case, every other character exactly)
// makes that entry the value; any other text becomes a new entry of the book at once
// (inserted and committed through the book's dataset) and the value is its key. An entry that
// cannot be added leaves the field as it was, the typed text in the editor and the book
// without a half-made row; the error goes to the user (or fails the post).
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "controls/alookupcomboboxproperties.h"
#include "controls/captionlabel.h"
#include "controls/databinding.h"

class QLineEdit;
class QListView;
class QToolButton;

namespace kelpo::db {
class DatasetModel;
}

namespace kelpo {

class TSpravForm;

class TaDBLookupComboBox : public QWidget, public TCaptionLabel, public TDataBinding {
  Q_OBJECT
 public:
  explicit TaDBLookupComboBox(QWidget* parent = nullptr);
  ~TaDBLookupComboBox() override;

  TaLookupComboBoxProperties& Properties() { return *FProperties; }
  const TaLookupComboBoxProperties& Properties() const { return *FProperties; }

  // The bound record; a source whose dataset is the book's is refused as
  // Properties().SetListSource refuses the reverse.
  void SetDataSource(db::DataSource* source) override;

  // The text the editor shows (an entry's text, or what the user is typing).
  QString Text() const;
  QLineEdit* LineEdit() const { return FEdit; }
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  QToolButton* Button(int index) const { return FButtons.value(index); }

  bool isReadOnly() const { return FReadOnly; }
  // Read-only: no typing and no choosing; the "Справочник" button still opens the window.
  void setReadOnly(bool on);

  int SpravButtonIndex() const { return FSpravButtonIndex; }
  void SetSpravButtonIndex(int index) { FSpravButtonIndex = index; }
  // The reference-book window's outer size.
  int SHeight() const { return FSHeight; }
  void SetSHeight(int height) { FSHeight = height; }
  int SWidth() const { return FSWidth; }
  void SetSWidth(int width) { FSWidth = width; }
  // Handed to the window (copies).
  QStringList CountSQL() const { return FCountSQL; }
  void SetCountSQL(const QStringList& lines) { FCountSQL = lines; }
  QStringList ExistCountSQL() const { return FExistCountSQL; }
  void SetExistCountSQL(const QStringList& lines) { FExistCountSQL = lines; }

  // The reference-book window while it is open, else nullptr.
  QPointer<TSpravForm> SpravForm;

  // What a press of button index does: the window for SpravButtonIndex, the drop-down list
  // for button 0; then Properties().OnButtonClick.
  void ButtonClick(int index);
  void DropDown();
  void CloseUp();
  // The drop-down list while it is open, else nullptr.
  QListView* DropDownList() const;
  // Takes the entry at row (0-based) of the book as the value.
  void ChooseRow(int row);
  // Checks a typed text now, as leaving the editor does; errors are shown.
  void ValidateText();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowSprav();
  void ShowValue();
  void UpdateData();
  db::Dataset* ListDataSet() const;
  // The text of a field of the book's row (0-based).
  QString ListValue(int row, const QString& fieldName) const;
  // Row of the book whose key field holds key; -1 when none.
  int RowOfKey(const QString& key) const;
  // Row of the book whose text matches text; -1 when none.
  int RowOfText(const QString& text) const;
  // Adds text to the book (committed) and returns the new entry's key.
  QString AddEntry(const QString& text);
  // After the window: a key the book no longer holds is not written back into the record.
  void DropVanishedKey();
  bool PopupEvent(QEvent* event);

  TaLookupComboBoxProperties* FProperties;
  QLineEdit* FEdit;
  QList<QToolButton*> FButtons;
  TFieldDataLink FListLink;
  QListView* FPopup = nullptr;
  db::DatasetModel* FPopupModel = nullptr;
  QSize FPopupSized;  // the size the user gave a sizeable list; invalid until then
  QSize FPopupPlaced;  // the size the list was last given here, which is not the user's
  bool FReadOnly = false;
  bool FValidating = false;
  int FSpravButtonIndex = 1;
  int FSHeight = 470;
  int FSWidth = 470;
  QStringList FCountSQL;
  QStringList FExistCountSQL;
};

}  // namespace kelpo
