/*
 * Keeps a statement's named parameters and their values. Parse hands the SQL to sql::ParseParams,
 * keeps one Param per distinct name in order of first appearance, and records for each placeholder
 * which Param feeds it; values of same-named parameters from the previous parse carry over.
 * SetValue narrows accepted variants to the kinds InputMessage encodes.
 */
#include "platform/db/params.h"

#include "platform/db/dberror.h"
#include "platform/db/sqltext.h"

namespace kelpo::db {

void Param::SetValue(const QVariant& v) {
  // An invalid or null variant becomes an invalid QVariant, which InputMessage sends as NULL.
  if (!v.isValid() || v.isNull()) {
    value_ = QVariant();
    return;
  }
  switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
      value_ = v;
      return;
    // Widened to qint64, since a UInt such as 4,000,000,000 does not fit an int.
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
      value_ = v.toLongLong();
      return;
    case QMetaType::Float:
      value_ = v.toDouble();
      return;
    default:
      throw DbError(QStringLiteral("Значение типа %1 нельзя передать в параметр %2")
                        .arg(QString::fromLatin1(v.typeName()), name_));
  }
}

Params::Params() = default;
Params::~Params() = default;
Params::Params(Params&&) noexcept = default;
Params& Params::operator=(Params&&) noexcept = default;

QString Params::Parse(const QString& sql) {
  sql::ParsedParams parsed = sql::ParseParams(sql);
  std::vector<std::unique_ptr<Param>> old = std::move(params_);
  params_.clear();
  positions_.clear();
  for (const QString& name : parsed.names) {
    int index = -1;
    // Exact, case-sensitive match, unlike Find, so ":a" and ":A" become two Params; names [a, b,
    // a] give Params a, b and positions [0, 1, 0].
    for (int i = 0; i < Count(); ++i)
      if (params_[i]->Name() == name) index = i;
    if (index < 0) {
      index = Count();
      auto p = std::make_unique<Param>(name);
      // A value is carried over only from a Param of exactly the same name; if several match, the
      // last one wins.
      for (auto& o : old)
        if (o && o->Name() == name) p->SetValue(o->Value());
      params_.push_back(std::move(p));
    }
    positions_.append(index);
  }
  return parsed.text;
}

void Params::Clear() {
  params_.clear();
  positions_.clear();
}

Param* Params::Find(const QString& name) {
  // Case-insensitive; the first matching Param is returned.
  for (auto& p : params_)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

Param& Params::ByName(const QString& name) {
  if (Param* p = Find(name)) return *p;
  throw DbError(QStringLiteral("Параметр %1 не найден в запросе").arg(name));
}

QStringList Params::Names() const {
  QStringList list;
  for (const auto& p : params_) list << p->Name();
  return list;
}

}  // namespace kelpo::db
