/*
 * Builds the users' card page on the settings card frame. The base frame supplies ten editors, and
 * this frame adds the check box "Директор", kept in step with the field DIRECTOR by a private data
 * link, and a row of eight navigator buttons that act on the frame's dataset. SetDS gives the data
 * source to the base and to the link, then refreshes the box at once. SetReadOnly disables the box
 * and the navigator along with the base editors.
 */
#include "app/userframeu.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"

namespace kelpo {

// Keeps the check box "Директор" and the field DIRECTOR (1 or 0) together.
class TCheckBoxLink : public db::DataLink {
 public:
  // Only a user's click writes the new state through the link; read blocks the box's signals while
  // it sets the state.
  explicit TCheckBoxLink(QCheckBox* box) : box_(box) {
    QObject::connect(box_, &QCheckBox::clicked, box_, [this](bool on) { write(on); });
  }
  // Every notice from the data source re-reads the field, so the box follows opening, closing,
  // scrolling and edits alike.
  void Opened() override { read(); }
  void Closed() override { read(); }
  void Scrolled(int) override { read(); }
  void RecordChanged() override { read(); }
  void DataSetChanged() override { read(); }

 private:
  // nullptr when there is no dataset, when it is closed or when it has no records; the box then
  // shows unchecked, and a click is undone.
  db::Field* field() const {
    db::Dataset* ds = DataSet();
    return ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(QStringLiteral("DIRECTOR")) : nullptr;
  }
  void read() {
    db::Field* f = field();
    const QSignalBlocker block(box_);
    // A null field and 0 both show unchecked; any other integer, e.g. 2, shows checked.
    box_->setChecked(f && !f->IsNull() && f->AsInteger() != 0);
  }
  void write(bool on) {
    db::Field* f = field();
    // With no field or no source, the click is reverted by reading the field back.
    if (!f || !GetDataSource()) return read();
    // Puts the dataset into editing before the field is written; the record is not posted here.
    GetDataSource()->Edit();
    f->SetAsInteger(on ? 1 : 0);
  }
  QCheckBox* box_;
};

TUserFrame::TUserFrame(QWidget* owner)
    : TSettingsCardFrame(owner, {{QStringLiteral("FIRST_NAME"), QStringLiteral("Фамилия")},
                                 {QStringLiteral("SECOND_NAME"), QStringLiteral("Имя")},
                                 {QStringLiteral("THIRD_NAME"), QStringLiteral("Отчество")},
                                 {QStringLiteral("DOLGNOST"), QStringLiteral("Должность")},
                                 {QStringLiteral("PHONE"), QStringLiteral("Рабочий телефон")},
                                 {QStringLiteral("MOBILE"), QStringLiteral("Мобильный телефон")},
                                 {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
                                 {QStringLiteral("ICQ"), QStringLiteral("ICQ")},
                                 {QStringLiteral("PRIM"), QStringLiteral("Примечание")},
                                 {QStringLiteral("PASSWD"), QStringLiteral("Пароль")}}) {
  setObjectName(QStringLiteral("UserFrame"));
  // Placed just under the base frame's editors (EditorsBottom), with the navigator one row below
  // it.
  DIRECTOR = new QCheckBox(QStringLiteral("Директор"), this);
  DIRECTOR->setObjectName(QStringLiteral("DIRECTOR"));
  DIRECTOR->setGeometry(8, EditorsBottom(), 240, 20);
  directorLink_ = std::make_unique<TCheckBoxLink>(DIRECTOR);

  Navigator = new QWidget(this);
  Navigator->setObjectName(QStringLiteral("Navigator"));
  // Eight buttons of 28 pixels each.
  Navigator->setGeometry(8, EditorsBottom() + 26, 8 * 28, 26);
  auto* row = new QHBoxLayout(Navigator);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  const struct {
    const char* name;
    const char* text;
    const char* hint;
  } buttons[] = {{"FirstButton", "|<", "Первая запись"}, {"PriorButton", "<", "Предыдущая запись"},
                 {"NextButton", ">", "Следующая запись"}, {"LastButton", ">|", "Последняя запись"},
                 {"InsertButton", "+", "Добавить"},       {"DeleteButton", "-", "Удалить"},
                 {"PostButton", "✓", "Сохранить"},        {"CancelButton", "✗", "Отменить"}};
  for (const auto& b : buttons) {
    auto* button = new QToolButton(Navigator);
    button->setObjectName(QLatin1String(b.name));
    button->setText(QString::fromUtf8(b.text));
    button->setToolTip(QString::fromUtf8(b.hint));
    row->addWidget(button);
    const QString name = QLatin1String(b.name);
    // The button's name is captured by value and compared on each click, so all eight buttons
    // share one handler.
    connect(button, &QToolButton::clicked, this, [this, name] {
      // Does nothing while no dataset is set or while it is closed.
      if (!DataSet || !DataSet->Active()) return;
      if (name == QLatin1String("FirstButton")) DataSet->First();
      else if (name == QLatin1String("PriorButton")) DataSet->Prior();
      else if (name == QLatin1String("NextButton")) DataSet->Next();
      else if (name == QLatin1String("LastButton")) DataSet->Last();
      else if (name == QLatin1String("InsertButton")) DataSet->Append();
      else if (name == QLatin1String("DeleteButton")) { if (!DataSet->IsEmpty()) DataSet->Delete(); }
      else if (name == QLatin1String("PostButton")) DataSet->CheckBrowseMode();
      else if (name == QLatin1String("CancelButton")) DataSet->Cancel();
    });
  }
}

// Defined here, where TCheckBoxLink is complete, as the std::unique_ptr member requires.
TUserFrame::~TUserFrame() = default;

void TUserFrame::SetDS(db::DataSource* DS, db::Dataset* DSet) {
  TSettingsCardFrame::SetDS(DS, DSet);
  // The link gets the same source as the base editors; Opened is called by hand so that the box
  // shows the current record at once rather than at the next notice.
  directorLink_->SetDataSource(DS);
  directorLink_->Opened();
}

void TUserFrame::SetReadOnly(bool Value) {
  TSettingsCardFrame::SetReadOnly(Value);
  DIRECTOR->setEnabled(!Value);
  Navigator->setEnabled(!Value);
}

}  // namespace kelpo
