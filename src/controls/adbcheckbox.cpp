/*
 * Implements the field-bound check box. The data link's DataChange turns the field into the tick
 * and UpdateData turns the tick back into the field. The toggled signal reports user changes. A
 * click first passes nextCheckState, which refuses it when the box is read-only or the dataset
 * will not enter edit mode. The caption is a separate wrapping label laid over the text area.
 */
#include "controls/adbcheckbox.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/db/field.h"

namespace kelpo {

TaDBCheckBox::TaDBCheckBox(QWidget* parent) : QCheckBox(parent), FCaption(new QLabel(this)) {
  // The box's own text is one line: the caption is a wrapping label beside the indicator.
  FCaption->setObjectName(QStringLiteral("Caption"));
  FCaption->setWordWrap(true);
  FCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Clicks pass through the label to the box itself, where hitButton takes them.
  FCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
  FDataLink.OnDataChange = [this] { DataChange(); };
  FDataLink.OnUpdateData = [this] { UpdateData(); };
  connect(this, &QCheckBox::toggled, this, [this] {
    // DataChange calls setChecked, which also emits toggled; FLoading keeps that load from being
    // reported to the link as a user change.
    if (!FLoading) FDataLink.UserChanged();
  });
}

TaDBCheckBox::~TaDBCheckBox() = default;

QString TaDBCheckBox::Caption() const { return FCaption->text(); }

void TaDBCheckBox::SetCaption(const QString& caption) {
  FCaption->setText(caption);
  setAccessibleName(caption);
}

void TaDBCheckBox::setReadOnly(bool on) {
  FReadOnly = on;
  setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
}

void TaDBCheckBox::resizeEvent(QResizeEvent* event) {
  QCheckBox::resizeEvent(event);
  QStyleOptionButton option;
  initStyleOption(&option);
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
                        style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
  // The label starts where the indicator and its spacing end: with a style width of 13 and a
  // spacing of 6, it spans x = 19 to the right edge.
  FCaption->setGeometry(indicator, 0, qMax(0, width() - indicator), height());
}

// The whole box, caption included, takes the click.
bool TaDBCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void TaDBCheckBox::nextCheckState() {
  if (FReadOnly) return;
  // A record that cannot be changed keeps the box as it is.
  if (FDataLink.GetDataSource() && !FDataLink.Edit()) return;
  QCheckBox::nextCheckState();
}

void TaDBCheckBox::DataChange() {
  const db::Field* field = FDataLink.GetField();
  QScopedValueRollback<bool> loading(FLoading, true);
  // Only exactly 1 ticks the box: NULL, 0, 2 or an unreadable value all show it unticked.
  setChecked(field && !field->IsNull() && field->AsIntegerOr(0) == 1);
}

void TaDBCheckBox::UpdateData() {
  if (db::Field* field = FDataLink.GetField()) field->SetAsInteger(isChecked() ? 1 : 0);
}

}  // namespace kelpo
