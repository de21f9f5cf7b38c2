#pragma once
#include <functional>
// A statement run on its own: the program's general queries (read a count, a key, a version;
// write a row). Used as close, set the text, set parameters, ExecQuery, read fields, Close.
// A select stands on its first row after ExecQuery; Next moves on, Eof tells the end.
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace kelpo::db {

class Query : public RecordSource, public DatabaseClient, public TransactionClient {
 public:
  // tr nullptr: the database's default transaction.
  explicit Query(Database& db, Transaction* tr = nullptr);
  ~Query() override;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void SetTransaction(Transaction* tr);
  Transaction* GetTransaction() const;
  // Commit after each statement that is not a select (a select: when it is closed).
  void SetAutoCommit(bool on) { autoCommit_ = on; }
  bool AutoCommit() const { return autoCommit_; }
  // false: :NAME is not read as a parameter (procedure and trigger bodies).
  void SetParamCheck(bool on) { paramCheck_ = on; }
  // Small blob values go to the engine inside the message (InputMessage::SetInlineBlobs).
  void SetInlineBlobs(bool on) { stmt_.SetInlineBlobs(on); }

  // The statement as lines; changes take effect at the next Prepare or ExecQuery.
  QStringList& SQL() { return lines_; }
  void SetSQL(const QString& sql) { lines_ = sql.split(QLatin1Char('\n')); }
  QString SQLText() const { return lines_.join(QLatin1Char('\n')); }

  void Prepare();
  Params& GetParams();
  Param& ParamByName(const QString& name);

  void ExecQuery();
  bool Open() const { return rs_ != nullptr || hasRow_; }
  bool Eof() const { return !hasRow_; }
  void Next();
  void Close() noexcept;
  qint64 RowsAffected() const { return rowsAffected_; }

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  Field& Fields(int i);
  Field* FindField(const QString& name);
  Field& FieldByName(const QString& name);

  QVariant FieldData(const Field& field) const override;
  // The blob field i of the current row handed to piece a segment at a time, unread into
  // memory; false when there is no row, the field is NULL or no blob, or piece said stop.
  bool ReadBlobInPieces(int i, const std::function<bool(const char*, qsizetype)>& piece);
  void SetFieldData(Field& field, const QVariant& value) override;
  void ReleaseHandles() noexcept override;
  void DatabaseDestroyed() noexcept override;
  void TransactionEnding(Transaction& t) noexcept override;
  void TransactionDestroyed(Transaction& t) noexcept override;

 private:
  void Sync();
  void Register(Transaction* t);
  void Fetch();
  void Finish(bool commit);
  Transaction& Tr() const;

  Database* db_;
  Transaction* tr_;
  Transaction* registeredWith_ = nullptr;
  QStringList lines_;
  bool autoCommit_ = false;
  bool paramCheck_ = true;
  Statement stmt_;
  Firebird::IResultSet* rs_ = nullptr;
  std::vector<unsigned char> row_;
  bool hasRow_ = false;
  qint64 rowsAffected_ = 0;
  std::vector<std::unique_ptr<Field>> fields_;
  mutable std::vector<QVariant> blobCache_;
  mutable std::vector<bool> blobLoaded_;
};

}  // namespace kelpo::db
