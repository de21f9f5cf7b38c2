/*
 * Exports a grid's list as an HTML table. GridColumns reads the header in shown order and returns
 * the field name, alignment and fixed width of each visible column. GridHtml writes the head, a
 * caption row, and one row per record, walking the dataset from First to Eof, so the current
 * record moves. GridToHtml chains the two and writes the text to a new file whose name is built
 * from a GUID.
 */
#include "frames/gridtohtml.h"

#include <QFile>
#include <QHeaderView>
#include <QUuid>
#include <cerrno>
#include <stdexcept>

#include "common/fileprocs.h"
#include "common/tempfolder.h"
#include "frames/gridview.h"
#include "platform/db/dataset.h"
#include "platform/system/systemerror.h"

namespace kelpo {
namespace {

// The head of the file; its lines end with a carriage return alone.
const char* const kHead =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">\r"
    "<html>\r"
    "<head>\r"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r"
    "</head>\r"
    "<style type=\"text/css\">\r"
    "table {  \r"
    "  font-family: Arial, Helvetica, Verdana, sans-serif;\r"
    "  font-size: 10pt;\r"
    "  border-collapse: collapse;\r"
    "  border: 1px solid black;\r"
    "  width: 100%;\r"
    "  padding: 0px;\r"
    "}\r"
    "th {\r"
    "  border: 1px solid black;\r"
    "  font-style: normal;\r"
    "  background-color: #DBDBDB;\r"
    "  padding: 7px;\r"
    "}\r"
    "td {\r"
    " border: 1px solid black;\r"
    " text-align: center;\r"
    " vertical-align: top;\r"
    " padding: 5px;\r"
    "}\r"
    "td.left {\r"
    " text-align: left;\r"
    " vertical-align: top;\r"
    " padding: 5px;\r"
    "}\r"
    "td.right {\r"
    " text-align: right;\r"
    " vertical-align: top;\r"
    " padding: 5px;\r"
    "}\r"
    "</style>\r"
    "<body>\r";

// An alignment set on the column wins: the right flag gives 1, horizontal centre gives 2, anything
// else gives 0. Without one, Integer, Int64 and Float fields align right; any other type, or a
// missing dataset or field, aligns left.
unsigned char AlignCode(const TGridView& view, int column) {
  if (const auto alignment = view.ColumnAlignment(column)) {
    if (alignment->testFlag(Qt::AlignRight)) return 1;
    if (alignment->testFlag(Qt::AlignHCenter)) return 2;
    return 0;
  }
  const db::Dataset* ds = view.DataSet();
  const db::Field* field = ds ? ds->FindField(view.ColumnFieldName(column)) : nullptr;
  if (!field) return 0;
  const db::FieldType t = field->DataType();
  return t == db::FieldType::Integer || t == db::FieldType::Int64 || t == db::FieldType::Float ? 1 : 0;
}

// Code 2 gets a plain cell, which the td rule in the head centres.
QString CellStart(unsigned char align) {
  switch (align) {
    case 0: return QStringLiteral("<td class=\"left\">");
    case 1: return QStringLiteral("<td class=\"right\">");
    default: return QStringLiteral("<td>");
  }
}

}  // namespace

std::vector<TCol> GridColumns(const TGridView& View) {
  const QHeaderView* header = View.horizontalHeader();
  std::vector<TCol> columns;
  // Walking visual positions and mapping each to a logical index keeps the order the user dragged
  // the columns into.
  for (int position = 0; position < header->count(); ++position) {
    const int column = header->logicalIndex(position);
    // Header sections with no view column behind them, and hidden columns, are skipped.
    if (column < 0 || column >= View.ColumnCount() || View.isColumnHidden(column)) continue;
    columns.push_back({View.ColumnFieldName(column), AlignCode(View, column),
                       View.IsFixedColumn(column) ? View.columnWidth(column) : 0});
  }
  std::erase_if(columns, [](const TCol& c) { return c.Name.isEmpty(); });
  return columns;
}

QString GridHtml(const TGridView& View, const std::vector<TCol>& Columns) {
  QStringList pieces;
  pieces << QString::fromUtf8(kHead) << QStringLiteral("<table>") << QStringLiteral("<tr>");
  for (const TCol& col : Columns) {
    QString caption;
    // The caption is looked up by field name, so when two columns share a field, the first one's
    // caption is used for both.
    for (int c = 0; c < View.ColumnCount(); ++c) {
      if (View.ColumnFieldName(c) == col.Name) {
        caption = View.ColumnCaption(c);
        break;
      }
    }
    // Only columns the user may not resize get a width; the others share the rest of the table's
    // 100% width.
    pieces << (col.Width > 0 ? QStringLiteral("<th width=\"%1px\">").arg(col.Width) : QStringLiteral("<th>"))
           << caption.toHtmlEscaped() << QStringLiteral("</th>");
  }
  pieces << QStringLiteral("</tr>");

  // With no dataset, or an inactive one, the result is a table with only its caption row.
  if (db::Dataset* ds = View.DataSet(); ds && ds->Active()) {
    std::vector<db::Field*> fields;
    // Each field is looked up once, not once per record; a name the dataset lacks gives empty
    // cells.
    for (const TCol& col : Columns) fields.push_back(ds->FindField(col.Name));
    for (ds->First(); !ds->Eof(); ds->Next()) {
      pieces << QStringLiteral("<tr>");
      for (size_t i = 0; i < Columns.size(); ++i)
        pieces << CellStart(Columns[i].Align) << (fields[i] ? fields[i]->DisplayText().toHtmlEscaped() : QString())
               << QStringLiteral("</td>");
      pieces << QStringLiteral("</tr>");
    }
  }
  pieces << QStringLiteral("</table>") << QStringLiteral("</body>\r</html>");
  // The pieces, including the head as a whole, are joined with CR LF; lines inside the head keep
  // their CR alone.
  return pieces.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void GridToHtml(const TGridView& View, QString& FileName) {
  QUuid guid;
  NewGuid(guid);
  // FileName is set before writing, so the caller holds the path even when the write throws.
  FileName = TempFolder() + guid.toString(QUuid::WithBraces).toLower() + QStringLiteral(".html");
  // The three bytes are the UTF-8 byte-order mark.
  const QByteArray text = "\xEF\xBB\xBF" + GridHtml(View, GridColumns(View)).toUtf8();
  QFile file(FileName);
  // A short write or a failed flush counts as failure just as a failed open does, and errno
  // supplies the system's reason.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
    throw std::runtime_error(
        QStringLiteral("Не удалось записать файл %1: %2").arg(FileName, SystemErrorText(errno)).toStdString());
}

}  // namespace kelpo
