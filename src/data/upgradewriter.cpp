/*
 * Parses each insert statement's table and columns once, learns which columns are blobs from an
 * empty select, and keeps a prepared query per statement text. Post binds nothing itself: the
 * caller sets parameters, and Post turns empty non-blob texts into NULL, executes, clears the
 * parameters and reports the bytes to the writer. The writer counts rows and bytes and commits a
 * portion at 1000 rows or 64 MiB.
 */
#include "data/upgradewriter.h"

#include <QRegularExpression>
#include <QSet>

#include "data/upgradefiles.h"
#include "platform/db/dberror.h"
#include "platform/system/programend.h"

namespace kelpo {

namespace {
// A portion ends after this many rows or bytes, whichever comes first.
constexpr int kPortionRows = 1000;
// 64 << 20 = 67,108,864 bytes.
constexpr qint64 kPortionBytes = qint64(64) << 20;
}  // namespace

TUpgradeInsert::TUpgradeInsert(TUpgradeWriter& writer, const QString& sql)
    : writer_(writer), query_(writer.Target(), &writer.Write()) {
  // Takes the table name and the text between the first pair of parentheses, split at commas into
  // column names.
  static const QRegularExpression head(QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)\\s*\\(([^)]*)\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = head.match(sql);
  // A statement this pattern cannot read is never prepared; the error stops the writer's caller.
  if (!m.hasMatch()) throw db::DbError(QStringLiteral("Не разобран оператор вставки: ") + sql);
  table_ = m.captured(1).toUpper();
  for (const QString& c : m.captured(2).split(QLatin1Char(','))) columns_ << c.trimmed().toUpper();

  // Which columns are blobs: an empty text stays empty there, as the datasets keep it.
  QSet<QString> blobColumns;
  db::Query& probe = writer.Probe();
  probe.Close();
  // "where 1=0" returns no rows but still describes the columns and their types.
  probe.SetSQL(QStringLiteral("select %1 from %2 where 1=0").arg(columns_.join(QLatin1Char(',')), table_));
  probe.ExecQuery();
  for (int i = 0; i < probe.FieldCount(); ++i) {
    const db::FieldType t = probe.Fields(i).DataType();
    // Field i is matched to columns_[i], which holds because the select lists the columns in that
    // order.
    if (t == db::FieldType::Memo || t == db::FieldType::Blob) blobColumns.insert(columns_.value(i));
  }
  probe.Close();

  query_.SetSQL(sql);
  query_.SetInlineBlobs(true);
  query_.Prepare();
  params_ = &query_.GetParams();
  for (const QString& c : columns_) columnParams_.push_back(&query_.ParamByName(c));
  for (int i = 0; i < params_->Count(); ++i)
    emptyAsNull_.push_back(!blobColumns.contains(params_->At(i).Name().toUpper()));
}

void TUpgradeInsert::Post() {
  // An ending program gives the step up between rows: the old file stays as it was.
  if (ProgramEndRequested()) throw ProgramEnding();
  db::Params& params = *params_;
  qint64 bytes = 0;
  for (int i = 0; i < params.Count(); ++i) {
    db::Param& p = params.At(i);
    const QVariant v = p.Value();
    if (v.typeId() == QMetaType::QString) {
      // A text counts by its number of characters, not bytes, towards the portion limit.
      if (v.toString().isEmpty() && emptyAsNull_[static_cast<size_t>(i)]) p.SetNull();
      else bytes += v.toString().size();
    } else if (v.typeId() == QMetaType::QByteArray) {
      bytes += v.toByteArray().size();
    }
  }
  query_.ExecQuery();
  // Clearing every parameter keeps a value from one row out of the next.
  for (int i = 0; i < params.Count(); ++i) params.At(i).SetNull();
  writer_.Written(bytes);
}

TUpgradeWriter::TUpgradeWriter(db::Database& target, db::Transaction& write, db::Query& probe)
    : target_(target), write_(write), probe_(probe) {}

TUpgradeWriter::~TUpgradeWriter() = default;

TUpgradeInsert& TUpgradeWriter::Insert(const QString& sql) {
  auto it = inserts_.find(sql);
  // Keyed by the exact SQL text; unique_ptr keeps each insert at one address, so returned
  // references stay valid as the map grows.
  if (it == inserts_.end()) it = inserts_.emplace(sql, std::make_unique<TUpgradeInsert>(*this, sql)).first;
  return *it->second;
}

void TUpgradeWriter::Written(qint64 bytes) {
  TUpgradeFiles::Hook("row written");
  ++rows_;
  bytes_ += bytes;
  // Example: the 1000th row commits even if it is small, and a row taking the total to 64 MiB
  // commits early.
  if (rows_ >= kPortionRows || bytes_ >= kPortionBytes) Commit();
}

void TUpgradeWriter::Commit() {
  // Commit works with no transaction active and resets the counters to start a new portion.
  if (write_.Active()) write_.Commit();
  rows_ = 0;
  bytes_ = 0;
}

}  // namespace kelpo
