#pragma once
// Named parameters of a statement (:NAME). A name used twice is one parameter. Values are
// typed by what was set: text, integer, 64-bit integer, float, date-time, date, time, bytes;
// an unset or cleared parameter is NULL.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kelpo::db {

class Param {
 public:
  explicit Param(const QString& name) : name_(name) {}
  QString Name() const { return name_; }

  void SetNull() { value_ = QVariant(); }
  void SetString(const QString& v) { value_ = v; }
  void SetInteger(int v) { value_ = v; }
  void SetInt64(qint64 v) { value_ = v; }
  void SetDouble(double v) { value_ = v; }
  void SetDateTime(const QDateTime& v) { value_ = v.isValid() ? QVariant(v) : QVariant(); }
  void SetDate(const QDate& v) { value_ = v.isValid() ? QVariant(v) : QVariant(); }
  void SetTime(const QTime& v) { value_ = v.isValid() ? QVariant(v) : QVariant(); }
  // Bytes go to a blob or an OCTETS column unchanged; a null QByteArray is NULL.
  void SetBytes(const QByteArray& v) { value_ = v.isNull() ? QVariant() : QVariant(v); }
  // Any of the types above; an invalid QVariant is NULL.
  void SetValue(const QVariant& v);

  bool IsNull() const { return !value_.isValid(); }
  QVariant Value() const { return value_; }

 private:
  QString name_;
  QVariant value_;
};

class Params {
 public:
  Params();
  ~Params();
  Params(Params&&) noexcept;
  Params& operator=(Params&&) noexcept;

  // Takes the statement text; keeps the values of names that stay. Returns the text with ?.
  QString Parse(const QString& sql);
  // A statement taken without looking for parameters.
  void Clear();

  int Count() const { return static_cast<int>(params_.size()); }
  Param& At(int i) { return *params_[i]; }
  const Param& At(int i) const { return *params_[i]; }
  // Names compare without regard to Latin case; nullptr when there is no such parameter.
  Param* Find(const QString& name);
  // Throws DbError when there is no such parameter.
  Param& ByName(const QString& name);
  QStringList Names() const;

  // The parameter at each ? of the statement, in order.
  const QList<int>& Positions() const { return positions_; }

 private:
  std::vector<std::unique_ptr<Param>> params_;
  QList<int> positions_;
};

}  // namespace kelpo::db
