#pragma once
// What the record forms of files, documents and cards share: the bottom tabs (the record's
// fields and "Файлы") with the pages picture, the caption panel of the "Файлы" tab, the switch
// of the shown sub-frame and the sorting-date rule of the start-date editor.
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QTabBar;
class QWidget;

namespace kelpo {

namespace db {
class Dataset;
}  // namespace db

class TBaseFormFrame;
class TaDBDateEdit;
class TaDBWebLabel;

// Puts the focus in editor with its text selected: a proposed number is replaced by typing.
void FocusProposal(QWidget* editor);

// The link line of the document screens: "FondPanel", 30 high, holding "aDBWebLabel3", a link
// label showing the current file's FULLCAPTION from the data module's files (hand cursor, not
// selectable). Its press calls onSelect.
struct FileLinkLine {
  QFrame* Panel;
  TaDBWebLabel* Label;
};
FileLinkLine MakeFileLinkLine(QWidget* frame);
// The link line's press: the file form on the current file.
void OpenFileForm();

// The bottom tabs: recordCaption and "Файлы", drawn at the bottom edge of the form.
void SetupBottomTabs(QTabBar& tabs, const QString& recordCaption);
// Picture 42 of the data module's image list on the tab captioned "Файлы" while the current
// record of ds has FILECOUNT above 0; no picture on every other tab.
void ShowFilesTabPicture(QTabBar& tabs, db::Dataset* ds);

// "InfoPanel": one line in bold Arial of 13 pixels, left-aligned, hidden at first.
QLabel* MakeInfoPanel(QWidget* form);
// The caption panel's line on the "Файлы" tab: prefix, the record's FULLNOMER and its title in
// quotes; empty without a record. Read only while that tab is up: the title is a blob.
void ShowRecordInfo(QLabel& info, const QTabBar& tabs, db::Dataset* ds, const QString& prefix);
// Puts the caption panel under top across width, 30 high and shown only on the "Файлы" tab;
// returns the height it takes.
int PlaceInfoPanel(QLabel& info, bool filesTab, int top, int width);

// Makes target the form's shown sub-frame: the current one is left (ExitFrame) and hidden, the
// target laid out in the form, shown (ShowFrame) and made visible. A null target shows the
// current sub-frame again.
void SwitchSubFrame(TBaseFormFrame& form, QWidget* target);

// On every key release in date1: while the record behind dataSort is being edited or inserted,
// a text that is a whole date in the locale's short format becomes the sorting date at 00:00.
// A text written as a whole date that the calendar lacks ("31.02.2020") is kept as typed, and
// a hint by date1 says once why no sorting date came of it (also its tool tip while it
// stands). Any other text changes nothing and says nothing.
void AttachSortDateRule(QLineEdit* date1, TaDBDateEdit* dataSort);
// The same rule on key release in watched (the card's cipher editors), still reading date1.
void AttachSortDateRule(QWidget* watched, QLineEdit* date1, TaDBDateEdit* dataSort);
// Why text, written as a whole date, gives no sorting date; empty for a date and for a text
// that is no whole date yet.
QString SortDateRefusal(const QString& text);
// The rule once for text; true when the sorting date was set.
bool ApplySortDate(const QString& text, TaDBDateEdit& dataSort);

}  // namespace kelpo
