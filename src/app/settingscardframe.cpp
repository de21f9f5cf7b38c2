/*
 * Builds a card of captioned editors in two columns beside a picture box, all bound to one dataset
 * through its DataSource. A DataLink keeps the picture in step with the FOTO field of the current
 * record. The picture buttons write or clear FOTO and post the record. Refresh then reads the
 * dataset again and goes back to the same record by GUID or ID.
 */
#include "app/settingscardframe.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "common/programfolder.h"
#include "common/vars.h"
#include "controls/adbedit.h"
#include "controls/boundlabel.h"
#include "data/maindm.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/ui/filedialogs.h"

namespace kelpo {

// Shows the FOTO of the current record.
class TPictureLink : public db::DataLink {
 public:
  // show_ receives FOTO's bytes, or empty bytes to clear the picture.
  explicit TPictureLink(std::function<void(const QByteArray&)> show) : show_(std::move(show)) {}
  void Opened() override { update(); }
  void Closed() override { show_({}); }
  void Scrolled(int) override { update(); }
  void RecordChanged() override { update(); }
  void DataSetChanged() override { update(); }
  void FieldChanged(db::Field& field) override {
    // Changes to other fields leave the picture alone.
    if (field.FieldName() == QLatin1String("FOTO")) update();
  }

 private:
  void update() {
    db::Dataset* ds = DataSet();
    // No dataset, a closed or empty one, or no FOTO field all give empty bytes, and empty bytes
    // clear the box.
    db::Field* f = ds && ds->Active() && !ds->IsEmpty() ? ds->FindField(QStringLiteral("FOTO")) : nullptr;
    show_(f && !f->IsNull() ? f->AsBytes() : QByteArray());
  }
  std::function<void(const QByteArray&)> show_;
};

TSettingsCardFrame::TSettingsCardFrame(QWidget* owner, const std::vector<std::pair<QString, QString>>& fields)
    : QFrame(owner) {
  // Rounds up so the first column gets the extra editor: 5 fields give 3 rows, with fields 0 to 2
  // in column 0 and fields 3 and 4 in column 1.
  const int rows = int(fields.size() + 1) / 2;
  for (size_t i = 0; i < fields.size(); ++i) {
    auto* edit = new TaDBEdit(this);
    edit->setObjectName(fields[i].first);
    const int column = int(i) / rows, row = int(i) % rows;
    // Example with rows 3: field 4 is column 1, row 1, so it goes at x 258, y 64.
    edit->setGeometry(8 + column * 250, 22 + row * 42, 240, 21);
    if (edit->EditLabel()) edit->EditLabel()->SetCaption(fields[i].second);
    editors_.push_back({fields[i].first, edit});
  }
  // With 3 rows this is 22 + 3 * 42 = 148; with no fields it is 22.
  editorsBottom_ = 22 + rows * 42;

  FOTO = new QLabel(this);
  FOTO->setObjectName(QStringLiteral("FOTO"));
  FOTO->setFrameShape(QFrame::StyledPanel);
  FOTO->setAlignment(Qt::AlignCenter);
  FOTO->setGeometry(510, 22, 160, 200);
  AddImageButton = new QPushButton(QStringLiteral("Добавить изображение"), this);
  AddImageButton->setObjectName(QStringLiteral("AddImageButton"));
  AddImageButton->setGeometry(510, 228, 160, 25);
  ClearImageButton = new QPushButton(QStringLiteral("Очистить изображение"), this);
  ClearImageButton->setObjectName(QStringLiteral("ClearImageButton"));
  ClearImageButton->setGeometry(510, 258, 160, 25);
  connect(AddImageButton, &QPushButton::clicked, this, &TSettingsCardFrame::AddImageButtonClick);
  connect(ClearImageButton, &QPushButton::clicked, this, &TSettingsCardFrame::ClearImageButtonClick);
  // The link has no DataSource until SetDS binds it.
  pictureLink_ = std::make_unique<TPictureLink>([this](const QByteArray& bytes) { SetPicture(bytes); });
}

TSettingsCardFrame::~TSettingsCardFrame() = default;

TaDBEdit* TSettingsCardFrame::Editor(const QString& field) const {
  for (const auto& [name, edit] : editors_)
    if (name == field) return edit;
  return nullptr;
}

void TSettingsCardFrame::SetDS(db::DataSource* DS, db::Dataset* DSet) {
  // The dataset is opened before the editors are bound to it.
  if (DSet && !DSet->Active()) DSet->Open();
  DataSet = DSet;
  for (const auto& [name, edit] : editors_) {
    edit->SetDataSource(DS);
    edit->SetDataField(name);
  }
  pictureLink_->SetDataSource(DS);
  // Opened is called directly so the picture of the current record shows as soon as the link is
  // bound to an open dataset.
  if (DSet && DSet->Active()) pictureLink_->Opened();
}

void TSettingsCardFrame::SetReadOnly(bool Value) {
  for (const auto& [name, edit] : editors_) edit->setReadOnly(Value);
  AddImageButton->setEnabled(!Value);
  ClearImageButton->setEnabled(!Value);
}

void TSettingsCardFrame::SetPicture(const QByteArray& bytes) {
  QPixmap picture;
  // Bytes that are empty or cannot be decoded as an image leave the box blank.
  if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
    FOTO->setPixmap(QPixmap());
    return;
  }
  // Whole, in its proportions, within the frame.
  const QSize box = FOTO->size() - QSize(4, 4);
  // Compares aspect ratios by cross-multiplying in 64 bits. Example: 800x600 in a 156x196 box
  // gives 800*196 = 156800 > 600*156 = 93600, so it is wide and is scaled to width 156, height
  // 117.
  const bool wide = qint64(picture.width()) * box.height() > qint64(picture.height()) * box.width();
  FOTO->setPixmap(wide ? picture.scaledToWidth(box.width(), Qt::SmoothTransformation)
                       : picture.scaledToHeight(box.height(), Qt::SmoothTransformation));
}

void TSettingsCardFrame::Refresh() {
  if (!MainDM || !DataSet) return;
  // Reading again puts the list on its first record: come back to the card the user was on.
  QString keyField;
  QVariant key;
  // GUID is tried before ID, and the first field found wins.
  for (const char* name : {"GUID", "ID"}) {
    // A closed or empty dataset yields no key, and then Locate is skipped.
    if (db::Field* f = DataSet->Active() && !DataSet->IsEmpty() ? DataSet->FindField(QLatin1String(name)) : nullptr) {
      keyField = QLatin1String(name);
      key = f->Value();
      break;
    }
  }
  MainDM->HardRefresh(DataSet);
  if (!keyField.isEmpty()) DataSet->Locate(keyField, key);
}

void TSettingsCardFrame::AddImageButtonClick() {
  // Without a current record there is nothing to attach a picture to.
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  const QString file = FileDialogs().getOpenFileName(QStringLiteral("Изображение"), ProgramFolder(),
                                                     QStringLiteral("JPEG Image File (*.jpg)"));
  // A cancelled dialog or an unreadable file leaves the record untouched, but the dataset is still
  // read again below.
  if (!file.isEmpty()) {
    QFile picture(file);
    if (picture.open(QIODevice::ReadOnly)) {
      // Edit only from Browse: a record already being edited or inserted keeps its state and is
      // posted with the picture.
      if (DataSet->State() == db::DataSetState::Browse) DataSet->Edit();
      DataSet->FieldByName(QStringLiteral("FOTO")).SetAsBytes(picture.readAll());
      DataSet->Post();
    }
  }
  Refresh();
}

void TSettingsCardFrame::ClearImageButtonClick() {
  if (!DataSet || !DataSet->Active() || DataSet->IsEmpty()) return;
  if (DataSet->State() == db::DataSetState::Browse) DataSet->Edit();
  // Clearing makes FOTO null, and the link then shows an empty box.
  DataSet->FieldByName(QStringLiteral("FOTO")).Clear();
  DataSet->Post();
  Refresh();
}

}  // namespace kelpo
