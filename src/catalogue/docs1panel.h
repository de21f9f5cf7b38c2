#pragma once
// The field panel of a document of an archival file: sheet number and sheets, the outer dates,
// the sorting date (date only), contents and note, in that tab order. A plain widget, not a
// content frame; the document form owns it.
#include "catalogue/fieldpanel.h"

namespace kelpo {

class TDocs1 : public TFieldPanel {
  Q_OBJECT
 public:
  explicit TDocs1(QWidget* owner);

  // Binds every editor to DS, as SetDataSource does.
  void KelpoSetDataSource(db::DataSource* DS) { SetDataSource(DS); }

 protected:
  void LayoutEditors(int width, int height) override;
};

}  // namespace kelpo
