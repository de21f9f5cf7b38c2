/*
 * Gives typed access to one column of the row a RecordSource stands on. The Field holds no value
 * itself: every getter fetches it again through FieldData, and every setter runs it through
 * Converted before SetFieldData, so the source only receives values already of the field's type.
 * NullAsNumber and WholeNumber are the shared NULL and integer rules of the getters. TextOf gives
 * plain text; DisplayTextOf gives locale- and format-dependent text, with QtDateTimeFormat
 * translating the forms' notation.
 */
#include "platform/db/field.h"

#include <QLocale>
#include <limits>

#include "platform/db/dberror.h"

namespace kelpo::db {

Field::Field(RecordSource* source, int index, const FieldDesc& desc, bool calculated)
    : source_(source), index_(index), desc_(desc), calculated_(calculated) {}

bool Field::IsNull() const { return !source_->FieldData(*this).isValid(); }

QVariant Field::Value() const { return source_->FieldData(*this); }

void Field::NullAsNumber() const {
  throw DbError(QStringLiteral("Поле %1 пусто (NULL) и не может быть прочитано как число").arg(desc_.name));
}

// Integer variants pass through, bools give 1 or 0, and doubles round to the nearest whole number
// (2.6 gives 3). Anything else is read as trimmed text, so " 42 " gives 42 while "4.2" or "abc"
// throws.
qint64 Field::WholeNumber(const QVariant& v) const {
  bool ok = false;
  qint64 x = 0;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
      return v.toLongLong();
    case QMetaType::Bool:
      return v.toBool() ? 1 : 0;
    case QMetaType::Double:
      return qRound64(v.toDouble());
    default:
      x = v.toString().trimmed().toLongLong(&ok);
      if (!ok)
        throw DbError(QStringLiteral("Значение «%1» поля %2 не является целым числом").arg(v.toString(), desc_.name));
      return x;
  }
}

QString Field::AsString() const { return TextOf(Value()); }

// Numbers get no locale grouping. A non-blob byte value shows as uppercase hex (bytes 0x0A 0xFF
// give "0AFF") and a blob as UTF-8. A double takes its shortest round-trip form with a dot, and a
// bool shows as 1 or 0; only dates and times use the locale.
QString Field::TextOf(const QVariant& v) const {
  if (!v.isValid()) return QString();
  switch (v.typeId()) {
    case QMetaType::QByteArray:
      return desc_.type == FieldType::Blob ? QString::fromUtf8(v.toByteArray())
                                           : QString::fromLatin1(v.toByteArray().toHex().toUpper());
    case QMetaType::Double:
      return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDateTime:
      return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QDate:
      return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
      return QLocale().toString(v.toTime(), QLocale::LongFormat);
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
      return v.toString();
  }
}

// Reads 64 bits first so that an out-of-range value is reported rather than wrapped: 3000000000
// throws instead of turning negative.
int Field::AsInteger() const {
  QVariant v = Value();
  if (!v.isValid()) NullAsNumber();
  qint64 x = WholeNumber(v);
  if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
    throw DbError(QStringLiteral("Значение поля %1 (%2) не помещается в целое число").arg(desc_.name).arg(x));
  return static_cast<int>(x);
}

int Field::AsIntegerOr(int fallback) const { return IsNull() ? fallback : AsInteger(); }

qint64 Field::AsInt64() const {
  QVariant v = Value();
  if (!v.isValid()) NullAsNumber();
  return WholeNumber(v);
}

qint64 Field::AsInt64Or(qint64 fallback) const { return IsNull() ? fallback : AsInt64(); }

// Numeric variants and text in C notation ("1.5") convert directly. Text that fails is tried again
// with the current locale, so a locale with a decimal comma also accepts "1,5".
double Field::AsDouble() const {
  QVariant v = Value();
  if (!v.isValid()) NullAsNumber();
  bool ok = false;
  double d = v.toDouble(&ok);
  if (!ok) d = QLocale().toDouble(v.toString().trimmed(), &ok);
  if (!ok) throw DbError(QStringLiteral("Значение «%1» поля %2 не является числом").arg(v.toString(), desc_.name));
  return d;
}

// NULL gives an invalid QDateTime, not an error. A date alone becomes its midnight, and a time
// alone is put on 1899-12-30, the same day Converted uses for times.
QDateTime Field::AsDateTime() const {
  QVariant v = Value();
  if (!v.isValid()) return QDateTime();
  switch (v.typeId()) {
    case QMetaType::QDateTime:
      return v.toDateTime();
    case QMetaType::QDate:
      return v.toDate().startOfDay();
    case QMetaType::QTime:
      return QDateTime(QDate(1899, 12, 30), v.toTime());
    default: {
      // Text in a text field: read as a date-time the way a date field takes it.
      FieldDesc d = desc_;
      d.type = FieldType::DateTime;
      // A temporary copy typed DateTime reuses Converted's text parsing; text it cannot read, and
      // non-text values such as numbers, throw DbError.
      return Field(source_, index_, d).Converted(v).toDateTime();
    }
  }
}

QByteArray Field::AsBytes() const {
  QVariant v = Value();
  if (!v.isValid()) return QByteArray();
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return v.toString().toUtf8();
}

bool Field::AsBoolean() const {
  QVariant v = Value();
  if (!v.isValid()) NullAsNumber();
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  // Any nonzero number is true; text goes through WholeNumber, so "2" is true and "yes" throws.
  return WholeNumber(v) != 0;
}

// Walks the format in runs of one letter, compared without case: "dd.mm.yyyy hh:nn" becomes
// "dd.MM.yyyy hh:mm". afterHour decides whether m is minutes or month. h sets it; d, m and y clear
// it; separators, s, n and z leave it, so the m in "hh:mm" stays minutes.
QString QtDateTimeFormat(const QString& format) {
  QString out;
  bool afterHour = false;
  for (qsizetype i = 0; i < format.size();) {
    QChar c = format[i];
    // Text in single or double quotes is copied as a Qt quoted literal; a quote without its
    // partner runs to the end of the format.
    if (c == u'\'' || c == u'"') {
      qsizetype end = format.indexOf(c, i + 1);
      if (end < 0) end = format.size();
      out += QLatin1Char('\'') + format.mid(i + 1, end - i - 1) + QLatin1Char('\'');
      i = end + 1;
      continue;
    }
    QChar lower = c.toLower();
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run].toLower() == lower) ++run;
    switch (lower.unicode()) {
      case 'd':
        out += QString(qMin<qsizetype>(run, 4), u'd');
        afterHour = false;
        break;
      case 'm':
        if (afterHour) out += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
        else out += QString(qMin<qsizetype>(run, 4), u'M');
        afterHour = false;
        break;
      case 'n':
        out += run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
        break;
      case 'y':
        out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        afterHour = false;
        break;
      case 'h':
        out += run >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
        afterHour = true;
        break;
      case 's':
        out += run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
        break;
      case 'z':
        out += QStringLiteral("zzz");
        break;
      default:
        // Other letters are quoted so that Qt does not read them as fields; other characters are
        // copied as they stand.
        if (c.isLetter()) out += QLatin1Char('\'') + QString(run, c) + QLatin1Char('\'');
        else out += QString(run, c);
        break;
    }
    i += run;
  }
  return out;
}

QString Field::DisplayText() const { return DisplayTextOf(Value()); }

// Strings and ints return before a QLocale is built, so ints show without group separators, while
// doubles and dates follow the locale.
QString Field::DisplayTextOf(const QVariant& v) const {
  if (!v.isValid()) return QString();
  switch (v.typeId()) {
    case QMetaType::QString:
      return v.toString();
    case QMetaType::Int:
      return QString::number(v.toInt());
    default:
      break;
  }
  const QLocale locale;
  switch (v.typeId()) {
    case QMetaType::QDateTime:
      if (!displayFormat_.isEmpty()) return v.toDateTime().toString(QtDateTimeFormat(displayFormat_));
      return locale.toString(v.toDateTime(), QLocale::ShortFormat);
    case QMetaType::QDate:
      if (!displayFormat_.isEmpty()) return v.toDate().toString(QtDateTimeFormat(displayFormat_));
      return locale.toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
      if (!displayFormat_.isEmpty()) return v.toTime().toString(QtDateTimeFormat(displayFormat_));
      return locale.toString(v.toTime(), QLocale::ShortFormat);
    case QMetaType::Double: {
      int decimals = -1;
      // Decimals come from the characters after the first dot of the display format ("0.00" gives
      // 2, so 3.14159 shows as 3.14 with the locale's separator). Failing that, they come from a
      // negative scale (-3 gives 3); otherwise the shortest form is used.
      qsizetype dot = displayFormat_.indexOf(u'.');
      if (dot >= 0) decimals = static_cast<int>(displayFormat_.size() - dot - 1);
      else if (desc_.scale < 0) decimals = -desc_.scale;
      if (decimals >= 0) return locale.toString(v.toDouble(), 'f', decimals);
      return locale.toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
      if (desc_.type == FieldType::Blob) return QStringLiteral("(BLOB)");
      return TextOf(v);
    default:
      return TextOf(v);
  }
}

// NULL in gives NULL out. Blank text for number and date fields is NULL too, while text fields
// keep it as empty text. bad names the value, the field and the expected kind.
QVariant Field::Converted(const QVariant& v) const {
  if (!v.isValid() || v.isNull()) return QVariant();
  const bool text = v.typeId() == QMetaType::QString;
  const QString s = text ? v.toString().trimmed() : QString();
  auto bad = [&](const QString& kind) -> DbError {
    return DbError(QStringLiteral("Значение «%1» не подходит для поля %2: нужно %3").arg(v.toString(), desc_.name, kind));
  };
  switch (desc_.type) {
    case FieldType::String:
    case FieldType::Memo:
      return v.toString();
    case FieldType::Integer:
    case FieldType::Int64: {
      if (text && s.isEmpty()) return QVariant();
      qint64 x = 0;
      try {
        x = WholeNumber(v);
      } catch (const DbError&) {
        throw bad(QStringLiteral("целое число"));
      }
      if (desc_.type == FieldType::Int64) return x;
      if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        throw bad(QStringLiteral("целое число не больше 2147483647 по модулю"));
      return static_cast<int>(x);
    }
    case FieldType::Float: {
      if (text && s.isEmpty()) return QVariant();
      bool ok = false;
      // Text is tried in the current locale first and then in C notation, so both "1,5" (in a
      // decimal-comma locale) and "1.5" are accepted.
      double d = text ? QLocale().toDouble(s, &ok) : v.toDouble(&ok);
      if (!ok && text) d = s.toDouble(&ok);
      if (!ok) throw bad(QStringLiteral("число"));
      return d;
    }
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: {
      QDateTime dt;
      if (v.typeId() == QMetaType::QDateTime) dt = v.toDateTime();
      else if (v.typeId() == QMetaType::QDate) dt = v.toDate().startOfDay();
      else if (v.typeId() == QMetaType::QTime) dt = QDateTime(QDate(1899, 12, 30), v.toTime());
      else if (text) {
        if (s.isEmpty()) return QVariant();
        const QLocale locale;
        // Formats are tried in order and the first valid parse wins: the fixed day.month.year
        // forms, then the locale's short formats, then ISO 8601.
        for (const QString& f : {QStringLiteral("dd.MM.yyyy HH:mm:ss"), QStringLiteral("dd.MM.yyyy HH:mm"),
                                 QStringLiteral("dd.MM.yyyy"), locale.dateTimeFormat(QLocale::ShortFormat),
                                 locale.dateFormat(QLocale::ShortFormat)}) {
          dt = locale.toDateTime(s, f);
          if (dt.isValid()) break;
        }
        if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
        // Only time fields also take a bare time such as "9:30" or "9:30:15", placed on
        // 1899-12-30.
        if (!dt.isValid() && desc_.type == FieldType::Time) {
          QTime t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
          if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("H:mm"));
          if (t.isValid()) dt = QDateTime(QDate(1899, 12, 30), t);
        }
      }
      if (!dt.isValid()) throw bad(QStringLiteral("дата"));
      if (desc_.type == FieldType::Date) return dt.date();
      if (desc_.type == FieldType::Time) return dt.time();
      return dt;
    }
    case FieldType::Bytes:
    case FieldType::Blob:
      if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
      return v.toString().toUtf8();
    case FieldType::Boolean:
      if (v.typeId() == QMetaType::Bool) return v.toBool();
      try {
        return WholeNumber(v) != 0;
      } catch (const DbError&) {
        throw bad(QStringLiteral("0 или 1"));
      }
    case FieldType::Unknown:
      break;
  }
  return v;
}

void Field::Clear() { source_->SetFieldData(*this, QVariant()); }
void Field::SetAsString(const QString& v) { SetValue(v); }
void Field::SetAsInteger(int v) { SetValue(v); }
void Field::SetAsInt64(qint64 v) { SetValue(v); }
void Field::SetAsDouble(double v) { SetValue(v); }
// An invalid date-time and a null byte array are stored as NULL; an empty but non-null byte array
// stays an empty value.
void Field::SetAsDateTime(const QDateTime& v) { SetValue(v.isValid() ? QVariant(v) : QVariant()); }
void Field::SetAsBytes(const QByteArray& v) { SetValue(v.isNull() ? QVariant() : QVariant(v)); }
// Conversion happens before SetFieldData, so a value that does not convert throws without reaching
// the source.
void Field::SetValue(const QVariant& v) { source_->SetFieldData(*this, Converted(v)); }

}  // namespace kelpo::db
