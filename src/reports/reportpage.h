#pragma once
// What the report window reads from and changes in the page its browser shows, as plain
// calls: each runs a script in the page and waits for its answer in a local event loop that
// holds back user input. User-interface thread only.
#include <QString>
#include <QStringList>
#include <QVariant>

class QWebEnginePage;

namespace kelpo {

class TReportPage {
 public:
  explicit TReportPage(QWebEnginePage* page) : page_(page) {}

  // The document as it stands now (edits in design mode included), doctype first.
  QString Html() const;
  // The resolved addresses of the document's pictures, in document order.
  QStringList ImageSources() const;

  struct Copy {
    QString html;      // the whole copy, as Html() gives it
    QString bodyHtml;  // the inner HTML of the copy's body
  };
  // A copy of the document in which picture i has the source names[i] (left alone where
  // names[i] is empty); the shown document is not changed.
  Copy CopyWithSources(const QStringList& names) const;

  // The margins of the document's own @page rule as CSS gives them, in the order top, right,
  // bottom, left ("20mm", "0px", "" for a side the rule leaves out); empty without such a rule.
  QStringList PageMargins() const;

  bool DesignMode() const;
  void SetDesignMode(bool on) const;

 private:
  QVariant Run(const QString& script) const;

  QWebEnginePage* page_;
};

}  // namespace kelpo
