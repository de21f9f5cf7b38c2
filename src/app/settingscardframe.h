#pragma once
// What the archive page and the user page of the full system's settings share: captioned
// editors bound to one dataset of MainDM, the picture FOTO with the buttons "Добавить
// изображение" and "Очистить изображение", read-only switching.
#include <QFrame>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace kelpo {

namespace db {
class Dataset;
class DataSource;
}  // namespace db
class TaDBEdit;
class TPictureLink;

class TSettingsCardFrame : public QFrame {
  Q_OBJECT
 public:
  ~TSettingsCardFrame() override;

  db::Dataset* DataSet = nullptr;  // not owned

  // Opens DSet when it is closed, keeps it as DataSet and binds the editors and the picture.
  virtual void SetDS(db::DataSource* DS, db::Dataset* DSet);
  // Editors and picture read-only, the picture buttons disabled (or the other way round).
  virtual void SetReadOnly(bool Value);

  TaDBEdit* Editor(const QString& field) const;
  QLabel* FOTO = nullptr;
  QPushButton* AddImageButton = nullptr;
  QPushButton* ClearImageButton = nullptr;

  // With records only: a JPEG chosen in the picture dialog (or nothing) becomes FOTO, the
  // record is posted; both end with the dataset read again.
  void AddImageButtonClick();
  void ClearImageButtonClick();

 protected:
  // fields: field name and caption, laid out in two columns from the top.
  TSettingsCardFrame(QWidget* owner, const std::vector<std::pair<QString, QString>>& fields);
  // The height the editors take.
  int EditorsBottom() const { return editorsBottom_; }

 private:
  void SetPicture(const QByteArray& bytes);
  void Refresh();

  std::vector<std::pair<QString, TaDBEdit*>> editors_;
  std::unique_ptr<TPictureLink> pictureLink_;
  int editorsBottom_ = 0;
};

}  // namespace kelpo
