/*
 * Holds the editors for one document. The field table creates them in tab order, and the
 * constructor links the start date to the sorting date. LayoutEditors places a row of five
 * editors, then the contents memo, then the note at the bottom.
 */
#include "catalogue/docs1panel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>

#include "catalogue/fieldeditors.h"
#include "catalogue/formupkeep.h"
#include "controls/adbdateedit.h"

namespace kelpo {
namespace {

const FieldEditorLine kDocumentFields[] = {
    {"LNOM", "Лист №", FieldEditorKind::Centred, 60, false},
    {"LISTS", "Листы", FieldEditorKind::Centred, 80, false},
    {"DATE1", "Крайние даты документов", FieldEditorKind::Centred, 150, false},
    {"DATE2", "-", FieldEditorKind::Centred, 150, true},
    {"DATASORT", "Дата сортировки", FieldEditorKind::Date, 110, false},
    {"NAME", "Содержание", FieldEditorKind::Memo, 0, false},
    {"PRIM", "Примечание", FieldEditorKind::Text, 0, false},
};

}  // namespace

TDocs1::TDocs1(QWidget* owner) : TFieldPanel(owner, QStringLiteral("Docs1"), kDocumentFields) {
  AttachSortDateRule(qobject_cast<QLineEdit*>(Editor(QStringLiteral("DATE1"))),
                     qobject_cast<TaDBDateEdit*>(Editor(QStringLiteral("DATASORT"))));
}

void TDocs1::LayoutEditors(int width, int height) {
  const int h = Editor(QStringLiteral("LNOM"))->sizeHint().height();
  const int top = 22;
  int left = 10;
  for (const char* name : {"LNOM", "LISTS", "DATE1", "DATE2", "DATASORT"}) {
    QWidget* editor = Editor(QLatin1String(name));
    // DATE2 moves right by the width of its "-" caption plus 4, so its left-placed caption fits
    // between the two dates.
    if (QLatin1String(name) == QLatin1String("DATE2")) left += QFontMetrics(font()).horizontalAdvance(QStringLiteral("-")) + 4;
    editor->setGeometry(left, top, editor->width(), h);
    left += editor->width() + 15;
  }
  // E.g. with h 20 and height 300, the note sits at 270 and the memo starts at 65, making the memo
  // max(20, 270 - 23 - 65) = 182 high.
  const int prim = height - h - 10;
  Editor(QStringLiteral("PRIM"))->setGeometry(10, prim, qMax(10, width - 20), h);
  const int nameTop = top + h + 23;
  Editor(QStringLiteral("NAME"))->setGeometry(10, nameTop, qMax(10, width - 20), qMax(h, prim - 23 - nameTop));
}

}  // namespace kelpo
