/*
 * Walks a root widget and every descendant, keeps those shown under the root with a positive size,
 * and measures each label, button, pattern label, link label, table and list against the room it
 * has, in the font that widget uses. Each check adds lines in the one format that cut() builds:
 * the widget's name or class, the text, and the pixels needed and had, with a suffix for height,
 * parent, header, cell or row cases. Dispatch takes the first class that matches, so a widget gets
 * only one check. An empty result means nothing was found cut.
 */
#include "catalogue/textfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include "controls/aweblabel.h"
#include "controls/patternlabel.h"

namespace kelpo::test {
namespace {

// Widgets without an object name are reported by their class name, so every line names something.
QString nameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString cut(const QWidget* w, const QString& text, int needed, int has) {
  return QStringLiteral("%1 \"%2\": needs %3, has %4").arg(nameOf(w), text).arg(needed).arg(has);
}

// Ampersands are taken out before measuring, because a button shows them as mnemonic underlines
// and not as characters.
QString plainText(QString text) { return text.remove(QLatin1Char('&')); }

// The text of a label as shown: rich text through a document of the label's font.
int labelTextWidth(const QLabel* label) {
  const QString text = label->text();
  // The text is laid out as HTML only when it may be rich and the label does not force plain text.
  // A zero document margin leaves only the text's own width, and qCeil rounds a fractional ideal
  // width up so that a partial pixel still counts.
  if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(text);
    return qCeil(doc.idealWidth());
  }
  // Plain text is as wide as its widest line, because the label shows each newline-separated line
  // on its own.
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
  return widest;
}

void checkLabel(const QLabel* label, QStringList& found) {
  // Empty labels and labels that show a pixmap have no text to cut.
  if (label->text().isEmpty() || label->pixmap().isNull() == false) return;
  // The margin is taken off each side of the contents rect: a contents width of 100 with margin 4
  // leaves 92.
  const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  if (label->wordWrap()) {
    // A wrapping label cannot be too narrow, so only the height it needs at its present width is
    // compared with its height.
    const int needed = label->heightForWidth(label->width());
    if (needed > label->height()) found << cut(label, label->text(), needed, label->height()) + QStringLiteral(" (height)");
    return;
  }
  // A negative indent is counted as 0, so the default automatic indent adds nothing.
  const int indent = qMax(0, label->indent());
  const int needed = labelTextWidth(label) + indent;
  if (needed > room.width()) found << cut(label, label->text(), needed, room.width());
  // The font may be up to 2 pixels taller than the room before it is reported.
  if (label->fontMetrics().height() > room.height() + 2)
    found << cut(label, label->text(), label->fontMetrics().height(), room.height()) + QStringLiteral(" (height)");
}

void checkButton(const QAbstractButton* button, QStringList& found) {
  const QString text = plainText(button->text());
  if (text.isEmpty()) return;
  const QFontMetrics fm = button->fontMetrics();
  QStyle* style = button->style();
  // Needed width is the text, plus the icon and 4 when there is an icon, plus the indicator and
  // its spacing for check and radio boxes, or else the button margin and two frame widths. For
  // example, text 60 with margin 6 and frame 2 needs 70.
  int needed = fm.horizontalAdvance(text);
  if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
  if (qobject_cast<const QCheckBox*>(button)) {
    needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
              style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
  } else if (qobject_cast<const QRadioButton*>(button)) {
    needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
  } else {
    needed += style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
              2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  }
  if (needed > button->width()) found << cut(button, text, needed, button->width());
}

void checkPatternLabel(const TPatternLabel* label, QStringList& found) {
  // A pattern label's size hint stands for the width its pattern needs.
  const int needed = label->sizeHint().width();
  if (needed > label->width()) found << cut(label, label->Pattern(), needed, label->width());
}

void checkWebLabel(const TaWebLabel* label, QStringList& found) {
  const QString text = label->LabelText();
  if (text.isEmpty()) return;
  // A link needs its text and its glyph side by side.
  const int needed = label->fontMetrics().horizontalAdvance(text) + label->Glyph().width();
  // A label that has room beside it in its parent may not be cut by its own bounds.
  if (needed > label->width()) found << cut(label, text, needed, label->width());
  const QWidget* parent = label->parentWidget();
  // The label is also measured from its x against its parent's width, because text past the
  // parent's edge is clipped even when the label itself is wide enough.
  if (parent && label->x() + needed > parent->width())
    found << cut(label, text, label->x() + needed, parent->width()) + QStringLiteral(" (parent)");
}

// Header sections that do not stretch must hold their captions; the cells of such columns
// whose texts cannot wrap must hold them on one line.
void checkTable(const QTableView* table, QStringList& found) {
  const QHeaderView* header = table->horizontalHeader();
  const QAbstractItemModel* model = table->model();
  if (!model) return;
  // Cells lose twice the focus-frame margin plus one on each side: a metric of 2 leaves a column 6
  // pixels less for text.
  const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
  for (int column = 0; column < header->count(); ++column) {
    // Hidden columns show nothing. A caption is checked only when the header is visible and the
    // caption is not empty.
    if (header->isSectionHidden(column)) continue;
    const int width = header->sectionSize(column);
    const QString caption = model->headerData(column, Qt::Horizontal).toString();
    if (header->isVisible() && !caption.isEmpty() && header->sectionSizeHint(column) > width)
      found << cut(header, caption, header->sectionSizeHint(column), width) + QStringLiteral(" (header)");
    for (int row = 0; row < model->rowCount(); ++row) {
      const QModelIndex index = model->index(row, column);
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      QFont font = table->font();
      const QVariant own = index.data(Qt::FontRole);
      // An item's own font replaces the table's font, because it is the one that gets drawn.
      if (own.isValid()) font = own.value<QFont>();
      const QFontMetrics fm(font);
      const int rowHeight = table->rowHeight(row);
      // Text with a space in a wrapping table is laid out within the column's inner width, with a
      // practically unlimited height. It is reported when one word stays wider than the column or
      // the lines are taller than the row. Any other text must fit on one line.
      if (text.contains(QLatin1Char(' ')) && table->wordWrap()) {
        const QRect needed = fm.boundingRect(QRect(0, 0, width - margin, 100000), Qt::TextWordWrap, text);
        if (needed.width() > width - margin || needed.height() > rowHeight)
          found << cut(table, text, needed.height(), rowHeight) + QStringLiteral(" (wrapped cell, row %1)").arg(row);
        continue;
      }
      const int needed = fm.horizontalAdvance(text) + margin;
      if (needed > width) found << cut(table, text, needed, width) + QStringLiteral(" (cell, row %1)").arg(row);
    }
  }
}

// Rows of a list must be as high as their text and, when they can be ticked, their check box,
// with a pixel to spare on each side.
void checkList(const QListView* list, QStringList& found) {
  const QAbstractItemModel* model = list->model();
  if (!model) return;
  // The indicator height counts only for rows whose item has a check state.
  const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list);
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool checkable = index.data(Qt::CheckStateRole).isValid();
    // One pixel to spare on each side: a font 16 high with a 13-pixel indicator needs a row of 18.
    const int needed = qMax(list->fontMetrics().height(), checkable ? indicator : 0) + 2;
    const int has = list->visualRect(index).height();
    if (has < needed) found << cut(list, text, needed, has) + QStringLiteral(" (row height)");
  }
}

}  // namespace

// The root is listed first and is always checked. Its descendants follow in findChildren order.
QStringList CutTexts(const QWidget* root) {
  QStringList found;
  QList<const QWidget*> widgets{root};
  for (const QWidget* w : root->findChildren<QWidget*>()) widgets << w;
  for (const QWidget* w : widgets) {
    // Descendants hidden under the root are skipped, which is how folded or hidden parts stay out
    // of the result.
    if (!w->isVisibleTo(root) && w != root) continue;
    // Zero-sized widgets cannot show text and would report every text as cut.
    if (w->width() <= 0 || w->height() <= 0) continue;
    // Only the first branch that matches runs, so its order decides which check a widget gets.
    if (const auto* label = qobject_cast<const QLabel*>(w)) checkLabel(label, found);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) checkButton(button, found);
    else if (const auto* pattern = qobject_cast<const TPatternLabel*>(w)) checkPatternLabel(pattern, found);
    else if (const auto* link = qobject_cast<const TaWebLabel*>(w)) checkWebLabel(link, found);
    else if (const auto* table = qobject_cast<const QTableView*>(w)) checkTable(table, found);
    else if (const auto* list = qobject_cast<const QListView*>(w)) checkList(list, found);
  }
  return found;
}

}  // namespace kelpo::test
