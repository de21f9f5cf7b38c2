#pragma once
// The import ("Импорт", StatLabel) and export ("Экспорт", FindLabel) labels of the full system's
// base menus: they run the exchange module ImportDM (made on first use) with one dataset of
// DM, when that dataset may be exchanged. This edition's menus hide both labels.
namespace kelpo {

class TBaseButtonFrame;

enum class ExchangeKind { Files, Documents, Cards };

// Captions and hints of both labels; binds the export label.
void SetUpExchangeLabels(TBaseButtonFrame* menu, ExchangeKind kind);
// Runs the import or the export of kind when DM allows it (files: the inventory has records and
// the file list may be written; documents: the file list has records and the document list may
// be written; cards: the card list may be written; an export also needs a record to export).
// The progress goes to the panel "Splash" of the menu's window.
void RunExchange(TBaseButtonFrame* menu, ExchangeKind kind, bool import);

}  // namespace kelpo
