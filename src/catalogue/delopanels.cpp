/*
 * Lays out and binds the three file panels: TDelo1 (with the index), TDelo2 (without it) and
 * TDelo4 (three counts and five more reference fields in two columns). Each panel creates its
 * editors from its field list. SetDataSource binds every editor to one source, while SetDS and
 * SetDS2 split the editors between two sources by their first-source lists. The Kelpo variants
 * give each lookup a list source from KelpoDM's reference book named by the editor's "book"
 * property.
 */
#include "catalogue/delopanels.h"

#include <QFontMetrics>
#include <QFrame>

#include "common/vars.h"
#include "controls/adblookupcombobox.h"
#include "controls/captionlabel.h"
#include "data/kelpodmod.h"
#include "platform/db/datasource.h"

namespace kelpo {
namespace {

const QStringList kDelo1Fields{"DNOM", "DLITER", "DATE1", "DATE2", "DATASORT", "IND",
                               "NAME", "KOLLIST", "GPODLINNOST", "PRIM", "COMMENT"};
const QStringList kDelo2Fields{"DNOM", "DLITER", "DATE1", "DATE2", "DATASORT",
                               "NAME", "KOLLIST", "GPODLINNOST", "PRIM", "COMMENT"};
const QStringList kDelo4Fields{"DNOM",    "DLITER",    "DATE1",  "DATE2",       "DATASORT", "NAME",
                               "KOLLIST", "KOLPISEM", "KOLTELE", "GPODLINNOST", "GIZO",     "GLANGUAGE",
                               "GMESTO",  "GSOHRANNOST", "GKODFOTO", "PRIM",    "COMMENT"};

// What SetDS and SetDS2 give to their first source; the rest goes to the second.
const QStringList kDSFirst{"DNOM", "DLITER", "DATE1", "DATE2", "NAME", "KOLLIST"};
// Used only by TDelo1, the one panel with an IND editor.
const QStringList kDSFirstWithIndex{"DNOM", "DLITER", "DATE1", "DATE2", "NAME", "KOLLIST", "IND"};
const QStringList kDS2First{"DATE1", "DATE2", "NAME"};

constexpr int kMargin = 10;
// Each editor's top leaves 23 pixels above it for its caption.
constexpr int kRowGap = 23;  // room for the caption above an editor

int LeftCaptionWidth(QWidget* panel, const QString& caption) {
  // Adds a 3-pixel gap after the caption text.
  return QFontMetrics(panel->font()).horizontalAdvance(caption) + 3;
}

// The top row every panel shares: number, letter, the two outer dates and the sorting date.
int PutTopRow(TBaseDeloFrame& f, int top) {
  QWidget* panel = f.Panel;
  // DNOM, 70 pixels wide, takes its own height; the rest of the top row uses that height.
  f.Editor(QStringLiteral("DNOM"))->setGeometry(kMargin, top, 70, f.Editor(QStringLiteral("DNOM"))->sizeHint().height());
  const int h = f.Editor(QStringLiteral("DNOM"))->height();
  f.Editor(QStringLiteral("DLITER"))->setGeometry(90, top, 60, h);
  f.Editor(QStringLiteral("DATE1"))->setGeometry(165, top, 150, h);
  const int dash = LeftCaptionWidth(panel, QStringLiteral("-"));
  // DATE2 follows DATE1's 150 pixels, a 4-pixel gap and the dash: with a 5-pixel dash, DATE2
  // starts at 324 and DATASORT at 494.
  f.Editor(QStringLiteral("DATE2"))->setGeometry(165 + 150 + 4 + dash, top, 150, h);
  f.Editor(QStringLiteral("DATASORT"))->setGeometry(165 + 2 * 150 + 4 + dash + 20, top, 150, h);
  // Returns the bottom of the row.
  return top + h;
}

// The counts with their captions at the left, one after another from left.
void PutCounts(TBaseDeloFrame& f, const QStringList& fields, int left, int top, int h) {
  for (const QString& name : fields) {
    QWidget* editor = f.Editor(name);
    // The caption comes from the editor's own bound label; with no label the caption is empty and
    // takes 3 pixels.
    const TBoundLabel* label = dynamic_cast<TCaptionLabel*>(editor)->EditLabel();
    left += LeftCaptionWidth(f.Panel, label ? label->Caption() : QString());
    editor->setGeometry(left, top, 60, h);
    // Editors are 60 pixels wide, with 20 pixels before the next caption.
    left += 60 + 20;
  }
}

// The first-edition panels (1 and 2): the title memo fills what the top and bottom leave.
void LayoutSimple(TBaseDeloFrame& f, int width, int height, bool withIndex) {
  const int h = f.Editor(QStringLiteral("DNOM"))->sizeHint().height();
  int top = PutTopRow(f, kRowGap) + kRowGap;
  if (withIndex) {
    f.Editor(QStringLiteral("IND"))->setGeometry(kMargin, top, width - 2 * kMargin, h);
    top += h + kRowGap;
  }
  // Rows are placed from the bottom edge up, one editor height plus 23 pixels apart: with h = 22
  // and height 400, COMMENT is at 368, PRIM at 323 and the count row at 278.
  const int comment = height - h - 10;
  const int prim = height - 2 * h - 33;
  const int row = height - 3 * h - 56;
  f.Editor(QStringLiteral("COMMENT"))->setGeometry(kMargin, comment, width - 2 * kMargin, h);
  f.Editor(QStringLiteral("PRIM"))->setGeometry(kMargin, prim, width - 2 * kMargin, h);
  PutCounts(f, {QStringLiteral("KOLLIST")}, kMargin, row, h);
  // The lookup starts 25 pixels after the sheet count and takes the rest of the row, at least 50
  // pixels.
  const int lookupLeft = f.Editor(QStringLiteral("KOLLIST"))->geometry().right() + 25;
  f.Editor(QStringLiteral("GPODLINNOST"))->setGeometry(lookupLeft, row, qMax(50, width - kMargin - lookupLeft), h);
  // NAME runs from below the top row (and IND) to 23 pixels above the count row, never less than
  // one row high; with h = 22 and no index it starts at 68.
  f.Editor(QStringLiteral("NAME"))->setGeometry(kMargin, top, width - 2 * kMargin, qMax(h, row - kRowGap - top));
}

}  // namespace

TDelo1::TDelo1(QWidget* owner) : TBaseDeloFrame(owner) { CreateEditors(kDelo1Fields); }

void TDelo1::SetDataSource(db::DataSource* DS, db::Dataset* DSet) {
  TBaseDeloFrame::SetDataSource(DS, DSet);
  // Every editor goes to DS.
  BindFields(FieldNames(), DS, DS);
}

void TDelo1::SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  TBaseDeloFrame::SetDS(DataSource1, DataSource2);
  // The listed fields, IND included, go to DataSource1; the rest go to DataSource2.
  BindFields(kDSFirstWithIndex, DataSource1, DataSource2);
}

void TDelo1::SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  TBaseDeloFrame::SetDS2(DataSource1, DataSource2);
  // Only the dates and the title go to the first source.
  BindFields(kDS2First, DataSource1, DataSource2);
}

void TDelo1::LayoutEditors(int width, int height) { LayoutSimple(*this, width, height, true); }

TDelo2::TDelo2(QWidget* owner) : TBaseDeloFrame(owner) { CreateEditors(kDelo2Fields); }

void TDelo2::SetDataSource(db::DataSource* DS, db::Dataset* DSet) {
  TBaseDeloFrame::SetDataSource(DS, DSet);
  BindFields(FieldNames(), DS, DS);
}

void TDelo2::SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  TBaseDeloFrame::SetDS(DataSource1, DataSource2);
  BindFields(kDSFirst, DataSource1, DataSource2);
}

void TDelo2::SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  TBaseDeloFrame::SetDS2(DataSource1, DataSource2);
  BindFields(kDS2First, DataSource1, DataSource2);
}

void TDelo2::LayoutEditors(int width, int height) { LayoutSimple(*this, width, height, false); }

TDelo4::TDelo4(QWidget* owner) : TBaseDeloFrame(owner) {
  CreateEditors(kDelo4Fields);
  // The lookups of this panel get popups the user can resize.
  for (const QString& name : FieldNames())
    if (TaDBLookupComboBox* lookup = Lookup(name)) lookup->Properties().SetPopupSizeable(true);
}

void TDelo4::SetDataSource(db::DataSource* DS, db::Dataset* DSet) {
  TBaseDeloFrame::SetDataSource(DS, DSet);
  BindFields(FieldNames(), DS, DS);
}

void TDelo4::SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  // Only DataSet is set here; DataSet1 and DataSet2 keep their values.
  DataSet = DataSource2 ? DataSource2->DataSet() : nullptr;
  BindFields(kDSFirst, DataSource1, DataSource2);
}

void TDelo4::SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  DataSet = DataSource2 ? DataSource2->DataSet() : nullptr;
  BindFields(kDS2First, DataSource1, DataSource2);
}

void TDelo4::LayoutEditors(int width, int height) {
  const int h = Editor(QStringLiteral("PRIM"))->sizeHint().height();
  // Two equal columns with a 15-pixel gap: width 600 gives w = 282, with the second column at 307.
  const int w = (width - 35) / 2;
  const int second = w + 25;
  const struct {
    const char* left;
    const char* right;
    int top;
  } rows[] = {
      {"PRIM", "COMMENT", height - h - 10},
      {"GSOHRANNOST", "GKODFOTO", height - 2 * h - 33},
      {"GLANGUAGE", "GMESTO", height - 3 * h - 56},
      {"GPODLINNOST", "GIZO", height - 4 * h - 79},
  };
  // Four rows from the bottom up, each one editor height plus 23 pixels above the one below.
  for (const auto& row : rows) {
    Editor(QLatin1String(row.left))->setGeometry(kMargin, row.top, w, h);
    Editor(QLatin1String(row.right))->setGeometry(second, row.top, w, h);
  }
  // The counts sit above the lookups: with h = 22 and height 500, the counts are at 288 and
  // GPODLINNOST at 333.
  const int counts = height - 5 * h - 102;
  PutCounts(*this, {QStringLiteral("KOLLIST"), QStringLiteral("KOLPISEM"), QStringLiteral("KOLTELE")}, kMargin, counts, h);
  const int top = PutTopRow(*this, kRowGap) + kRowGap;
  // NAME ends 8 pixels above the counts, never less than one row high.
  Editor(QStringLiteral("NAME"))->setGeometry(kMargin, top, width - 2 * kMargin, qMax(h, counts - 8 - top));
}

void BindReferenceBooks(TBaseDeloFrame& panel) {
  // Without KelpoDM the lookups get no list source.
  if (!KelpoDM) return;
  for (const QString& name : panel.FieldNames()) {
    auto* lookup = qobject_cast<TaDBLookupComboBox*>(panel.Editor(name));
    // An editor without the "book" property reads as book 0.
    if (lookup) lookup->Properties().SetListSource(KelpoDM->DSSprav(lookup->property("book").toInt()));
  }
}

// The reference books are bound after the base constructor has created the editors.
TKelpoDelo1::TKelpoDelo1(QWidget* owner) : TDelo1(owner) { BindReferenceBooks(*this); }
TKelpoDelo2::TKelpoDelo2(QWidget* owner) : TDelo2(owner) { BindReferenceBooks(*this); }
TKelpoDelo4::TKelpoDelo4(QWidget* owner) : TDelo4(owner) { BindReferenceBooks(*this); }

}  // namespace kelpo
