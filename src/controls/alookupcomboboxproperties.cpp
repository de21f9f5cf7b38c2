/*
 * Holds a lookup editor's settings and draws the two button glyphs at construction. SetListSource
 * asks the editor for its bound dataset through the FBoundDataSet callback, and Circular walks
 * that dataset's master chain. A process-wide string list records registered editor descriptions.
 */
#include "controls/alookupcomboboxproperties.h"

#include <QPainter>
#include <QPixmap>

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/dberror.h"

namespace kelpo {

namespace {

// The drop-down button's picture: a small triangle pointing down.
QIcon DropDownGlyph() {
  QPixmap pic(16, 16);
  pic.fill(Qt::transparent);
  QPainter p(&pic);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 40));
  const QPoint arrow[] = {{4, 6}, {12, 6}, {8, 11}};
  p.drawPolygon(arrow, 3);
  return QIcon(pic);
}

// The reference-book button's picture: a closed book.
QIcon BookGlyph() {
  QPixmap pic(16, 16);
  pic.fill(Qt::transparent);
  QPainter p(&pic);
  p.setPen(QColor(30, 50, 110));
  p.setBrush(QColor(70, 110, 200));
  p.drawRect(3, 1, 10, 13);
  p.setPen(Qt::white);
  p.drawLine(5, 4, 11, 4);
  p.drawLine(5, 6, 11, 6);
  p.setPen(QColor(30, 50, 110));
  p.drawLine(4, 14, 13, 14);
  return QIcon(pic);
}

QStringList& Registry() {
  static QStringList list;
  return list;
}

}  // namespace

TaLookupComboBoxProperties::TaLookupComboBoxProperties(QObject* owner) : QObject(owner) {
  // Button 0, the drop-down, has no hint; button 1 is the reference-book button. The editor builds
  // its buttons in this order.
  FButtons << TEditButton{QString(), DropDownGlyph()} << TEditButton{QStringLiteral("Справочник"), BookGlyph()};
}

void TaLookupComboBoxProperties::SetListSource(db::DataSource* source) {
  if (IsCircular(source)) throw db::DbError(QStringLiteral("Circular datalinks are not allowed"));
  // The circularity check runs before the equality test, so even an unchanged source is checked
  // again; an equal source emits nothing.
  if (FListSource == source) return;
  FListSource = source;
  emit ListSourceChanged();
}

bool TaLookupComboBoxProperties::IsCircular(const db::DataSource* source) const {
  // Until the editor sets the callback, no source is circular.
  return FBoundDataSet && Circular(source ? source->DataSet() : nullptr, FBoundDataSet());
}

bool TaLookupComboBoxProperties::Circular(const db::Dataset* list, const db::Dataset* bound) {
  if (!list) return false;
  // The bound dataset and its masters, up the chain; a chain that loops ends the walk.
  int steps = 0;
  // The walk stops after 64 datasets, so a looping master chain cannot hang it; a match deeper
  // than that is reported as not circular.
  for (const db::Dataset* d = bound; d && steps < 64; ++steps) {
    if (d == list) return true;
    d = d->MasterSource() ? d->MasterSource()->DataSet() : nullptr;
  }
  return false;
}

void TaLookupComboBoxProperties::Assign(const TaLookupComboBoxProperties& source) {
  SetListSource(source.FListSource);
  FListColumns = source.FListColumns;
  FKeyFieldNames = source.FKeyFieldNames;
}

void RegisterLookupEditor() {
  const QString description = QStringLiteral("aLookupComboBox|my LookupComboBox");
  // Repeated registration adds nothing.
  if (!Registry().contains(description)) Registry() << description;
}

QStringList RegisteredEditProperties() { return Registry(); }

}  // namespace kelpo
