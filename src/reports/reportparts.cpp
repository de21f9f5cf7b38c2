/*
 * Cuts the live document of a web page into print parts by running two scripts in an isolated
 * script world. The first script builds a plan of units and parts and leaves it on that world's
 * window object. The second script reads that plan and turns one part into a document of its own.
 * MakePlan must therefore run before any PartHtml, and Release deletes the stored plan. Every
 * answer arrives later through a runJavaScript callback as a list that the C++ side decodes, and
 * the limits are read from the shared static object each time MakePlan runs.
 */
#include "reports/reportparts.h"

#include <QVariantList>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include "reports/reportpage.h"

namespace kelpo {
namespace {

// The plan is kept in this world's window object between calls; the page's own scripts do not
// see it.
constexpr quint32 kWorld = QWebEngineScript::ApplicationWorld;

// Units: the body's children, each table among them replaced by its body rows. A cut may fall
// only before a row that is not its table's first.
const char* const kPlan = R"(
(function (maxRows, maxChars, maxImages) {
  var units = [];
  var rowsInAll = 0;
  function forcedBreak(element) {
    var style = getComputedStyle(element);
    var value = style.breakBefore || style.pageBreakBefore;
    return value === 'page' || value === 'always' || value === 'left' || value === 'right' ||
           value === 'recto' || value === 'verso';
  }
  var children = document.body ? Array.prototype.slice.call(document.body.childNodes) : [];
  children.forEach(function (node) {
    var element = node.nodeType === Node.ELEMENT_NODE ? node : null;
    if (!element || element.tagName !== 'TABLE') {
      if (element || node.nodeType === Node.TEXT_NODE)
        units.push({node: node, pageBreak: element ? forcedBreak(element) : false});
      return;
    }
    var rows = [];
    for (var b = 0; b < element.tBodies.length; ++b)
      for (var r = 0; r < element.tBodies[b].rows.length; ++r) rows.push(element.tBodies[b].rows[r]);
    var head = null;
    if (!element.tHead && rows.length > 1 && Array.prototype.every.call(rows[0].cells, function (c) {
          return c.tagName === 'TH';
        }))
      head = rows.shift();
    var table = {element: element, head: head, pageBreak: forcedBreak(element), last: rows[rows.length - 1]};
    if (rows.length === 0) {
      units.push({node: element, pageBreak: table.pageBreak});
      return;
    }
    rows.forEach(function (row, i) { units.push({row: row, table: table, first: i === 0}); });
    rowsInAll += rows.length;
  });
  var parts = [];
  var start = 0, rows = 0, chars = 0, images = 0;
  units.forEach(function (unit, i) {
    var node = unit.row || unit.node;
    var unitChars = (node.textContent || '').length;
    var unitImages = node.nodeType === Node.ELEMENT_NODE ? node.getElementsByTagName('img').length : 0;
    if (unit.row && !unit.first && i > start &&
        (rows + 1 > maxRows || chars + unitChars > maxChars || images + unitImages > maxImages)) {
      parts.push({from: start, to: i, rows: rows});
      start = i;
      rows = chars = images = 0;
    }
    if (unit.row) ++rows;
    chars += unitChars;
    images += unitImages;
  });
  parts.push({from: start, to: units.length, rows: rows});
  window.kelpoPrintPlan = {units: units, parts: parts};
  return [parts.length, rowsInAll];
})(%1, %2, %3);
)";

// Rebuilds one part as a whole document. A non-row unit is deep-cloned, or escaped if it is text.
// Each run of consecutive rows from one table goes into a shallow clone of that table, together
// with its caption, colgroup and thead, the promoted heading row as a new thead, a fresh tbody and
// the tfoot. The shell gets a page break only when the part starts at the table's first row. An
// index outside the plan returns null.
const char* const kPart = R"(
(function (index, printRules) {
  var plan = window.kelpoPrintPlan;
  var part = plan && plan.parts[index];
  if (!part) return null;
  var scratch = document.createElement('div');
  function escaped(text) {
    scratch.textContent = text;
    return scratch.innerHTML;
  }
  function attributes(element) {
    var text = '';
    if (!element) return text;
    for (var i = 0; i < element.attributes.length; ++i)
      text += ' ' + element.attributes[i].name + '="' +
              escaped(element.attributes[i].value).replace(/"/g, '&quot;') + '"';
    return text;
  }
  function withBreak(clone, pageBreak) {
    if (pageBreak && clone.style) clone.style.setProperty('break-before', 'page');
    return clone;
  }
  var pieces = [];
  var i = part.from;
  while (i < part.to) {
    var unit = plan.units[i];
    if (!unit.row) {
      pieces.push(unit.node.nodeType === Node.ELEMENT_NODE
                      ? withBreak(unit.node.cloneNode(true), unit.pageBreak).outerHTML
                      : escaped(unit.node.textContent));
      ++i;
      continue;
    }
    var table = unit.table;
    var shell = withBreak(table.element.cloneNode(false), unit.first && table.pageBreak);
    Array.prototype.forEach.call(table.element.children, function (child) {
      if (child.tagName === 'CAPTION' || child.tagName === 'COLGROUP' || child.tagName === 'THEAD')
        shell.appendChild(child.cloneNode(true));
    });
    if (table.head) {
      var head = document.createElement('thead');
      head.appendChild(table.head.cloneNode(true));
      shell.appendChild(head);
    }
    var body = document.createElement('tbody');
    for (; i < part.to && plan.units[i].table === table; ++i) body.appendChild(plan.units[i].row.cloneNode(true));
    shell.appendChild(body);
    if (table.element.tFoot) shell.appendChild(table.element.tFoot.cloneNode(true));
    pieces.push(shell.outerHTML);
  }
  var d = document.doctype, doctype = '';
  if (d) {
    doctype = '<!DOCTYPE ' + d.name;
    if (d.publicId) doctype += ' PUBLIC "' + d.publicId + '"';
    else if (d.systemId) doctype += ' SYSTEM';
    if (d.systemId) doctype += ' "' + d.systemId + '"';
    doctype += '>\n';
  }
  var html = doctype + '<html' + attributes(document.documentElement) + '><head><meta charset="utf-8"/>' +
             '<base href="' + escaped(document.baseURI).replace(/"/g, '&quot;') + '"/>' +
             (document.head ? document.head.innerHTML : '') + '<style>' + printRules + '</style></head><body' +
             attributes(document.body) + '>\n' + pieces.join('\n') + '\n</body></html>\n';
  return [html, part.rows];
})(%1, %2);
)";

// Makes a single-quoted JavaScript literal; for example, a'b becomes 'a\'b'.
QString JsString(const QString& text) {
  QString quoted = text;
  // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are not
  // doubled again.
  quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace

// table-header-group and table-footer-group make the engine repeat a table's header and footer on
// each printed page. Both the current and the older break property are given to keep rows whole.
// These rules sit in the last style element of each part's head, so at equal specificity they win
// over the document's own rules.
const char* TPartSource::PrintRules() {
  return "thead { display: table-header-group } tfoot { display: table-footer-group } "
         "tr { break-inside: avoid; page-break-inside: avoid }";
}

// Function-local static created on its first call and shared by every source; a change affects the
// next MakePlan, not a plan already made.
TPartLimits& TPartSource::Limits() {
  static TPartLimits limits;
  return limits;
}

// The plan's cut falls only before a table row that is not its table's first, and only once the
// part already holds a unit. For example, with maxRows 2 and one five-row table, the parts are
// [0,2), [2,4) and [4,5). Anything after the last table joins the last part. Text and images of
// non-row units also count toward the limits.
void TReportParts::MakePlan(std::function<void(Plan)> done) {
  const TPartLimits& l = Limits();
  // %1, %2 and %3 are filled in that order with the rows, character and image limits.
  const QString script = QString::fromLatin1(kPlan).arg(l.rows).arg(l.textChars).arg(l.images);
  page_->runJavaScript(script, kWorld, [done = std::move(done)](const QVariant& value) {
    const QVariantList answer = value.toList();
    // Any answer other than a two-item list, such as the null of a failed script, gives Plan{}
    // with parts 0, which callers treat as unreadable.
    done(answer.size() == 2 ? Plan{answer[0].toInt(), answer[1].toInt()} : Plan{});
  });
}

// The index goes in as a bare number and the print rules as a quoted literal, so the rules' text
// cannot end the string.
void TReportParts::PartHtml(int index, std::function<void(const QString&, int)> done) {
  const QString script = QString::fromLatin1(kPart).arg(index).arg(JsString(QString::fromLatin1(PrintRules())));
  page_->runJavaScript(script, kWorld, [done = std::move(done)](const QVariant& value) {
    const QVariantList answer = value.toList();
    // A null answer gives an empty list, so value() yields an empty html and 0 rows, the source's
    // signal of failure.
    done(answer.value(0).toString(), answer.value(1).toInt());
  });
}

QStringList TReportParts::PageMargins() { return TReportPage(page_).PageMargins(); }

// Runs in the same world as the plan; the callback is empty, so nothing waits for the deletion.
void TReportParts::Release() {
  page_->runJavaScript(QStringLiteral("delete window.kelpoPrintPlan;"), kWorld, [](const QVariant&) {});
}

}  // namespace kelpo
