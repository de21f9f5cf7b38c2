#pragma once
// What the report template tests share: a job file made from the built template and filled
// through the program's database layer, the built templates in a temporary program folder, a
// run of a template as the report runner starts it, and the page it wrote read back as XML.
#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "support/tempprogramfolder.h"

namespace kelpo::test {

// "00000000-0000-0000-0000-00000000000n", the key of record or page n.
QString ReportKey(int n);

// A small JPEG whose bytes differ with seed.
QByteArray Thumbnail(int seed);

class ReportJob {
 public:
  // Copies the built template to path and opens it.
  explicit ReportJob(const QString& path);
  ~ReportJob();

  QString Path() const { return path_; }
  // One statement, committed.
  void Exec(const QString& sql);
  // An archival file of kind (KTYPE) with number, letter, title and sheets (-1: none).
  void AddFile(int key, int kind, int dnom, const QString& liter, const QString& name, int sheets);
  // A document of a file: KTYPE is the file's kind negated.
  void AddDocument(int key, int file, int fileKind, int lnom, const QString& lists, const QString& name);
  // A catalogue card; its cipher numbers as SQL literals.
  void AddCard(int key, const QString& fnom, const QString& fliter, int userim, const QString& onom,
               const QString& dnom, const QString& lnom, const QString& lists, const QString& name);
  // A page of a record; thumbnail empty: none.
  void AddPage(int key, int record, int nom, int type, int size, int width, int height, const QByteArray& thumbnail,
               const QString& anno = QString());
  // A reference-book entry of book kod.
  void AddReference(int key, int kod, const QString& text);
  // The first column of every row of select, as text ("" for NULL).
  QStringList Column(const QString& select);
  QVariant Value(const QString& select);
  QByteArray Bytes(const QString& select);

 private:
  QString path_;
  db::Database db_;
};

// The program folder with PHP/php.ini and every built template.
class ReportFolder {
 public:
  ReportFolder();
  QString path(const QString& name = QString()) const { return folder_.path(name); }
  const TempProgramFolder& folder() const { return folder_; }

 private:
  TempProgramFolder folder_;
};

struct TemplateRun {
  int exitCode = -1;
  QByteArray out, err;
};

// php -c php.ini -f Templates/<name> -- <db> SYSDBA masterkey <1|0> [extra], in PHP/ of the
// folder, with KELPO_TEMP set to picturesFolder unless it is empty.
TemplateRun RunTemplate(const ReportFolder& folder, const QString& name, const QString& db, bool preview,
                        const QString& picturesFolder, const QStringList& extra = {});

// The page read back; a page that is no well-formed XML fails the test that reads it.
class ReportPage {
 public:
  explicit ReportPage(const QByteArray& html);
  bool Parsed() const { return parsed_; }
  QString Error() const { return error_; }

  QString Title() const;     // <h1>
  QString Subtitle() const;  // <p class="subtitle">
  QStringList Sections() const;  // every <h2>
  QStringList Totals() const;    // every <p class="total">
  QStringList Headings() const;  // the <th> of the first table
  // The cells of every data row (the rows of every tbody but the picture rows), in order.
  QList<QStringList> Rows() const;
  // The first cell after the running number of every data row.
  QStringList FirstColumn() const;
  // The picture rows: for each, the captions of its pages.
  QList<QStringList> PictureRows() const;
  QStringList PictureLinks() const;  // every <img src>
  QStringList ExtensionBoxes() const;  // every page without a thumbnail: its box text
  QString Text() const;  // the body's text

 private:
  QList<QDomElement> all(const QString& tag, const QString& cls = QString()) const;
  QDomDocument doc_;
  bool parsed_ = false;
  QString error_;
};

}  // namespace kelpo::test
