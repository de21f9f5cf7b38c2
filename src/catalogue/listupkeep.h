#pragma once
// What the catalogue lists share: the recalculation of the stored counters, the counted line of
// a delete warning and the delete after the question.
#include <QString>

namespace kelpo {

namespace db {
class Dataset;
class Query;
}  // namespace db

// The five stored counters of every catalogue record from the page images and the records
// under it, on query (a writing query that commits each statement).
void RecalcCatalogueCounters(db::Query& query);

// "<n> <word>\r" with the word agreeing with n; empty when n <= 0.
QString CountLine(qint64 n, const QString& form1, const QString& form2, const QString& form5);

// Deletes the current record of ds after asking. Without dependents the question is "Удалить?";
// otherwise head + dependents + "При его удалении они будут удалены!\rУдалить?" and the delete
// runs under the wait window. Nothing happens on an empty or closed dataset. True when the
// record was deleted.
bool DeleteAfterQuestion(db::Dataset& ds, const QString& head, const QString& dependents);

// The list text of what goes with a file: "<d> документ(а/ов)\r<f> файл(а/ов)\r", empty when
// nothing does.
QString FileDependentsText(int documents, int pageImages);
// Deletes the current archival file of ds after the question that counts its documents and
// page images. The counts are read anew from the database first (the row in memory may be
// older than documents added since). True when the file was deleted.
bool DeleteFileAfterQuestion(db::Dataset& ds);
// Deletes the current document (or card) of ds after the question that counts its page images,
// read anew from the database first. True when it was deleted.
bool DeleteDocumentAfterQuestion(db::Dataset& ds);

// The data module's files are open and hold a current file: documents have a file to go into.
bool HasCurrentFile();

// Re-reads the current archival file's row of the data module's files, so that its counters
// of documents and pages are those the job file keeps after a change of its documents. Nothing
// while the file is being typed or there is none.
void RefreshCurrentFile();

}  // namespace kelpo
