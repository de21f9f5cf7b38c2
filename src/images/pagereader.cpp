/*
 * Reads a page's stored file by its key. The connection and read transaction are opened in the
 * constructor and kept for the reader's whole life. Every call reuses one prepared query, closing
 * it before the parameter is set and again afterwards, so each read starts from a closed cursor.
 * Both readers turn any std::exception into false.
 */
#include "images/pagereader.h"

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo {

TPageReader::TPageReader(const db::Database& like) : db_(std::make_unique<db::Database>()) {
  db_->SetUpLike(like);  // as the job file's own connection
  db_->Open();
  tr_ = std::make_unique<db::Transaction>(*db_, db::Transaction::ReadOptions());
  query_ = std::make_unique<db::Query>(*db_, tr_.get());
  query_->SetSQL(QStringLiteral("select ORIGINAL_IMAGE from IMAGES where GUID=CHAR_TO_UUID(:GUID)"));
}

TPageReader::~TPageReader() {
  // The query and the transaction go before the connection they were made on is closed.
  query_.reset();
  tr_.reset();
  if (db_) db_->Close();
}

bool TPageReader::Read(const QString& guid, QByteArray* bytes) {
  try {
    query_->Close();
    query_->ParamByName(QStringLiteral("GUID")).SetString(guid);
    query_->ExecQuery();
    const bool found = !query_->Eof();
    if (found) *bytes = query_->Fields(0).AsBytes();
    query_->Close();
    return found;
  } catch (const std::exception&) {
    query_->Close();
    return false;
  }
}

bool TPageReader::ReadInPieces(const QString& guid, const std::function<bool(const char*, qsizetype)>& piece) {
  try {
    query_->Close();
    query_->ParamByName(QStringLiteral("GUID")).SetString(guid);
    query_->ExecQuery();
    const bool read = !query_->Eof() && query_->ReadBlobInPieces(0, piece);
    query_->Close();
    return read;
  } catch (const std::exception&) {
    query_->Close();
    return false;
  }
}

}  // namespace kelpo
