#pragma once
// A prepared statement with named parameters: prepared once and executed many times, prepared
// again after the text changes or the connection was attached anew.
#include <QList>
#include <QString>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/fielddesc.h"
#include "platform/db/inputmessage.h"
#include "platform/db/params.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}

namespace kelpo::db {

class Transaction;

class Statement : public DatabaseClient {
 public:
  explicit Statement(Database* db);
  ~Statement() override;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Database* GetDatabase() const { return db_; }
  // paramCheck false: the text goes to the engine as it is (procedure bodies use colons).
  void SetSQL(const QString& sql, bool paramCheck = true);
  QString SQL() const { return sql_; }
  Params& GetParams() { return params_; }
  // See InputMessage::SetInlineBlobs.
  void SetInlineBlobs(bool on) { input_.SetInlineBlobs(on); }

  void Prepare(Transaction& tr);
  bool Prepared() const;
  // Grows with every preparation: output fields made for one value stay right until it changes.
  quint64 PrepareCount() const { return prepareCount_; }
  bool HasCursor() const { return hasCursor_; }
  // The output columns of the prepared statement (empty for statements without output).
  const QList<FieldDesc>& OutputFields() const { return fields_; }
  unsigned OutputLength() const { return outLength_; }
  Firebird::IMessageMetadata* OutputMetadata() const { return out_; }

  // Opens the cursor of a select; the caller closes it (CloseCursor).
  Firebird::IResultSet* OpenCursor(Transaction& tr);
  // Runs a statement without a cursor; output (EXECUTE PROCEDURE, RETURNING) goes to outBuffer.
  void Execute(Transaction& tr, unsigned char* outBuffer);
  qint64 AffectedRecords();

  // Closes a cursor; never throws.
  static void CloseCursor(Firebird::IResultSet*& rs) noexcept;

  void ReleaseHandles() noexcept override;
  void DatabaseDestroyed() noexcept override;

 private:
  void Unprepare() noexcept;
  Database& Db() const;

  Database* db_;
  QString sql_;
  QString parsed_;
  Params params_;
  Firebird::IStatement* stmt_ = nullptr;
  Firebird::IMessageMetadata* in_ = nullptr;
  Firebird::IMessageMetadata* out_ = nullptr;
  quint64 generation_ = 0;
  QString preparedText_;
  QList<FieldDesc> fields_;
  unsigned outLength_ = 0;
  bool hasCursor_ = false;
  quint64 prepareCount_ = 0;
  InputMessage input_;
};

}  // namespace kelpo::db
