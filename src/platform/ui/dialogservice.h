#pragma once
// Message dialogs of the program. Every box the program shows goes through MessageDlg, so
// that tests can answer questions and record every text, and so that the wait window can
// step aside while a box is up. Texts may hold "\r" for a line break.
#include <QString>
#include <functional>

class QWidget;

namespace kelpo {

enum class MsgType { Error, Warning, Information, Confirmation };

// Buttons as flags; MessageDlg returns the one that was pressed.
enum MsgButton : int {
  mbNone = 0,
  mbOK = 0x01,
  mbCancel = 0x02,
  mbYes = 0x04,
  mbNo = 0x08,
  mbAbort = 0x10,
  mbRetry = 0x20,
  mbIgnore = 0x40,
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Shows a modal box and returns the pressed button (one flag of buttons).
  // Closing the box without a button gives mbCancel when offered, else mbNo, else mbOK.
  virtual int show(const QString& text, MsgType type, int buttons, const QString& title) = 0;
  // The same box with defaultButton (one flag of buttons) as the one that Enter and Space
  // press. A service that draws no box may answer as show does.
  virtual int show(const QString& text, MsgType type, int buttons, int defaultButton, const QString& title) {
    (void)defaultButton;
    return show(text, type, buttons, title);
  }
};

// The service in use. Not owned; nullptr restores the QMessageBox one.
void SetDialogService(DialogService* service);
DialogService& Dialogs();

// Called around every box (on the user-interface thread): the wait window hides itself
// while a box is up. Returns an id for RemoveModalListener.
struct ModalListener {
  std::function<void()> opening;
  std::function<void()> closed;
};
int AddModalListener(ModalListener listener);
void RemoveModalListener(int id);

// "\r" (and "\r\n") as the line break the boxes show.
QString DialogText(const QString& text);

// While the program ends (ProgramEndRequested) nothing is shown: the answer is the one a box
// closed without a button gives, which does nothing.
int MessageDlg(const QString& text, MsgType type, int buttons, const QString& title = QString());
// The same with defaultButton as the button that Enter and Space press.
int MessageDlg(const QString& text, MsgType type, int buttons, int defaultButton, const QString& title = QString());
// Rejects every dialog and closes every popup that is open (the program's end).
void CloseOpenDialogs();
void ShowError(const QString& text);
void ShowWarning(const QString& text);
void ShowInformation(const QString& text);
// Confirmation with Yes and No; true on Yes.
bool AskYesNo(const QString& text);
// A confirmation whose Yes deletes or overwrites stored work: No is the default button, so
// that Enter or Space never destroys anything. True on Yes.
bool AskBeforeDestroying(const QString& text);

}  // namespace kelpo
