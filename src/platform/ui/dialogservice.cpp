/*
 * Routes every message box through a replaceable DialogService, by default a QMessageBox built
 * from the button flags. MessageDlg wraps each box, calling the registered listeners' opening
 * before it and their closed after it, even when show throws. The service pointer and the listener
 * map are plain globals with no locking. Once ProgramEndRequested is true, MessageDlg shows
 * nothing and returns the escape answer, and CloseOpenDialogs shuts whatever is already open.
 */
#include "platform/ui/dialogservice.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>
#include <map>

#include "platform/system/programend.h"

namespace kelpo {
namespace {

QMessageBox::StandardButton toStandard(int flag) {
  switch (flag) {
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    default: return QMessageBox::NoButton;
  }
}

// The answer of a box closed without a button; e.g. mbYes | mbNo (0x0C) holds no mbCancel but does
// hold mbNo, so it gives mbNo.
int escapeAnswer(int buttons) {
  if (buttons & mbCancel) return mbCancel;
  if (buttons & mbNo) return mbNo;
  return mbOK;
}

class MessageBoxService final : public DialogService {
 public:
  int show(const QString& text, MsgType type, int buttons, const QString& title) override {
    return show(text, type, buttons, mbNone, title);
  }
  int show(const QString& text, MsgType type, int buttons, int defaultButton, const QString& title) override {
    QMessageBox box(QApplication::activeWindow());
    switch (type) {
      case MsgType::Error: box.setIcon(QMessageBox::Critical); break;
      case MsgType::Warning: box.setIcon(QMessageBox::Warning); break;
      case MsgType::Information: box.setIcon(QMessageBox::Information); break;
      case MsgType::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    box.setWindowTitle(title.isEmpty() ? defaultTitle(type) : title);
    box.setText(text);
    std::map<QAbstractButton*, int> flags;
    // Walks the seven single-bit flags from mbOK (0x01) to mbIgnore (0x40), adding a standard
    // button for each one set and remembering which flag that button stands for.
    for (int flag = mbOK; flag <= mbIgnore; flag <<= 1) {
      if (buttons & flag) flags[box.addButton(toStandard(flag))] = flag;
    }
    // A box asked for with no known flag still gets an OK button, so that it can be closed.
    if (flags.empty()) flags[box.addButton(QMessageBox::Ok)] = mbOK;
    // A defaultButton that is not among the added flags, mbNone for one, sets no default.
    for (const auto& [button, flag] : flags)
      if (flag == defaultButton) box.setDefaultButton(qobject_cast<QPushButton*>(button));
    keepTitleWhole(box);
    box.exec();
    // Escape or the window's close button leaves no clicked button of ours, which maps to the
    // escape answer.
    auto it = flags.find(box.clickedButton());
    return it == flags.end() ? escapeAnswer(buttons) : it->second;
  }

 private:
  // A box sizes itself to its text and buttons; a short question would leave the window
  // manager too little title bar for the title. The bar also holds the window's icon and
  // buttons, which need about kTitleBarExtras more.
  static void keepTitleWhole(QMessageBox& box) {
    constexpr int kTitleBarExtras = 120;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    // The spacer sits in a new row below everything and spans every column, so it only forces the
    // width; a layout that is not a grid gets nothing.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
      grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                    grid->columnCount());
  }

  static QString defaultTitle(MsgType type) {
    switch (type) {
      case MsgType::Error: return QStringLiteral("Ошибка");
      case MsgType::Warning: return QStringLiteral("Предупреждение");
      case MsgType::Information: return QStringLiteral("Информация");
      case MsgType::Confirmation: return QStringLiteral("Подтверждение");
    }
    return {};
  }
};

MessageBoxService& defaultService() {
  static MessageBoxService service;
  return service;
}

DialogService* g_service = nullptr;
std::map<int, ModalListener> g_listeners;
int g_nextListenerId = 1;

}  // namespace

void SetDialogService(DialogService* service) { g_service = service; }

DialogService& Dialogs() { return g_service ? *g_service : defaultService(); }

// Ids count up from 1 and a removed id is not handed out again.
int AddModalListener(ModalListener listener) {
  int id = g_nextListenerId++;
  g_listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveModalListener(int id) { g_listeners.erase(id); }

// Turns both "a\r\nb" and "a\rb" into "a\nb"; the pair is replaced first so that it does not
// become two breaks.
QString DialogText(const QString& text) {
  QString result = text;
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return result;
}

int MessageDlg(const QString& text, MsgType type, int buttons, const QString& title) {
  return MessageDlg(text, type, buttons, mbNone, title);
}

int MessageDlg(const QString& text, MsgType type, int buttons, int defaultButton, const QString& title) {
  // Neither the service nor any listener is called in this case.
  if (ProgramEndRequested()) return escapeAnswer(buttons);
  // Copy: a listener may remove itself while the box is up.
  auto listeners = g_listeners;
  for (auto& [id, l] : listeners)
    if (l.opening) l.opening();
  int answer = mbOK;
  try {
    answer = defaultButton == mbNone ? Dialogs().show(DialogText(text), type, buttons, title)
                                     : Dialogs().show(DialogText(text), type, buttons, defaultButton, title);
  } catch (...) {
    for (auto& [id, l] : listeners)
      if (l.closed) l.closed();
    throw;
  }
  for (auto& [id, l] : listeners)
    if (l.closed) l.closed();
  return answer;
}

void CloseOpenDialogs() {
  // A popup that refuses to close would stay the active one, so the loop stops rather than ask it
  // again.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (!popup->close()) break;
  }
  // Only visible dialogs are rejected; each returns from its exec with the Rejected result.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
}

void ShowError(const QString& text) { MessageDlg(text, MsgType::Error, mbOK); }
void ShowWarning(const QString& text) { MessageDlg(text, MsgType::Warning, mbOK); }
void ShowInformation(const QString& text) { MessageDlg(text, MsgType::Information, mbOK); }
bool AskYesNo(const QString& text) { return MessageDlg(text, MsgType::Confirmation, mbYes | mbNo) == mbYes; }
bool AskBeforeDestroying(const QString& text) {
  return MessageDlg(text, MsgType::Confirmation, mbYes | mbNo, mbNo) == mbYes;
}

}  // namespace kelpo
