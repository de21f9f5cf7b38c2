#pragma once
// One field of a query's or dataset's current row. Reading a NULL as a number is an error
// (IsNull tells it, AsIntegerOr gives a fallback); NULL text reads as an empty string and a
// NULL date-time as an invalid QDateTime. Writing is for datasets in edit or insert (and for
// calculated fields while they are calculated).
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/db/fielddesc.h"
#include "platform/db/fieldtype.h"

namespace kelpo::db {

class Field;

// Where a field's value lives: the row a query or dataset stands on.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // The value, blobs read (Memo as QString, Blob as QByteArray); invalid for NULL.
  virtual QVariant FieldData(const Field& field) const = 0;
  // Stores a value already converted to the field's type. Throws when the row cannot change.
  virtual void SetFieldData(Field& field, const QVariant& value) = 0;
};

class Field {
 public:
  Field(RecordSource* source, int index, const FieldDesc& desc, bool calculated = false);

  QString FieldName() const { return desc_.name; }
  FieldType DataType() const { return desc_.type; }
  // Characters of a text field, bytes of a byte field, 0 otherwise.
  int Size() const { return desc_.size; }
  int Index() const { return index_; }
  bool Calculated() const { return calculated_; }
  // The table the column comes from; empty for expressions and calculated fields.
  QString RelationName() const { return desc_.relation; }
  const FieldDesc& Desc() const { return desc_; }

  // Caption for grids; the field name unless set.
  QString DisplayLabel() const { return displayLabel_.isEmpty() ? desc_.name : displayLabel_; }
  void SetDisplayLabel(const QString& label) { displayLabel_ = label; }
  // Format of DisplayText for date-times and numbers in the notation the program's forms use:
  // "dd.mm.yyyy hh:mm" (mm after hh is minutes, nn is minutes too), "0.00" for two decimals.
  QString DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const QString& format) { displayFormat_ = format; }

  bool IsNull() const;
  QVariant Value() const;
  QString AsString() const;
  int AsInteger() const;
  int AsIntegerOr(int fallback) const;
  qint64 AsInt64() const;
  qint64 AsInt64Or(qint64 fallback) const;
  double AsDouble() const;
  QDateTime AsDateTime() const;
  QByteArray AsBytes() const;
  bool AsBoolean() const;
  // The value as a grid or editor shows it (locale, display format); empty for NULL.
  QString DisplayText() const;
  // AsString and DisplayText of a value of this field that was read already.
  QString TextOf(const QVariant& v) const;
  QString DisplayTextOf(const QVariant& v) const;

  void Clear();  // sets NULL
  // Text for a number or date field is converted; text that does not convert is an error.
  void SetAsString(const QString& v);
  void SetAsInteger(int v);
  void SetAsInt64(qint64 v);
  void SetAsDouble(double v);
  void SetAsDateTime(const QDateTime& v);
  void SetAsBytes(const QByteArray& v);
  void SetValue(const QVariant& v);

  // The value converted to this field's type, as SetValue stores it; throws DbError.
  QVariant Converted(const QVariant& v) const;

 private:
  [[noreturn]] void NullAsNumber() const;
  qint64 WholeNumber(const QVariant& v) const;

  RecordSource* source_;
  int index_;
  FieldDesc desc_;
  bool calculated_;
  QString displayLabel_;
  QString displayFormat_;
};

// A display format of the forms' notation as a QDateTime format.
QString QtDateTimeFormat(const QString& format);

}  // namespace kelpo::db
