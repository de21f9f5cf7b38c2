#pragma once
// A shown report cut into parts for printing, each a document of its own that the web engine
// can lay out with bounded memory. The cut runs on the live document (what design mode changed
// is printed), in a script world of its own, and only between two rows of one table: a heading
// keeps its table's first rows, and what follows the last table (totals, closing records) stays
// once, at the end. Each part carries the document's head (its styles and @page rule), the
// attributes of its root and body, and each table's header; a forced page break that a rule
// gave to a heading in the whole document is kept in the part. The print rules added to every
// part repeat a table's header on each page and keep rows whole; a table without a header
// section whose first row holds only heading cells (a list's export) gets that row as its
// header. Only tables that are children of the body are cut; anything else is one piece.
// User-interface thread only.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWebEnginePage;

namespace kelpo {

struct TPartLimits {
  int rows = 1500;         // table rows in a part
  int textChars = 250000;  // characters of text in a part (about 150 pages of an inventory)
  int images = 300;        // pictures in a part
};

// Where the parts of a report come from: the shown page (TReportParts) or, when the web engine
// could not hold the page, the report's file (TReportFileParts).
class TPartSource {
 public:
  virtual ~TPartSource() = default;

  struct Plan {
    int parts = 0;  // 0 when the document could not be read
    int rows = 0;   // table rows in all
  };
  // Cuts the document; done is called with the plan later, from the event loop (the caller
  // guards against having gone meanwhile).
  virtual void MakePlan(std::function<void(Plan)> done) = 0;
  // The markup of part index (0-based, asked in order) of the plan: a whole document whose
  // relative addresses resolve against the report's. rows is how many table rows it holds;
  // an empty html means the part could not be read.
  virtual void PartHtml(int index, std::function<void(const QString& html, int rows)> done) = 0;
  // The margins of the document's @page rule, as TReportPage::PageMargins gives them.
  virtual QStringList PageMargins() = 0;
  // Lets go of the plan.
  virtual void Release() {}
  // Why the source could not be read, in Russian; empty when it could.
  virtual QString Problem() const { return QString(); }

  // The limits every new plan uses (tests set small ones to make many parts).
  static TPartLimits& Limits();
  // The print rules added to every part after the document's own.
  static const char* PrintRules();
};

// The parts of the live document of a page.
class TReportParts : public TPartSource {
 public:
  explicit TReportParts(QWebEnginePage* page) : page_(page) {}

  void MakePlan(std::function<void(Plan)> done) override;
  void PartHtml(int index, std::function<void(const QString& html, int rows)> done) override;
  QStringList PageMargins() override;
  void Release() override;

 private:
  QWebEnginePage* page_;
};

}  // namespace kelpo
