/*
 * Test helpers for report templates. ReportJob copies the template database from the built program
 * folder to a given path, opens it as SYSDBA and inserts KATALOG, IMAGES and KSPRAV rows whose
 * keys come from ReportKey; Column, Value and Bytes read results back. ReportFolder builds a
 * program folder holding the PHP configuration and template scripts, and RunTemplate runs one
 * template under php there against a database path, such as a ReportJob's. ReportPage parses HTML
 * such as a run's output as XML and picks out headings, table rows, picture captions and links.
 */
#include "reports/reportjob.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "support/testpaths.h"

namespace kelpo::test {

// Zero-pads n to twelve digits as the last group of a UUID, so 7 gives
// "00000000-0000-0000-0000-000000000007"; the same n always gives the same key, which is how rows
// refer to one another.
QString ReportKey(int n) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// Makes a small 16×12 JPEG at quality 80 whose colour and one white pixel depend on seed; seed 1
// gives hue 37, value 101 and the white pixel at (1, 0).
QByteArray Thumbnail(int seed) {
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((seed * 37) % 360, 200, 100 + seed % 150));
  image.setPixel(seed % 16, 0, qRgb(255, 255, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 80);
  return bytes;
}

namespace {

// Quotes text as an SQL string literal, doubling embedded quotes: O'Neil becomes 'O''Neil'.
QString literal(const QString& text) {
  return QStringLiteral("'") + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'");
}

}  // namespace

// The old file is removed first because QFile::copy does not overwrite an existing file, and owner
// write permission is added so the copied database can be written.
ReportJob::ReportJob(const QString& path) : path_(path) {
  QFile::remove(path);
  EXPECT_TRUE(QFile::copy(BuiltProgramFolder() + QStringLiteral("Templates/kelpo10.fdb"), path));
  QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
  db_.SetDatabaseName(path);
  db_.SetUserName(QStringLiteral("SYSDBA"));
  db_.SetPassword(QStringLiteral("masterkey"));
  db_.Open();
}

ReportJob::~ReportJob() { db_.Close(); }

void ReportJob::Exec(const QString& sql) { db_.Execute(sql); }

// An empty liter and a negative sheets count become NULL. Liter, name and sheets are filled in one
// multi-argument arg call, so a % sequence inside the quoted name is not substituted again.
void ReportJob::AddFile(int key, int kind, int dnom, const QString& liter, const QString& name, int sheets) {
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, DNOM, DLITER, NAME, KOLLIST) values "
                      "(CHAR_TO_UUID('%1'), %2, %3, %4, %5, %6)")
           .arg(ReportKey(key))
           .arg(kind)
           .arg(dnom)
           .arg(liter.isEmpty() ? QStringLiteral("NULL") : literal(liter), literal(name),
                sheets < 0 ? QStringLiteral("NULL") : QString::number(sheets)));
}

// Stores KTYPE as the negated fileKind (fileKind 2 gives -2) and links the document to its file
// through GUID_PARENT.
void ReportJob::AddDocument(int key, int file, int fileKind, int lnom, const QString& lists, const QString& name) {
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, GUID_PARENT, LNOM, LISTS, NAME) values "
                      "(CHAR_TO_UUID('%1'), %2, CHAR_TO_UUID('%3'), %4, %5, %6)")
           .arg(ReportKey(key))
           .arg(-fileKind)
           .arg(ReportKey(file))
           .arg(lnom)
           .arg(lists.isEmpty() ? QStringLiteral("NULL") : literal(lists), literal(name)));
}

// KTYPE is always 0. fnom, onom, dnom and lnom go into the SQL unquoted, so callers pass SQL text
// such as "3" or "NULL"; an empty fliter or lists becomes NULL.
void ReportJob::AddCard(int key, const QString& fnom, const QString& fliter, int userim, const QString& onom,
                        const QString& dnom, const QString& lnom, const QString& lists, const QString& name) {
  Exec(QStringLiteral("insert into KATALOG (GUID, KTYPE, FNOM, FLITER, USERIM, ONOM, DNOM, LNOM, LISTS, NAME) values "
                      "(CHAR_TO_UUID('%1'), 0, %2, %3, %4, %5, %6, %7, %8, %9)")
           .arg(ReportKey(key), fnom, fliter.isEmpty() ? QStringLiteral("NULL") : literal(fliter))
           .arg(userim)
           .arg(onom, dnom, lnom, lists.isEmpty() ? QStringLiteral("NULL") : literal(lists), literal(name)));
}

// Uses bound parameters in its own write transaction, committed at the end, so the thumbnail bytes
// never pass through SQL text. A width or height of zero or less, an empty anno and an empty
// thumbnail leave those parameters unset.
void ReportJob::AddPage(int key, int record, int nom, int type, int size, int width, int height,
                        const QByteArray& thumbnail, const QString& anno) {
  db::Transaction tr(db_, db::Transaction::WriteOptions());
  db::Query q(db_, &tr);
  q.SetSQL(QStringLiteral("insert into IMAGES (GUID, GUID_REC, ID_TYPE, NOM, FILESIZE, WIDTH, HEIGHT, ANNO, SMALL_IMAGE) "
                          "values (CHAR_TO_UUID(:G), CHAR_TO_UUID(:R), :T, :N, :S, :W, :H, :A, :SMALL)"));
  q.ParamByName(QStringLiteral("G")).SetString(ReportKey(key));
  q.ParamByName(QStringLiteral("R")).SetString(ReportKey(record));
  q.ParamByName(QStringLiteral("T")).SetInteger(type);
  q.ParamByName(QStringLiteral("N")).SetInteger(nom);
  q.ParamByName(QStringLiteral("S")).SetInteger(size);
  if (width > 0) q.ParamByName(QStringLiteral("W")).SetInteger(width);
  if (height > 0) q.ParamByName(QStringLiteral("H")).SetInteger(height);
  if (!anno.isEmpty()) q.ParamByName(QStringLiteral("A")).SetString(anno);
  if (!thumbnail.isEmpty()) q.ParamByName(QStringLiteral("SMALL")).SetBytes(thumbnail);
  q.ExecQuery();
  q.Close();
  tr.Commit();
}

void ReportJob::AddReference(int key, int kod, const QString& text) {
  Exec(QStringLiteral("insert into KSPRAV (GUID, KOD, TEXT) values (CHAR_TO_UUID('%1'), %2, %3)")
           .arg(ReportKey(key))
           .arg(kod)
           .arg(literal(text)));
}

// Returns the first field of every row as text, in row order, or an empty list when the select
// yields nothing.
QStringList ReportJob::Column(const QString& select) {
  db::Transaction tr(db_, db::Transaction::ReadOptions());
  db::Query q(db_, &tr);
  q.SetSQL(select);
  q.ExecQuery();
  QStringList values;
  for (; !q.Eof(); q.Next()) values << q.Fields(0).AsString();
  q.Close();
  return values;
}

// Reads only the first row; gives an invalid QVariant when there is no row or the field is NULL,
// so callers can tell NULL from an empty string.
QVariant ReportJob::Value(const QString& select) {
  db::Transaction tr(db_, db::Transaction::ReadOptions());
  db::Query q(db_, &tr);
  q.SetSQL(select);
  q.ExecQuery();
  const QVariant value = q.Eof() || q.Fields(0).IsNull() ? QVariant() : QVariant(q.Fields(0).AsString());
  q.Close();
  return value;
}

// Returns the first row's first field as raw bytes, or an empty array when there is no row.
QByteArray ReportJob::Bytes(const QString& select) {
  db::Transaction tr(db_, db::Transaction::ReadOptions());
  db::Query q(db_, &tr);
  q.SetSQL(select);
  q.ExecQuery();
  const QByteArray value = q.Eof() ? QByteArray() : q.Fields(0).AsBytes();
  q.Close();
  return value;
}

// Copies php.ini and every *.php and *.inc template from the built program; a failed copy is
// recorded as a test failure without stopping the test.
ReportFolder::ReportFolder() {
  EXPECT_TRUE(QDir().mkpath(folder_.path(QStringLiteral("PHP"))));
  EXPECT_TRUE(QDir().mkpath(folder_.path(QStringLiteral("Templates"))));
  EXPECT_TRUE(QFile::copy(BuiltProgramFolder() + QStringLiteral("PHP/php.ini"), folder_.path(QStringLiteral("PHP/php.ini"))));
  const QDir built(BuiltProgramFolder() + QStringLiteral("Templates"));
  for (const QString& name : built.entryList({QStringLiteral("*.php"), QStringLiteral("*.inc")}, QDir::Files))
    EXPECT_TRUE(QFile::copy(built.filePath(name), folder_.path(QStringLiteral("Templates/") + name))) << name.toStdString();
}

// The working directory is the PHP folder so the relative "-c php.ini" resolves there. After "--"
// the script gets the database path, SYSDBA, an empty argument, the preview flag "1" or "0", then
// extra.
TemplateRun RunTemplate(const ReportFolder& folder, const QString& name, const QString& db, bool preview,
                        const QString& picturesFolder, const QStringList& extra) {
  QProcess php;
  php.setWorkingDirectory(folder.path(QStringLiteral("PHP")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The inherited KELPO_TEMP is dropped so that only a non-empty picturesFolder sets it.
  env.remove(QStringLiteral("KELPO_TEMP"));
  if (!picturesFolder.isEmpty()) env.insert(QStringLiteral("KELPO_TEMP"), picturesFolder);
  env.insert(QStringLiteral("KELPO_PASSWORD"), QStringLiteral("masterkey"));
  php.setProcessEnvironment(env);
  php.start(QStringLiteral("php"), QStringList{QStringLiteral("-c"), QStringLiteral("php.ini"), QStringLiteral("-f"),
                                               folder.path(QStringLiteral("Templates/") + name), QStringLiteral("--"), db,
                                               QStringLiteral("SYSDBA"), QString(),
                                               preview ? QStringLiteral("1") : QStringLiteral("0")} +
                                       extra);
  TemplateRun run;
  // After two minutes the run counts as a failure, the process is killed and a default TemplateRun
  // is returned.
  if (!php.waitForFinished(120000)) {
    ADD_FAILURE() << name.toStdString() << " did not finish";
    php.kill();
    php.waitForFinished();
    return run;
  }
  // A crashed process reports exit code -1 rather than whatever exitCode holds.
  run.exitCode = php.exitStatus() == QProcess::NormalExit ? php.exitCode() : -1;
  run.out = php.readAllStandardOutput();
  run.err = php.readAllStandardError();
  return run;
}

// The page must be well-formed XML; on a parse failure error_ reads as "message at line:column".
ReportPage::ReportPage(const QByteArray& html) {
  QString message;
  int line = 0, column = 0;
  parsed_ = doc_.setContent(html, &message, &line, &column);
  if (!parsed_) error_ = QStringLiteral("%1 at %2:%3").arg(message).arg(line).arg(column);
}

// Collects elements of tag in document order. A null cls matches any element, while an empty cls
// matches only elements whose class is empty or absent.
QList<QDomElement> ReportPage::all(const QString& tag, const QString& cls) const {
  QList<QDomElement> list;
  const QDomNodeList nodes = doc_.elementsByTagName(tag);
  for (int i = 0; i < nodes.size(); ++i) {
    const QDomElement e = nodes.at(i).toElement();
    if (cls.isNull() || e.attribute(QStringLiteral("class")) == cls) list << e;
  }
  return list;
}

QString ReportPage::Title() const {
  const auto list = all(QStringLiteral("h1"));
  return list.isEmpty() ? QString() : list.first().text();
}

QString ReportPage::Subtitle() const {
  const auto list = all(QStringLiteral("p"), QStringLiteral("subtitle"));
  return list.isEmpty() ? QString() : list.first().text();
}

QStringList ReportPage::Sections() const {
  QStringList texts;
  for (const QDomElement& e : all(QStringLiteral("h2"))) texts << e.text();
  return texts;
}

QStringList ReportPage::Totals() const {
  QStringList texts;
  for (const QDomElement& e : all(QStringLiteral("p"), QStringLiteral("total"))) texts << e.text();
  return texts;
}

// Only the th cells of the first thead count; without a thead the list is empty.
QStringList ReportPage::Headings() const {
  QStringList texts;
  const auto heads = all(QStringLiteral("thead"));
  if (heads.isEmpty()) return texts;
  const QDomNodeList cells = heads.first().elementsByTagName(QStringLiteral("th"));
  for (int i = 0; i < cells.size(); ++i) texts << cells.at(i).toElement().text();
  return texts;
}

// Takes only tr elements directly under each tbody and skips any row that has a class attribute,
// such as picture rows; th cells are not collected.
QList<QStringList> ReportPage::Rows() const {
  QList<QStringList> rows;
  for (const QDomElement& body : all(QStringLiteral("tbody"))) {
    for (QDomElement tr = body.firstChildElement(QStringLiteral("tr")); !tr.isNull();
         tr = tr.nextSiblingElement(QStringLiteral("tr"))) {
      if (tr.hasAttribute(QStringLiteral("class"))) continue;
      QStringList cells;
      for (QDomElement td = tr.firstChildElement(QStringLiteral("td")); !td.isNull();
           td = td.nextSiblingElement(QStringLiteral("td")))
        cells << td.text();
      rows << cells;
    }
  }
  return rows;
}

// Takes each row's cell at index 1, or an empty string when a row has fewer than two cells.
QStringList ReportPage::FirstColumn() const {
  QStringList column;
  for (const QStringList& row : Rows()) column << row.value(1);
  return column;
}

// One list per tr of class "images", holding the text of its "caption" divs at any depth.
QList<QStringList> ReportPage::PictureRows() const {
  QList<QStringList> rows;
  for (const QDomElement& tr : all(QStringLiteral("tr"), QStringLiteral("images"))) {
    QStringList captions;
    const QDomNodeList divs = tr.elementsByTagName(QStringLiteral("div"));
    for (int i = 0; i < divs.size(); ++i)
      if (divs.at(i).toElement().attribute(QStringLiteral("class")) == QLatin1String("caption"))
        captions << divs.at(i).toElement().text();
    rows << captions;
  }
  return rows;
}

// Every img src in document order; an img without src gives an empty string.
QStringList ReportPage::PictureLinks() const {
  QStringList links;
  for (const QDomElement& e : all(QStringLiteral("img"))) links << e.attribute(QStringLiteral("src"));
  return links;
}

QStringList ReportPage::ExtensionBoxes() const {
  QStringList texts;
  for (const QDomElement& e : all(QStringLiteral("div"), QStringLiteral("ext"))) texts << e.text();
  return texts;
}

// All text of the first body, with the texts of its nested elements joined without separators.
QString ReportPage::Text() const {
  const auto bodies = all(QStringLiteral("body"));
  return bodies.isEmpty() ? QString() : bodies.first().text();
}

}  // namespace kelpo::test
