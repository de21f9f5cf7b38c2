#pragma once
// A date editor bound to one field, with its caption label and a calendar drop-down (the
// button at the right, Alt+Down or F4). The date is typed in the locale's short date format
// (day and month may have one digit); an empty text is an empty date, stored as NULL.
//
// A complete date is written at once; a text that is no date yet stays in the editor and the
// post fails with a message that shows the expected form, so nothing typed is lost. A
// date-time field keeps its time of day when the date changes.
//
// In the date-and-time mode (ShowTime) the text is the short date, a blank and hh:mm; a date
// typed without a time stands for 00:00.
#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>

#include "controls/captionlabel.h"
#include "controls/databinding.h"

class QAction;
class QCalendarWidget;

namespace kelpo {

class TaDBDateEdit : public QLineEdit, public TCaptionLabel, public TDataBinding {
  Q_OBJECT
 public:
  explicit TaDBDateEdit(QWidget* parent = nullptr);
  ~TaDBDateEdit() override;

  // The date the text stands for; invalid for an empty text and for a text that is no date.
  QDate Date() const;
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool on);
  // Shows the date (an invalid one empties the editor) as the user would pick it.
  void SetDate(const QDate& date);

  // A text in the default locale's short date format, day and month of one or two digits.
  static QDate ParseDate(const QString& text);
  static QString DateText(const QDate& date);
  // The short date, optionally followed by blanks and a time h:mm (00:00 without one);
  // invalid when either part is wrong.
  static QDateTime ParseDateTime(const QString& text);
  static QString DateTimeText(const QDateTime& value);

  // The calendar drop-down while it is open, else nullptr.
  QCalendarWidget* Calendar() const;
  void ShowCalendar();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void DataChange();
  void UpdateData();

  QAction* FCalendarAction;
  QPointer<QCalendarWidget> FCalendar;
  bool FShowTime = false;
};

}  // namespace kelpo
