/*
 * Builds a frameless side-menu panel with six links stacked 20 pixels apart, and wires the list,
 * card, statistics and reports links to virtual select handlers. Clicking the group button selects
 * the list link and fires its select signal, so the list opens unless FrameSwitchPending is still
 * set. Every handler here clears that flag.
 */
#include "frames/basebuttonframe.h"

#include <QFrame>

#include "common/vars.h"
#include "controls/aweblabel.h"

namespace kelpo {
namespace {

// Each label sits at x 10 at the given top. canSelect is false only for the filter and search
// links.
TaWebLabel* makeLabel(QFrame* panel, const char* name, const QString& caption, const QString& hint, int top,
                      bool canSelect) {
  auto* label = new TaWebLabel(panel);
  label->setObjectName(QLatin1String(name));
  label->move(10, top);
  label->SetCaption(caption);
  label->setToolTip(hint);
  label->SetCanSelect(canSelect);
  return label;
}

}  // namespace

TBaseButtonFrame::TBaseButtonFrame(QWidget* owner) : TButFrame(owner) {
  Panel->setFrameStyle(QFrame::NoFrame);
  TableLabel = makeLabel(Panel, "TableLabel", QStringLiteral("Список"), QStringLiteral("Показать список"), 35, true);
  FormLabel = makeLabel(Panel, "FormLabel", QStringLiteral("Карточка"), QStringLiteral("Показать карточку"), 55, true);
  FilterLabel = makeLabel(Panel, "FilterLabel", QStringLiteral("Фильтр"), QStringLiteral("Открыть фильтр"), 75, false);
  FindLabel = makeLabel(Panel, "FindLabel", QStringLiteral("Поиск Ctrl+F"), QStringLiteral("Открыть окно поиска"), 95, false);
  StatLabel = makeLabel(Panel, "StatLabel", QStringLiteral("Статистика"), QStringLiteral("Показать статистику"), 115, true);
  ReportLabel = makeLabel(Panel, "ReportLabel", QStringLiteral("Отчёты"), QStringLiteral("Показать отчёты"), 135, true);

  connect(TableLabel, &TaWebLabel::OnSelect, this, &TBaseButtonFrame::TableLabelSelect);
  connect(FormLabel, &TaWebLabel::OnSelect, this, &TBaseButtonFrame::FormLabelSelect);
  connect(StatLabel, &TaWebLabel::OnSelect, this, &TBaseButtonFrame::StatLabelSelect);
  connect(ReportLabel, &TaWebLabel::OnSelect, this, &TBaseButtonFrame::ReportLabelSelect);
}

void TBaseButtonFrame::ButtonClick() {
  TButFrame::ButtonClick();
  // A frame switch asked for by code wins, and the list is not forced over it.
  if (FrameSwitchPending) return;
  TableLabel->SetSelected(true);
  // Emitting the label's own signal with a null sender runs the connected handler, which may be a
  // descendant's override.
  emit TableLabel->OnSelect(nullptr);
}

void TBaseButtonFrame::TableLabelSelect(QObject*) { FrameSwitchPending = false; }
void TBaseButtonFrame::FormLabelSelect(QObject*) { FrameSwitchPending = false; }
void TBaseButtonFrame::StatLabelSelect(QObject*) { FrameSwitchPending = false; }
void TBaseButtonFrame::ReportLabelSelect(QObject*) { FrameSwitchPending = false; }

}  // namespace kelpo
