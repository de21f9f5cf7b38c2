#pragma once
// The parts of a report read from its file, for when the web engine could not hold the whole
// page (a report of a hundred thousand rows): the file is read as XML (the templates and a
// list's export write well-formed XHTML; a doctype is skipped) a piece at a time, twice: once
// to cut it, once to write the parts, so that memory holds one part, never the file. The cut
// follows the rules of TReportParts (only between two rows of one table, a table's header in
// every part, a first row of headings taken as the header). Forced page breaks come from the
// document's own rules: a part after the first begins with hidden copies of the body's earlier
// elements (the last 200), so that rules on siblings ("h2 ~ h2") match as in the whole.
// The cut reads the file a slice of about 20 ms at a time, letting the event loop run between
// slices: the window answers (and "Отмена" acts) while a report of a hundred thousand rows is
// read. User-interface thread only.
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

#include "reports/reportparts.h"

namespace kelpo {

class TReportFileParts : public TPartSource {
 public:
  // file: the report's HTML file; its folder is where relative addresses lead.
  explicit TReportFileParts(const QString& file);
  ~TReportFileParts() override;

  void MakePlan(std::function<void(Plan)> done) override;
  void PartHtml(int index, std::function<void(const QString& html, int rows)> done) override;
  QStringList PageMargins() override;
  // Stops a cut in progress: its answer never comes.
  void Release() override;
  QString Problem() const override { return problem_; }

 private:
  struct Unit {
    bool row = false;
    bool firstRow = false;  // the first row of its table
    int table = -1;         // the table of a row
    QString html;
    int chars = 0;
    int images = 0;
  };
  struct Table {
    QString start;   // the table's start tag
    QString head;    // caption, colgroups and thead (or the first row of headings as a thead)
    QString foot;    // tfoot
  };
  struct Cut {
    int units = 0;  // units before the part's end
    int rows = 0;
  };

  // Reads on for one slice, then again from the event loop until the file's end.
  void PlanSlice();
  void PlanRead();
  bool Open();
  // The next unit of the body; false at its end or on an error (problem_ set).
  bool NextUnit(Unit& unit);
  // The current element (its start just read) and everything in it, as HTML; counts text
  // characters and pictures.
  QString Element(int* chars = nullptr, int* images = nullptr);
  static QString StartTag(const QXmlStreamReader& reader);
  bool ReadHead();
  void Fail(const QString& what);

  QString path_;
  QString problem_;
  QFile file_;
  std::unique_ptr<QXmlStreamReader> reader_;
  // Reading state.
  int tableIndex_ = -1;
  bool inTable_ = false;
  bool inBody_ = false;
  int depthInTable_ = 0;  // 1 in the table, 2 in a tbody
  bool tableHasRows_ = false;
  bool tableHasHead_ = false;
  bool planning_ = false;  // the first reading: the tables' own parts are kept
  int unitsRead_ = 0;
  // What the plan found.
  QString htmlAttributes_, bodyAttributes_, head_;
  std::vector<Table> tables_;
  std::vector<Cut> cuts_;
  QStringList earlier_;  // hidden copies of the body's elements read so far (the last 200)
  int nextPart_ = 0;
  // The cut in progress.
  std::function<void(Plan)> planDone_;
  Plan plan_;
  int cutStart_ = 0, cutRows_ = 0, cutChars_ = 0, cutImages_ = 0, unitIndex_ = 0;
  // The context of the steps queued to the event loop: they end with the object.
  QObject steps_;
};

}  // namespace kelpo
