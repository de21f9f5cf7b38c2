#pragma once
// The context menu of the program's web views. They show a copy of a page from the temporary
// folder, which is gone once another page replaces it, and they have no browser around them
// (no history, no downloads, no second window): of the engine's standard menu only the
// clipboard and editing commands act on such a view, so only those are offered.
class QMenu;
class QWebEngineView;

namespace kelpo {

// From now on the view's context menu is WorkingContextMenu's.
void InstallWorkingContextMenu(QWebEngineView* view);

// The engine's standard menu for the view's last context request without the commands that
// do nothing or harm here ("Назад", "Вперёд", "Перезагрузить", "Сохранить страницу",
// "Исходный код страницы", links and pictures to other windows or downloads, the inspector),
// and with "Выделить всё" always. Owned by the view; nullptr when there was no request.
QMenu* WorkingContextMenu(QWebEngineView* view);

}  // namespace kelpo
