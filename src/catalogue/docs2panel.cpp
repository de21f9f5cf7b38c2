/*
 * Holds the editors for one card. The constructor links the start date and each cipher editor to
 * the sorting date. LayoutEditors stacks, from the top: the cipher row, the Roman check box, the
 * free-text cipher, the date row, the contents memo and the note. Each top is derived from the one
 * above it, and the note is placed from the bottom.
 */
#include "catalogue/docs2panel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>

#include "catalogue/fieldeditors.h"
#include "catalogue/formupkeep.h"
#include "controls/adbdateedit.h"

namespace kelpo {
namespace {

// The first ten lines of kCardFields, FNOM to LISTS, are the cipher row, so FEditors[i] depends on
// that table order.
constexpr int kCipherFields = 10;

const FieldEditorLine kCardFields[] = {
    {"FNOM", "№ фонда", FieldEditorKind::Centred, 70, false},
    {"FLITER", "Литера", FieldEditorKind::Centred, 50, false},
    {"ONOM", "№ Описи", FieldEditorKind::Centred, 70, false},
    {"OLITER", "Литера", FieldEditorKind::Centred, 80, false},
    {"BEGYEAR", "Годовые разделы", FieldEditorKind::Centred, 70, false},
    {"ENDYEAR", "-", FieldEditorKind::Centred, 70, true},
    {"DNOM", "№ Дела", FieldEditorKind::Centred, 70, false},
    {"DLITER", "Литера", FieldEditorKind::Centred, 80, false},
    {"LNOM", "Лист №", FieldEditorKind::Centred, 70, false},
    {"LISTS", "- Листы", FieldEditorKind::Centred, 83, false},
    {"USERIM", "Номер римскими цифрами", FieldEditorKind::CheckBox, 0, false},
    {"KCODE", "Архивный шифр", FieldEditorKind::Text, 0, false},
    {"DATE1", "Крайние даты документов", FieldEditorKind::Centred, 150, false},
    {"DATE2", "-", FieldEditorKind::Centred, 150, true},
    {"DATASORT", "Дата сортировки", FieldEditorKind::Date, 110, false},
    {"NAME", "Содержание", FieldEditorKind::Memo, 0, false},
    {"PRIM", "Примечание", FieldEditorKind::Text, 0, false},
};

}  // namespace

TDocs2::TDocs2(QWidget* owner) : TFieldPanel(owner, QStringLiteral("Docs2"), kCardFields) {
  // Typing in the cipher row derives the sorting date again from the start date.
  auto* date1 = qobject_cast<QLineEdit*>(Editor(QStringLiteral("DATE1")));
  auto* sort = qobject_cast<TaDBDateEdit*>(Editor(QStringLiteral("DATASORT")));
  AttachSortDateRule(date1, sort);
  for (int i = 0; i < kCipherFields; ++i) AttachSortDateRule(FEditors[i], date1, sort);
}

void TDocs2::LayoutEditors(int width, int height) {
  const int h = Editor(QStringLiteral("FNOM"))->sizeHint().height();
  // Room for the "-" caption that ENDYEAR and DATE2 carry on their left.
  const int dash = QFontMetrics(font()).horizontalAdvance(QStringLiteral("-")) + 4;
  int top = 22, left = 10;
  for (int i = 0; i < kCipherFields; ++i) {
    QWidget* editor = FEditors[i];
    if (editor->objectName() == QLatin1String("ENDYEAR")) left += dash;
    editor->setGeometry(left, top, editor->width(), h);
    // The cipher row packs its editors 8 pixels apart; the date row below uses 15.
    left += editor->width() + 8;
  }
  // E.g. with h 20, the rows fall at: cipher row 22, check box 46, cipher text 109, dates 152,
  // memo 195. With height 400 the note sits at 370 and the memo is max(20, 370 - 23 - 195) = 152
  // high.
  top += h + 4;
  QWidget* roman = Editor(QStringLiteral("USERIM"));
  roman->setGeometry(10, top, 150, 2 * h);
  top += 2 * h + 23;
  Editor(QStringLiteral("KCODE"))->setGeometry(10, top, qMax(10, width - 20), h);
  top += h + 23;
  left = 10;
  for (const char* name : {"DATE1", "DATE2", "DATASORT"}) {
    QWidget* editor = Editor(QLatin1String(name));
    if (QLatin1String(name) == QLatin1String("DATE2")) left += dash;
    editor->setGeometry(left, top, editor->width(), h);
    left += editor->width() + 15;
  }
  top += h + 23;
  const int prim = height - h - 10;
  Editor(QStringLiteral("PRIM"))->setGeometry(10, prim, qMax(10, width - 20), h);
  Editor(QStringLiteral("NAME"))->setGeometry(10, top, qMax(10, width - 20), qMax(h, prim - 23 - top));
}

}  // namespace kelpo
