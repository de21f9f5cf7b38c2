#pragma once
// A job file for the editor tests: a copy of the built template in a temporary folder, with a
// dataset of archival files and reference book 1 set up as the main data module sets them up
// (keys as text through UUID_TO_CHAR / CHAR_TO_UUID, a new GUID after each insert).
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/transaction.h"

class QWidget;

namespace kelpo::test {

class EditorsDb {
 public:
  EditorsDb();
  ~EditorsDb();

  db::Database& Db() { return *FDb; }
  // A new key as 36-character text.
  QString NewGuid();
  // A committed archival file (KTYPE -1) with number dnom; its key.
  QString AddFile(int dnom, const QVariant& language = QVariant());
  // A committed entry of book kod; its key.
  QString AddEntry(int kod, const QString& text);
  // A value read on a connection of its own: what reached the file.
  QVariant Scalar(const QString& sql) const;
  int Count(const QString& sql) const { return Scalar(sql).toInt(); }

  // GUID, DNOM, NAME (memo), PRIM, DATASORT, GLANGUAGE of the archival files, by DNOM.
  std::unique_ptr<db::Dataset> Files;
  std::unique_ptr<db::DataSource> DSFiles;
  // Book 1 (languages): GUID, KOD, TEXT, by TEXT.
  std::unique_ptr<db::Dataset> Book;
  std::unique_ptr<db::DataSource> DSBook;

 private:
  QTemporaryDir FDir;
  std::unique_ptr<db::Database> FDb;
  std::unique_ptr<db::Transaction> FRead, FWrite;
};

}  // namespace kelpo::test
