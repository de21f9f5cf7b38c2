/*
 * Runs a fixed-size dialog for the login and password of Connections[0] and the spell-as-you-type
 * flag. The constructor fills the fields from those globals. Ok writes them back, saves the
 * settings, restores the old values if saving fails, and otherwise passes the new flag to
 * spellSwitch_ and accepts. HideSpellCheck hides the check box, and Ok then leaves the flag as it
 * was.
 */
#include "app/kelpooptionsform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/kelpovars.h"
#include "common/vars.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {
namespace {

// Returns the widget with its own type so the results can go straight into the typed members.
template <typename W>
W* place(W* widget, const QString& name, const QRect& geometry) {
  widget->setObjectName(name);
  widget->setGeometry(geometry);
  return widget;
}

}  // namespace

TKelpoOptionsForm::TKelpoOptionsForm(QWidget* owner, SpellSwitch spellSwitch)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      spellSwitch_(std::move(spellSwitch)) {
  setObjectName(QStringLiteral("KelpoOptionsForm"));
  setWindowTitle(QStringLiteral("Настройки"));
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  setFont(font);
  cxCheckBox1 = new QCheckBox(QStringLiteral("Автоматическая проверка орфографии"), this);
  // 271 wide at the least; wider where the check box's text needs it in the font in use.
  const int width = qMax(271, 8 + cxCheckBox1->sizeHint().width() + 8);
  setFixedSize(width, 156);

  place(new QLabel(QStringLiteral("Логин"), this), QStringLiteral("Label1"), {8, 8, width - 16, 16});
  cxTextEdit1 = place(new QLineEdit(this), QStringLiteral("cxTextEdit1"), {8, 24, width - 16, 22});
  place(new QLabel(QStringLiteral("Пароль"), this), QStringLiteral("Label2"), {8, 52, width - 16, 16});
  cxMaskEdit1 = place(new QLineEdit(this), QStringLiteral("cxMaskEdit1"), {8, 68, width - 16, 22});
  cxMaskEdit1->setEchoMode(QLineEdit::Password);
  place(cxCheckBox1, QStringLiteral("cxCheckBox1"), {8, 96, width - 8, 20});
  // Each button is 75 px wide. Ok ends at width-92 and Отмена starts at width-83, a 9 px gap, and
  // Отмена ends at width-8, matching the left margin.
  cxButton1 = place(new QPushButton(QStringLiteral("Ok"), this), QStringLiteral("cxButton1"), {width - 167, 122, 75, 25});
  cxButton2 = place(new QPushButton(QStringLiteral("Отмена"), this), QStringLiteral("cxButton2"), {width - 83, 122, 75, 25});
  // Enter in either edit presses Ok.
  cxButton1->setDefault(true);

  cxTextEdit1->setText(Connections[0].User);
  cxMaskEdit1->setText(Connections[0].Password);
  cxCheckBox1->setChecked(SpellAsYouType);

  connect(cxButton1, &QPushButton::clicked, this, &TKelpoOptionsForm::cxButton1Click);
  connect(cxButton2, &QPushButton::clicked, this, &TKelpoOptionsForm::cxButton2Click);
}

void TKelpoOptionsForm::HideSpellCheck() { cxCheckBox1->hide(); }

void TKelpoOptionsForm::cxButton1Click() {
  TConParams& local = Connections[0];
  // The old values are kept because SaveSettings reads the globals, which must be written before
  // it runs.
  const QString oldUser = local.User;
  const QString oldPassword = local.Password;
  const bool oldSpell = SpellAsYouType;

  local.User = cxTextEdit1->text().trimmed();  // a login has no blanks at its ends
  local.Password = cxMaskEdit1->text();
  // isHidden is true only after HideSpellCheck, so a hidden box never changes the flag.
  if (!cxCheckBox1->isHidden()) SpellAsYouType = cxCheckBox1->isChecked();

  QString error;
  if (!SaveSettings(&error)) {
    local.User = oldUser;
    local.Password = oldPassword;
    SpellAsYouType = oldSpell;
    ShowError(error);
    return;
  }
  // The switch is told only after a successful save, and an empty function is skipped.
  if (spellSwitch_) spellSwitch_(SpellAsYouType);
  accept();
}

void TKelpoOptionsForm::cxButton2Click() { reject(); }

}  // namespace kelpo
