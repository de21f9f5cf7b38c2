#pragma once
// Statements that the program runs against a job file, shared by the schema tests, and
// helpers that put literal values in place of their named parameters.
#include <QMap>
#include <QString>

namespace kelpo::test::sql {

// The card list's select with its two filter lines (either may be empty).
QString CardSelect(const QString& cipherFilter, const QString& fondFilter);
QString CipherFilter();  // cards with an incomplete cipher
QString FondFilter();    // cards of the fonds in TEMPFONDS

QString RecordDelete();  // deletes one KATALOG row by :OLD_GUID
QString BookDelete();    // deletes one KSPRAV row by :OLD_GUID
QString FileInsert();
QString FileRefresh();
QString DocumentInsert();
QString DocumentUpdate();
QString DocumentRefresh();
QString CardInsert();
QString CardUpdate();
QString CardRefresh();
QString FileImagesExport();
QString CardImagesExport();
QString ImageInsert();
QString ImageDelete();
QString ImageReplace();
QString UpgradeRecordInsert();
QString ExchangeRecordWrite();
QString RecalcFileCount();
QString RecalcFileSize();
QString RecalcChildCount();
QString RecalcFileChildCount();
QString RecalcFileChildSize();

// The five statistics statements of the lists, in their order, each ended by ";".
QString RecalcStatistics();

// The statement with every ":NAME" replaced by values[NAME] (upper case; an SQL literal
// or expression) or NULL, ended by ";".
QString Bind(const QString& statement, const QMap<QString, QString>& values);

// An SQL string literal.
QString Text(const QString& text);

}  // namespace kelpo::test::sql
