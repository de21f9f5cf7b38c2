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
#include <functional>

class QWebEnginePage;

namespace kelpo {

struct TPartLimits {
  int rows = 1500;         // table rows in a part
  int textChars = 250000;  // characters of text in a part (about 150 pages of an inventory)
  int images = 300;        // pictures in a part
};

class TReportParts {
 public:
  explicit TReportParts(QWebEnginePage* page) : page_(page) {}

  // The limits every new plan uses (tests set small ones to make many parts).
  static TPartLimits& Limits();

  struct Plan {
    int parts = 0;  // 0 when the document could not be read
    int rows = 0;   // table rows in all
  };
  // Cuts the document; done is called with the plan later, from the event loop (the caller
  // guards against having gone meanwhile).
  void MakePlan(std::function<void(Plan)> done);
  // The markup of part index (0-based) of the last plan: a whole document whose relative
  // addresses resolve against the shown document's. rows is how many table rows it holds.
  void PartHtml(int index, std::function<void(const QString& html, int rows)> done);
  // Lets go of the plan kept in the page.
  void Release();

 private:
  QWebEnginePage* page_;
};

}  // namespace kelpo
