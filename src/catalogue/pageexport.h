#pragma once
// The page-image export of a section: every stored page of the section's records written
// into a folder under a name built from the record's number, with its thumbnail in small/.
// The names come from typed numbers and ciphers, so they are made safe first: no character
// a file name cannot hold, no way out of the folder, at most 255 bytes, and a name already
// written in this run gets " (2)", " (3)" ... rather than overwriting the earlier page.
#include <QSet>
#include <QString>
#include <functional>

namespace kelpo {

namespace db {
class Database;
class Query;
class Transaction;
}  // namespace db

enum class TExportSection {
  Delo,  // pages of archival files and documents (DeloExport)
  Kat,   // pages of catalogue cards (KatExport)
};

class TPageExport {
 public:
  // Called after each page with the count written so far and the total.
  using TProgress = std::function<void(int i, int n)>;

  // source: the section's export query (its statement set); it is executed and closed here.
  TPageExport(QString folder, db::Query& source, TExportSection section, TProgress progress = {});

  // The section's page count, as the export's count statement gives it.
  static int Count(db::Database& database, db::Transaction& transaction, TExportSection section);
  // How many of the names this export would write exist already in the folder (a pass over
  // the source rows without reading their files).
  int ExistingTargets();
  // Writes every page; n is the total for the progress. Throws std::runtime_error naming the
  // file when one cannot be read or written: what was written before it stays.
  void Run(int n);

  // The page file name of a row: number part, "_", NOM, copy mark (" (k)" for k > 1), ".",
  // EXT; the number part cleaned and shortened so that the whole fits 255 bytes.
  static QString PageName(const QString& number, int nom, const QString& ext, int copy = 1);
  // The number part of a row by the section's rule ("Д" + NOMER, "Д" + DELO + "_ЛЛ" + NOMER,
  // or the cipher).
  QString NumberPart() const;

  int Renamed() const { return renamed_; }
  int Written() const { return written_; }

 private:
  // The names of the current row (page file, thumbnail or empty), unique in this run.
  void NextNames(QString* page, QString* small);
  void ResetNames();

  QString folder_;
  db::Query& source_;
  TExportSection section_;
  TProgress progress_;
  QSet<QString> pageNames_;
  QSet<QString> smallNames_;
  int renamed_ = 0;
  int written_ = 0;
};

// The progress panel's caption after page i of n: "Сохранение файлов...", "Сохранено: i из n".
QString PageExportCaption(int i, int n);

// The whole command of a section menu's "Экспорт файлов": count, folder dialog (starting in
// *browseFolder, which keeps the chosen one), the question before replacing, the progress
// panel, the final notes.
void RunPageExport(TExportSection section, QString* browseFolder);

}  // namespace kelpo
