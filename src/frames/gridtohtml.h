#pragma once
// The export of a list: the grid's visible columns and every record of its dataset as an XHTML
// table in UTF-8 (with the byte-order mark), lines ended with CR LF. Captions and cell texts
// are written as text, so markup stored in a record is shown, never run.
#include <QString>
#include <vector>

namespace kelpo {

class TGridView;

// One exported column.
struct TCol {
  QString Name;         // the column's field name; empty for a position no visible column takes
  unsigned char Align;  // 0 left, 1 right, 2 plain cell (centred)
  int Width;            // pixels for a column the user may not resize, else 0
};

// The exported columns of View in the order they are shown, hidden columns left out.
std::vector<TCol> GridColumns(const TGridView& View);

// The file's text for the columns and every record of the view's dataset from its first on.
// The dataset is left at its end. Errors of the dataset pass to the caller.
QString GridHtml(const TGridView& View, const std::vector<TCol>& Columns);

// Writes the view as a new file "{guid}.html" (lower case) into the program's private temporary
// folder and returns its path in FileName. Throws std::runtime_error with a Russian message
// when the file cannot be written.
void GridToHtml(const TGridView& View, QString& FileName);

}  // namespace kelpo
