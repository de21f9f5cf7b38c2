#pragma once
// The date column of the program's file dialogs: Qt's own dialog writes it in the system's
// locale (English month names on most machines) and leaves it too narrow to read. Dressed,
// a dialog shows each date in the program's locale (QLocale()), short date and time, in a
// column wide enough for it. User-interface thread only.
class QFileDialog;

namespace kelpo {

// Call after the dialog is built and before it is shown; the dialog must be Qt's own (the
// function sets DontUseNativeDialog). The dialog owns what is added.
void ShowLocalDates(QFileDialog& dialog);

}  // namespace kelpo
