#pragma once
// The options window: the local server login and spell checking as you type.
#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kelpo {

class TKelpoOptionsForm : public QDialog {
  Q_OBJECT

 public:
  // Switches the spell checker's check as you type on or off (and loads the dictionaries when
  // on); called after the settings were saved. May be empty: the server check opens this
  // window before any main window, and with it no spell checker, exists.
  using SpellSwitch = std::function<void(bool on)>;

  // Shows Connections[0].User/Password and SpellAsYouType. Opens centred on owner's window
  // (QDialog's own placement), on the screen without one.
  explicit TKelpoOptionsForm(QWidget* owner = nullptr, SpellSwitch spellSwitch = {});

  // Hides the spell-checking box; "Ok" then keeps SpellAsYouType as it is.
  void HideSpellCheck();

 public slots:
  // Stores the login and spell checking in the globals and the settings file, then accepts.
  // When the settings cannot be saved the reason is shown, the globals keep their values
  // and the window stays open. CurrentCon is never changed.
  void cxButton1Click();
  void cxButton2Click();

 private:
  QLineEdit* cxTextEdit1;
  QLineEdit* cxMaskEdit1;
  QCheckBox* cxCheckBox1;
  QPushButton* cxButton1;
  QPushButton* cxButton2;
  SpellSwitch spellSwitch_;
};

}  // namespace kelpo
