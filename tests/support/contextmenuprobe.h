#pragma once
// A right click on a web view, as the user gives it, and the context menu that opens. Header
// only: the test executables that show web views link Qt WebEngine themselves.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <QWebEngineView>

namespace kelpo::test {

// The actions of the menu the click at position opens (separators left out), the menu closed
// again; empty when no menu opened.
inline QList<QAction*> ContextMenuAt(QWebEngineView* view, QPoint position = QPoint(20, 20)) {
  QWidget* target = view->focusProxy() ? view->focusProxy() : view;
  QTest::mouseMove(target, position);
  QTest::mousePress(target, Qt::RightButton, {}, position);
  QTest::mouseRelease(target, Qt::RightButton, {}, position);
  QList<QAction*> actions;
  if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 15000))
    return actions;
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) actions << action;
  menu->close();
  return actions;
}

}  // namespace kelpo::test
