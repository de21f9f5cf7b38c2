/*
 * Reads a report's XHTML file with QXmlStreamReader a chunk at a time and splits its body into
 * units: top-level text runs, whole top-level elements, and single rows of tables, which are
 * entered rather than copied whole. MakePlan reads the whole file from the event loop in time
 * slices and records in cuts_ where each part ends under the limits. PlanRead then reopens the
 * file, and each PartHtml call reads on from where the previous one stopped, wrapping rows back
 * into their table's start, header, tbody and foot. Parts must be requested in order from 0
 * because the reader only moves forward. Open resets the reading state that both readings share.
 */
#include "reports/reportfileparts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace kelpo {
namespace {

// Bytes read per call. The doctype is searched only in this first chunk.
constexpr qint64 kChunk = 1 << 20;
constexpr int kEarlierKept = 200;
// How long the cut reads before the event loop runs again.
constexpr qint64 kSliceMs = 20;

// Void elements get no end tag in the output. The reader reports an end even for <br/>, while HTML
// writes none.
bool IsVoid(const QString& name) {
  static const QStringList voids{"area", "base", "br", "col", "embed", "hr", "img", "input",
                                 "link", "meta", "param", "source", "track", "wbr"};
  return voids.contains(name.toLower());
}

// Escapes & < > everywhere, and the double quote only in attributes, because StartTag wraps values
// in double quotes. Example: the text a<b & "c" becomes a&lt;b &amp; "c".
QString Escaped(const QString& text, bool attribute) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&'))
      out += QLatin1String("&amp;");
    else if (c == QLatin1Char('<'))
      out += QLatin1String("&lt;");
    else if (c == QLatin1Char('>'))
      out += QLatin1String("&gt;");
    else if (attribute && c == QLatin1Char('"'))
      out += QLatin1String("&quot;");
    else
      out += c;
  }
  return out;
}

// Names are compared and written in lower case, so TABLE and table are treated alike.
QString Name(const QXmlStreamReader& reader) { return reader.name().toString().toLower(); }

}  // namespace

TReportFileParts::TReportFileParts(const QString& file) : path_(file) {}

TReportFileParts::~TReportFileParts() = default;

// Keeps only the first message; later calls leave problem_ as it is. A non-empty problem_ is what
// makes PlanRead and PartHtml answer empty.
void TReportFileParts::Fail(const QString& what) {
  if (problem_.isEmpty())
    problem_ = QStringLiteral("Не удалось прочитать файл отчёта «%1» для печати: %2")
                   .arg(QDir::toNativeSeparators(path_), what);
}

// The file from its start, its doctype left out (an XHTML doctype without its system identifier
// is no XML), fed to the reader a chunk at a time as it asks.
bool TReportFileParts::Open() {
  // Open runs once for the cut and again before the parts. The file is therefore closed first, and
  // the reading restarts from the file's beginning.
  file_.close();
  file_.setFileName(path_);
  if (!file_.open(QIODevice::ReadOnly)) {
    Fail(file_.errorString());
    return false;
  }
  QByteArray start = file_.read(kChunk);
  if (start.startsWith("\xEF\xBB\xBF")) start.remove(0, 3);
  const qsizetype doctype = start.indexOf("<!DOCTYPE");
  // The doctype is removed only when nothing but whitespace comes before it, and then only up to
  // and including the first '>' after it.
  if (doctype >= 0 && start.left(doctype).trimmed().isEmpty()) {
    const qsizetype close = start.indexOf('>', doctype);
    if (close > 0) start.remove(0, close + 1);
  }
  // Each reading gets a fresh reader, and the counters are reset. This makes unitsRead_ in the
  // second reading count units exactly as unitIndex_ did during the cut.
  reader_ = std::make_unique<QXmlStreamReader>();
  reader_->addData(start);
  tableIndex_ = -1;
  inTable_ = inBody_ = false;
  unitsRead_ = 0;
  return true;
}

// Rebuilds a start tag from the lower-cased name and the attributes, writing qualified names and
// escaped values. The reader reports namespace declarations apart from attributes, so those are
// not written.
QString TReportFileParts::StartTag(const QXmlStreamReader& reader) {
  QString tag = QLatin1Char('<') + Name(reader);
  for (const QXmlStreamAttribute& a : reader.attributes())
    tag += QLatin1Char(' ') + a.qualifiedName().toString() + QStringLiteral("=\"") +
           Escaped(a.value().toString(), true) + QLatin1Char('"');
  return tag + QLatin1Char('>');
}

// Reads on while the reader runs dry of data; false at the file's end or on an error.
static bool ReadNext(QXmlStreamReader& reader, QFile& file) {
  for (;;) {
    reader.readNext();
    // PrematureEndOfDocumentError only means the reader has run out of data, so another chunk is
    // added and readNext is tried again. If the file ends while the document is still unfinished,
    // false is returned with that error still set, so the callers' hasError test also catches a
    // truncated file.
    if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError) return !reader.hasError();
    const QByteArray more = file.read(kChunk);
    if (more.isEmpty()) return false;
    reader.addData(more);
  }
}

QString TReportFileParts::Element(int* chars, int* images) {
  QString html = StartTag(*reader_);
  if (images && Name(*reader_) == QLatin1String("img")) ++*images;
  // Style sheets and scripts are raw text in HTML: written as they are.
  const bool raw = Name(*reader_) == QLatin1String("style") || Name(*reader_) == QLatin1String("script");
  // depth counts the elements open since this one, and the loop stops after the end tag that
  // brings it to 0. Example: <p>a<b>c</b></p> goes 1, 2, 1, 0.
  int depth = 1;
  while (depth > 0 && ReadNext(*reader_, file_)) {
    switch (reader_->tokenType()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        if (images && Name(*reader_) == QLatin1String("img")) ++*images;
        html += StartTag(*reader_);
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        // End tokens also come for self-closed elements, so void ones are skipped: <br/> comes out
        // as <br>.
        if (!IsVoid(Name(*reader_))) html += QStringLiteral("</") + Name(*reader_) + QLatin1Char('>');
        break;
      case QXmlStreamReader::Characters:
        if (chars) *chars += int(reader_->text().size());
        // The reader has already decoded entities, so the text of style and script is written back
        // undecoded-as-is, while other text is escaped again.
        html += raw ? reader_->text().toString() : Escaped(reader_->text().toString(), false);
        break;
      default:
        break;
    }
  }
  // The partial HTML is still returned. The error waits in problem_ for the caller to check.
  if (reader_->hasError()) Fail(reader_->errorString());
  return html;
}

bool TReportFileParts::ReadHead() {
  // Up to the body: the root's and the head's parts are kept.
  while (ReadNext(*reader_, file_)) {
    if (reader_->tokenType() != QXmlStreamReader::StartElement) continue;
    const QString name = Name(*reader_);
    if (name == QLatin1String("html")) {
      const QString tag = StartTag(*reader_);
      // mid(5, size - 6) strips "<html" and ">", leaving the attributes with their leading space:
      // <html lang="ru"> gives ' lang="ru"'. "<body" is also five characters, so the same cut
      // serves body below.
      htmlAttributes_ = tag.mid(5, tag.size() - 6);
    } else if (name == QLatin1String("body")) {
      const QString tag = StartTag(*reader_);
      bodyAttributes_ = tag.mid(5, tag.size() - 6);
      inBody_ = true;
      return true;
    } else if (name != QLatin1String("head")) {
      head_ += Element();  // meta, title, style, link, also a style between head and body
    }
  }
  // Reaching the file's end without a body and a reader error both end in a failure.
  Fail(reader_->hasError() ? reader_->errorString() : QStringLiteral("в нём нет тела страницы (body)"));
  return false;
}

bool TReportFileParts::NextUnit(Unit& unit) {
  // The unit is cleared first, so no field of the previous unit carries over.
  unit = Unit();
  while (ReadNext(*reader_, file_)) {
    const QXmlStreamReader::TokenType token = reader_->tokenType();
    if (!inTable_) {
      // Outside a table, the only end element that can arrive is the body's. Other elements are
      // consumed whole by Element, and a table's end is handled in the table branch.
      if (token == QXmlStreamReader::EndElement) return false;  // the body's end
      if (token == QXmlStreamReader::Characters) {
        // Whitespace-only text between elements does not become a unit.
        if (reader_->isWhitespace()) continue;
        unit.chars = int(reader_->text().size());
        unit.html = Escaped(reader_->text().toString(), false);
        ++unitsRead_;
        return true;
      }
      if (token != QXmlStreamReader::StartElement) continue;
      if (Name(*reader_) == QLatin1String("table")) {
        inTable_ = true;
        depthInTable_ = 1;
        ++tableIndex_;
        tableHasRows_ = tableHasHead_ = false;
        // Table parts are collected only during the cut. The second reading finds the same tables
        // in the same order, so it reuses tables_ by tableIndex_.
        if (planning_) tables_.push_back(Table{StartTag(*reader_), QString(), QString()});
        continue;
      }
      const QString tag = StartTag(*reader_);
      unit.html = Element(&unit.chars, &unit.images);
      // Each top-level element also leaves a hidden, empty copy of its start tag in earlier_. At
      // most kEarlierKept are held, and the oldest is dropped first.
      earlier_ << tag.left(tag.size() - 1) + QStringLiteral(" hidden=\"\" style=\"display: none\"></") +
                      Name(*reader_) + QLatin1Char('>');
      if (earlier_.size() > kEarlierKept) earlier_.removeFirst();
      ++unitsRead_;
      return true;
    }
    // In a table (depth 1) or in one of its bodies (depth 2).
    if (token == QXmlStreamReader::EndElement) {
      // Only tbody raises depthInTable_, because rows and other parts are consumed whole. A
      // tbody's end goes back to 1, and the table's own end reaches 0.
      if (--depthInTable_ > 0) continue;  // a tbody's end
      inTable_ = false;
      // A table that had rows has already given them as units, so its end adds nothing.
      if (tableHasRows_) continue;
      // A table without rows is one piece.
      const Table& t = tables_[size_t(tableIndex_)];
      // A table without rows, for example one with only a caption and a header, becomes one
      // non-row unit and can never start a new part.
      unit.html = t.start + t.head + t.foot + QStringLiteral("</table>");
      ++unitsRead_;
      return true;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QString name = Name(*reader_);
    Table& table = tables_[size_t(tableIndex_)];
    if (name == QLatin1String("tbody")) {
      ++depthInTable_;
      continue;
    }
    if (name == QLatin1String("tr")) {
      const QString row = Element(&unit.chars, &unit.images);
      // A row counts as the header only if it comes before any row or header, contains th cells
      // and has no td. It is not returned: the unit is reset and reading goes on, so its
      // characters and pictures count toward no part.
      if (!tableHasRows_ && !tableHasHead_ && !row.contains(QLatin1String("<td")) && row.contains(QLatin1String("<th"))) {
        // A first row of headings is the table's header.
        if (planning_) table.head += QStringLiteral("<thead>") + row + QStringLiteral("</thead>");
        tableHasHead_ = true;
        unit = Unit();
        continue;
      }
      unit.row = true;
      // PlanSlice never cuts before a table's first row. Parts therefore end only between two rows
      // of one table, never right after a table's header.
      unit.firstRow = !tableHasRows_;
      unit.table = tableIndex_;
      unit.html = row;
      tableHasRows_ = true;
      ++unitsRead_;
      return true;
    }
    // caption, colgroup, thead, tfoot: the table's own parts.
    const QString part = Element();
    if (name == QLatin1String("thead")) tableHasHead_ = true;
    if (!planning_) continue;
    // A later tfoot replaces an earlier one. A caption, colgroup or thead that comes after the
    // first row is read but not added to the head.
    if (name == QLatin1String("tfoot"))
      table.foot = part;
    else if (!tableHasRows_)
      table.head += part;
  }
  if (reader_->hasError()) Fail(reader_->errorString());
  return false;
}

void TReportFileParts::MakePlan(std::function<void(Plan)> done) {
  // Release clears planDone_ and every step checks it, so a cancelled cut stops at its next slice
  // and never answers.
  planDone_ = std::move(done);
  // Run from the event loop, as the page's answer would come.
  QTimer::singleShot(0, &steps_, [this] {
    tables_.clear();
    cuts_.clear();
    head_.clear();
    earlier_.clear();
    plan_ = Plan();
    // Everything the cut collects is reset, so MakePlan can run again on the same object.
    cutStart_ = cutRows_ = cutChars_ = cutImages_ = unitIndex_ = 0;
    planning_ = true;
    // On failure problem_ is set, so PlanRead answers at once with an empty plan.
    if (!Open() || !ReadHead()) {
      PlanRead();
      return;
    }
    PlanSlice();
  });
}

void TReportFileParts::Release() { planDone_ = nullptr; }

void TReportFileParts::PlanSlice() {
  if (!planDone_) return;
  const TPartLimits& l = Limits();
  QElapsedTimer slice;
  slice.start();
  Unit unit;
  // Units are read until about kSliceMs have passed, then PlanSlice queues itself again. At least
  // one unit is read per slice because the timer starts near 0.
  while (slice.elapsed() < kSliceMs) {
    if (!NextUnit(unit)) {
      PlanRead();
      return;
    }
    // A part ends before this unit when the unit is a row but not its table's first, the current
    // part already holds a unit, and adding the unit would pass a limit. Example with l.rows of 3:
    // rows one to three go in; the fourth gives cutRows_ + 1 = 4 > 3, so Cut{unitIndex_, 3} ends
    // the part before it. A single row over every limit still makes its own part.
    if (unit.row && !unit.firstRow && unitIndex_ > cutStart_ &&
        (cutRows_ + 1 > l.rows || cutChars_ + unit.chars > l.textChars || cutImages_ + unit.images > l.images)) {
      cuts_.push_back(Cut{unitIndex_, cutRows_});
      cutStart_ = unitIndex_;
      cutRows_ = cutChars_ = cutImages_ = 0;
    }
    if (unit.row) {
      ++cutRows_;
      ++plan_.rows;
    }
    // Text runs and other elements count toward the characters and pictures, but they never start
    // a part themselves.
    cutChars_ += unit.chars;
    cutImages_ += unit.images;
    ++unitIndex_;
  }
  QTimer::singleShot(0, &steps_, [this] { PlanSlice(); });
}

// The whole file has been read (or could not be): the plan is answered.
void TReportFileParts::PlanRead() {
  if (!planDone_) return;
  // Moving from a std::function leaves it unspecified, so planDone_ is cleared explicitly before
  // done is called.
  const std::function<void(Plan)> done = std::move(planDone_);
  planDone_ = nullptr;
  if (!problem_.isEmpty()) {
    done(Plan());
    return;
  }
  // The last cut closes the final part at the total unit count. Any file that reaches this point
  // yields at least one part, even one with an empty body.
  cuts_.push_back(Cut{unitIndex_, cutRows_});
  Plan plan = plan_;
  plan.parts = int(cuts_.size());
  // Ready for the parts.
  planning_ = false;
  earlier_.clear();
  head_.clear();
  nextPart_ = 0;
  // The second reading starts here. ReadHead rebuilds head_ and the attribute strings, and
  // earlier_ refills as the parts are read.
  if (!Open() || !ReadHead()) plan = Plan();
  done(plan);
}

void TReportFileParts::PartHtml(int index, std::function<void(const QString&, int)> done) {
  QTimer::singleShot(0, &steps_, [this, index, done = std::move(done)] {
    // Only the next part in order can be given, because the reader moves only forward. Any other
    // index answers with an empty string and 0 rows.
    if (index != nextPart_ || index >= int(cuts_.size())) {
      done(QString(), 0);
      return;
    }
    // earlier_ is copied before this part's units are read, so the hidden copies are of elements
    // before the part only.
    const QStringList hidden = earlier_;
    // Units are read until unitsRead_ reaches the cut's count. Both readings number units alike,
    // so the part ends where the cut put it.
    const int end = cuts_[size_t(index)].units;
    QString body;
    int openTable = -1;
    Unit unit;
    while (unitsRead_ < end && NextUnit(unit)) {
      // Consecutive rows of one table share one table element. A non-row unit, or a row of another
      // table, closes the open table with its foot. Each part reopens the table with its start and
      // head, so the header repeats in every part.
      if (!unit.row || unit.table != openTable) {
        if (openTable >= 0)
          body += QStringLiteral("</tbody>") + tables_[size_t(openTable)].foot + QStringLiteral("</table>\n");
        openTable = -1;
      }
      if (unit.row && openTable < 0) {
        const Table& t = tables_[size_t(unit.table)];
        body += t.start + t.head + QStringLiteral("<tbody>");
        openTable = unit.table;
      }
      body += unit.html + QLatin1Char('\n');
    }
    if (openTable >= 0) body += QStringLiteral("</tbody>") + tables_[size_t(openTable)].foot + QStringLiteral("</table>\n");
    // nextPart_ advances only after a part read without error.
    if (!problem_.isEmpty()) {
      done(QString(), 0);
      return;
    }
    ++nextPart_;
    // The base element makes relative addresses in the part resolve against the report's own
    // folder.
    const QString base = QUrl::fromLocalFile(QFileInfo(path_).absoluteFilePath()).toString();
    // The hidden copies go at the start of the body, before the part's own units.
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html") + htmlAttributes_ +
                         QStringLiteral("><head><meta charset=\"utf-8\"/><base href=\"") + Escaped(base, true) +
                         QStringLiteral("\"/>") + head_ + QStringLiteral("<style>") + QLatin1String(PrintRules()) +
                         QStringLiteral("</style></head><body") + bodyAttributes_ + QStringLiteral(">\n") +
                         hidden.join(QString()) + body + QStringLiteral("</body></html>\n");
    done(html, cuts_[size_t(index)].rows);
  });
}

QStringList TReportFileParts::PageMargins() {
  // The last @page rule without a selector, as the page's own reading takes it.
  static const QRegularExpression pageRule(QStringLiteral("@page\\s*\\{([^}]*)\\}"));
  QStringList found;
  auto rules = pageRule.globalMatch(head_);
  while (rules.hasNext()) {
    const QString body = rules.next().captured(1);
    QStringList sides{QString(), QString(), QString(), QString()};
    static const QRegularExpression declaration(QStringLiteral("([a-z-]+)\\s*:\\s*([^;]+)"));
    auto declarations = declaration.globalMatch(body);
    while (declarations.hasNext()) {
      const auto d = declarations.next();
      const QString property = d.captured(1);
      const QStringList values = d.captured(2).simplified().split(QLatin1Char(' '));
      // The shorthand follows CSS: one value sets all sides, two set vertical then horizontal, and
      // three set top, horizontal, bottom. Example: "margin: 1cm 2cm" gives 1cm, 2cm, 1cm, 2cm.
      // Longhands set one side, and a later declaration overrides an earlier one.
      if (property == QLatin1String("margin")) {
        const QString top = values.value(0);
        const QString right = values.value(1, top);
        const QString bottom = values.value(2, top);
        const QString left = values.value(3, right);
        sides = {top, right, bottom, left};
      } else {
        static const QStringList names{"margin-top", "margin-right", "margin-bottom", "margin-left"};
        const qsizetype side = names.indexOf(property);
        if (side >= 0) sides[side] = values.value(0);
      }
    }
    // A block that sets no margin leaves an earlier result in place.
    if (!sides.join(QString()).isEmpty()) found = sides;
  }
  return found;
}

}  // namespace kelpo
