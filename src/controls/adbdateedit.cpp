/*
 * Implements the field-bound date editor. DataChange writes the field into the text in the
 * locale's short date form, adding hh:mm in ShowTime mode and using the field's plain text when
 * the field holds no date. UpdateData parses the text back, stores NULL for an empty text and
 * throws a DbError that shows the expected form for a text that is no date. The static parse and
 * format helpers serve both directions. The calendar is a popup made anew on each opening, and a
 * clicked day goes through SetDate like an edit by the user.
 */
#include "controls/adbdateedit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

#include "controls/refusedtext.h"
#include "spelling/spellchecker.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"

namespace kelpo {

namespace {

QIcon CalendarIcon() {
  QPixmap pic(16, 16);
  pic.fill(Qt::transparent);
  QPainter p(&pic);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 12);
  p.fillRect(2, 3, 12, 3, QColor(180, 40, 40));
  // Three rows of dots (y 8, 10, 12), four dots each (x 3, 6, 9, 12), sit under the red band.
  for (int y = 8; y <= 12; y += 2)
    for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
  return QIcon(pic);
}

bool HoldsDate(const db::Field& field) {
  return field.DataType() == db::FieldType::DateTime || field.DataType() == db::FieldType::Date;
}

}  // namespace

TaDBDateEdit::TaDBDateEdit(QWidget* parent)
    : QLineEdit(parent), TCaptionLabel(this), FCalendarAction(new QAction(CalendarIcon(), QString(), this)) {
  FCalendarAction->setObjectName(QStringLiteral("CalendarButton"));
  addAction(FCalendarAction, QLineEdit::TrailingPosition);
  connect(FCalendarAction, &QAction::triggered, this, &TaDBDateEdit::ShowCalendar);
  FDataLink.OnDataChange = [this] { DataChange(); };
  FDataLink.OnUpdateData = [this] { UpdateData(); };
  FDataLink.OnRefused = [this] { FocusRefusedText(this); };
  // textEdited fires only for typing, not for setText, so loading a field is never reported as a
  // user change.
  connect(this, &QLineEdit::textEdited, this, [this] { FDataLink.UserChanged(); });
  if (auto* s = SpellChecker()) s->attach(this);
}

TaDBDateEdit::~TaDBDateEdit() = default;

QDate TaDBDateEdit::ParseDate(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  const QLocale locale;
  // "d" and "M" take one or two digits.
  QString format = locale.dateFormat(QLocale::ShortFormat);
  // For example, a format dd.MM.yyyy becomes d.M.yyyy, so 5.3.2024 also parses.
  format.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
  return locale.toDate(t, format);
}

QString TaDBDateEdit::DateText(const QDate& date) {
  return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

QDateTime TaDBDateEdit::ParseDateTime(const QString& text) {
  const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Runs of blanks are collapsed first and a third word makes the text invalid: "31.12.2024 13:45"
  // gives two parts, and "31.12.2024" alone gets 00:00.
  if (parts.isEmpty() || parts.size() > 2) return {};
  const QDate date = ParseDate(parts[0]);
  const QTime time = parts.size() == 2 ? QTime::fromString(parts[1], QStringLiteral("H:mm")) : QTime(0, 0);
  if (!date.isValid() || !time.isValid()) return {};
  return QDateTime(date, time);
}

QString TaDBDateEdit::DateTimeText(const QDateTime& value) {
  return value.isValid() ? DateText(value.date()) + QLatin1Char(' ') + value.time().toString(QStringLiteral("hh:mm"))
                         : QString();
}

QDate TaDBDateEdit::Date() const { return FShowTime ? ParseDateTime(text()).date() : ParseDate(text()); }

void TaDBDateEdit::SetShowTime(bool on) {
  if (FShowTime == on) return;
  FShowTime = on;
  // Redraws the text from the field in the new form.
  DataChange();
}

void TaDBDateEdit::SetDate(const QDate& date) {
  if (FShowTime) {
    // A date picked in the calendar keeps the time already typed.
    const QDateTime typed = ParseDateTime(text());
    // For example, with the text 01.02.2024 13:45 and 5 March picked, the result is 05.03.2024
    // 13:45 under a dd.MM.yyyy format.
    setText(DateTimeText(QDateTime(date, typed.isValid() ? typed.time() : QTime(0, 0))));
  } else {
    setText(DateText(date));
  }
  // setText raises no textEdited, so the change is reported here.
  FDataLink.UserChanged();
}

void TaDBDateEdit::DataChange() {
  const db::Field* field = FDataLink.GetField();
  QString value;
  if (field && !field->IsNull()) {
    if (!HoldsDate(*field)) value = field->AsString();
    else if (FShowTime) value = DateTimeText(field->AsDateTime());
    else value = DateText(field->AsDateTime().date());
  }
  // Setting only a different text keeps the caret and the selection.
  if (value != text()) setText(value);
}

void TaDBDateEdit::UpdateData() {
  db::Field* field = FDataLink.GetField();
  if (!field) return;
  if (text().trimmed().isEmpty()) {
    field->Clear();
    return;
  }
  if (FShowTime && HoldsDate(*field)) {
    const QDateTime value = ParseDateTime(text());
    if (!value.isValid()) {
      throw db::DbError(QStringLiteral("«%1» — не дата и время. Введите их так: %2")
                            .arg(text().trimmed(), DateTimeText(QDateTime(QDate(2024, 12, 31), QTime(13, 45)))));
    }
    field->SetAsDateTime(value);
    return;
  }
  const QDate date = ParseDate(text());
  if (!date.isValid()) {
    throw db::DbError(QStringLiteral("«%1» — не дата. Введите дату так: %2")
                          .arg(text().trimmed(), DateText(QDate(2024, 12, 31))));
  }
  // A column that is not a date gets the date as short-date text.
  if (!HoldsDate(*field)) {
    field->SetAsString(DateText(date));
    return;
  }
  // Only the date changes: a stored 13:45 stays, and an empty field gets 00:00.
  const QTime time = field->IsNull() ? QTime(0, 0) : field->AsDateTime().time();
  field->SetAsDateTime(QDateTime(date, time));
}

QCalendarWidget* TaDBDateEdit::Calendar() const { return FCalendar; }

void TaDBDateEdit::ShowCalendar() {
  // FCalendar is a QPointer, so a popup closed by a click outside it and deleted on close leaves
  // the pointer null, and the next call opens a new one.
  if (isReadOnly() || (FCalendar && FCalendar->isVisible())) return;
  FCalendar = new QCalendarWidget(this);
  FCalendar->setObjectName(QStringLiteral("Calendar"));
  FCalendar->setWindowFlags(Qt::Popup);
  FCalendar->setAttribute(Qt::WA_DeleteOnClose);
  const QDate shown = Date();
  if (shown.isValid()) FCalendar->setSelectedDate(shown);
  connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate& date) {
    FCalendar->close();
    FCalendar = nullptr;
    SetDate(date);
  });
  FCalendar->adjustSize();
  // The popup opens just under the editor's lower-left corner.
  FCalendar->move(mapToGlobal(QPoint(0, height())));
  FCalendar->show();
}

void TaDBDateEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
    ShowCalendar();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace kelpo
