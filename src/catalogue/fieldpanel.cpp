/*
 * Holds a field panel's editors. The constructor builds them inside the inner frame Panel, and
 * binding goes through BindFieldEditor. Each resize fits Panel to the widget, then asks the
 * subclass to lay the editors out.
 */
#include "catalogue/fieldpanel.h"

#include <QFrame>

namespace kelpo {

TFieldPanel::TFieldPanel(QWidget* owner, const QString& name, std::span<const FieldEditorLine> fields)
    : QWidget(owner) {
  setObjectName(name);
  Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  FEditors = MakeFieldEditors(Panel, fields);
}

QWidget* TFieldPanel::Editor(const QString& field) const { return FindFieldEditor(FEditors, field); }

void TFieldPanel::SetDataSource(db::DataSource* DS) {
  for (QWidget* editor : FEditors) BindFieldEditor(editor, DS);
}

void TFieldPanel::SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) {
  const QStringList first{QStringLiteral("DATE1"), QStringLiteral("DATE2"), QStringLiteral("NAME")};
  for (QWidget* editor : FEditors)
    BindFieldEditor(editor, first.contains(editor->objectName()) ? DataSource1 : DataSource2);
}

void TFieldPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Panel->setGeometry(rect());
  // The size passed is Panel's, which equals the widget's after the line above.
  LayoutEditors(Panel->width(), Panel->height());
}

}  // namespace kelpo
