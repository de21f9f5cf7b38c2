/*
 * Builds a web view's context menu from the engine's standard one. Every non-separator action that
 * is not the view's page action for one of the kWorking entries is removed, and Select All is
 * added when it is missing. Separators left at an edge or beside another are then dropped.
 * InstallWorkingContextMenu switches the view to a custom menu policy and pops up a new menu like
 * this at each request.
 */
#include "platform/web/webcontextmenu.h"

#include <QAction>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

namespace kelpo {
namespace {

// The page actions that are kept. Menu entries are matched by identity against view->pageAction()
// for each of these, not by their text.
constexpr QWebEnginePage::WebAction kWorking[] = {
    QWebEnginePage::Undo,
    QWebEnginePage::Redo,
    QWebEnginePage::Cut,
    QWebEnginePage::Copy,
    QWebEnginePage::Paste,
    QWebEnginePage::PasteAndMatchStyle,
    QWebEnginePage::SelectAll,
    QWebEnginePage::CopyLinkToClipboard,
    QWebEnginePage::CopyImageToClipboard,
    QWebEnginePage::CopyImageUrlToClipboard,
    QWebEnginePage::CopyMediaUrlToClipboard,
};

bool IsWorking(const QWebEngineView* view, const QAction* action) {
  for (QWebEnginePage::WebAction a : kWorking)
    if (view->pageAction(a) == action) return true;
  return false;
}

// No separator first, last or next to another.
void TidySeparators(QMenu* menu) {
  QAction* previous = nullptr;
  for (QAction* action : menu->actions()) {
    // previous only advances over kept actions. A separator is dropped when nothing was kept
    // before it or when the last kept action is itself a separator, so a run of separators keeps
    // only its first.
    if (action->isSeparator() && (!previous || previous->isSeparator())) {
      menu->removeAction(action);
      continue;
    }
    previous = action;
  }
  // After the loop, previous is the last kept action. If it is a separator, it goes too.
  if (previous && previous->isSeparator()) menu->removeAction(previous);
}

}  // namespace

QMenu* WorkingContextMenu(QWebEngineView* view) {
  if (!view->lastContextMenuRequest()) return nullptr;
  QMenu* menu = view->createStandardContextMenu();
  for (QAction* action : menu->actions())
    if (!action->isSeparator() && !IsWorking(view, action)) menu->removeAction(action);
  // setEnabled(true) makes the added entry selectable whatever state the page action had for this
  // request.
  QAction* selectAll = view->pageAction(QWebEnginePage::SelectAll);
  if (!menu->actions().contains(selectAll)) {
    if (!menu->isEmpty()) menu->addSeparator();
    selectAll->setEnabled(true);
    menu->addAction(selectAll);
  }
  TidySeparators(menu);
  return menu;
}

void InstallWorkingContextMenu(QWebEngineView* view) {
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint& position) {
    QMenu* menu = WorkingContextMenu(view);
    if (!menu) return;
    // popup() returns at once and each request builds a new menu, so WA_DeleteOnClose frees each
    // menu when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view->mapToGlobal(position));
  });
}

}  // namespace kelpo
