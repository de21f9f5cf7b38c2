#pragma once
// The "Пользователь" page of the full system's settings: the users' cards with a record
// navigator and the check box "Директор".
#include "app/settingscardframe.h"

class QCheckBox;
class QToolButton;

namespace kelpo {

class TCheckBoxLink;

class TUserFrame : public TSettingsCardFrame {
  Q_OBJECT
 public:
  explicit TUserFrame(QWidget* owner);
  ~TUserFrame() override;

  void SetDS(db::DataSource* DS, db::Dataset* DSet) override;
  void SetReadOnly(bool Value) override;

  QCheckBox* DIRECTOR = nullptr;
  QWidget* Navigator = nullptr;  // first, prior, next, last, insert, delete, post, cancel

 private:
  std::unique_ptr<TCheckBoxLink> directorLink_;
};

}  // namespace kelpo
