#pragma once
// The field panels of the kinds of archival file. TDelo1 serves managerial files, TDelo4
// personal-origin files ("Л/п", with its six reference books), TDelo2 every other kind; the
// TKelpoDelo classes are the ones the file form shows: they tie each lookup to its reference
// book of the main data module.
#include "catalogue/basedeloframe.h"

namespace kelpo {

class TDelo1 : public TBaseDeloFrame {
  Q_OBJECT
 public:
  explicit TDelo1(QWidget* owner);
  void SetDataSource(db::DataSource* DS, db::Dataset* DSet) override;
  void SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) override;
  void SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2) override;

 protected:
  void LayoutEditors(int width, int height) override;
};

class TDelo2 : public TBaseDeloFrame {
  Q_OBJECT
 public:
  explicit TDelo2(QWidget* owner);
  void SetDataSource(db::DataSource* DS, db::Dataset* DSet) override;
  void SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) override;
  void SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2) override;

 protected:
  void LayoutEditors(int width, int height) override;
};

// Lays out its last three rows from the panel's size: two columns of width
// (width - 35) / 2, the second at w + 25; with h an editor's height and H the panel's, the rows
// are at H - h - 10, H - 2h - 33 and H - 3h - 56.
class TDelo4 : public TBaseDeloFrame {
  Q_OBJECT
 public:
  explicit TDelo4(QWidget* owner);
  void SetDataSource(db::DataSource* DS, db::Dataset* DSet) override;
  // Both set only DataSet.
  void SetDS(db::DataSource* DataSource1, db::DataSource* DataSource2) override;
  void SetDS2(db::DataSource* DataSource1, db::DataSource* DataSource2) override;

 protected:
  void LayoutEditors(int width, int height) override;
};

class TKelpoDelo1 : public TDelo1 {
  Q_OBJECT
 public:
  explicit TKelpoDelo1(QWidget* owner);
};

class TKelpoDelo2 : public TDelo2 {
  Q_OBJECT
 public:
  explicit TKelpoDelo2(QWidget* owner);
};

class TKelpoDelo4 : public TDelo4 {
  Q_OBJECT
 public:
  explicit TKelpoDelo4(QWidget* owner);
};

// Ties every lookup of panel to its reference book of the main data module (none without one).
void BindReferenceBooks(TBaseDeloFrame& panel);

}  // namespace kelpo
