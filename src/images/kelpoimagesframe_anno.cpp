// The page strip: a page's annotation, typed in TAnnoDialog over the Anno dataset.
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

#include "common/vars.h"
#include "data/kelpodmod.h"
#include "images/annodialogu.h"
#include "images/kelpoimagesframe.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/params.h"
#include "platform/db/query.h"

namespace kelpo {

namespace {

// A double click on the annotation field opens the editor as its button does.
class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
      : QObject(parent), onDoubleClick_(std::move(onDoubleClick)) {}
  // A double click is consumed here (returning true), so the field never handles it itself; every
  // other event goes on to the default filter.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      onDoubleClick_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onDoubleClick_;
};

}  // namespace

void TKelpoImagesFrame::SetupAnnotations() {
  connect(AnEditButton, &QToolButton::clicked, this, &TKelpoImagesFrame::AnEditPropertiesButtonClick);
  // The filter is parented to AnEdit, so it is deleted together with the field.
  AnEdit->installEventFilter(new DoubleClickFilter(AnEdit, [this] { AnEditDblClick(); }));
}

void TKelpoImagesFrame::CreateAnno() {
  // The dataset and its data source are built once and then reused by every later edit.
  if (Anno) return;
  Anno = std::make_shared<db::Dataset>(KelpoDM->ibase);
  Anno->SetTransaction(&KelpoDM->ReadTrans);
  Anno->SetUpdateTransaction(&KelpoDM->WriteTrans);
  Anno->SetAutoCommit(true);
  Anno->SetSelectSQL(QStringLiteral(
      "select TRIM(UUID_TO_CHAR(GUID)) as GUID, ANNO from IMAGES where GUID=CHAR_TO_UUID(:GUID)"));
  // A row inserted into an empty result is the same page: posting it updates that page.
  const QString update = QStringLiteral("update IMAGES set ANNO=:ANNO where GUID = CHAR_TO_UUID(:OLD_GUID)");
  Anno->SetUpdateSQL(update);
  Anno->SetInsertSQL(update);
  Anno->SetRefreshSQL(QStringLiteral(
      "select TRIM(UUID_TO_CHAR(GUID)) as GUID, ANNO from IMAGES where GUID=CHAR_TO_UUID(:GUID)"));
  // AnnoAfterOpen keeps the GUID the dataset was opened with, and AnnoAfterInsert writes it into a
  // newly inserted row, so that row's insert statement updates that same page.
  Anno->SetAfterOpen([this](db::Dataset& d) { AnnoAfterOpen(d); });
  Anno->SetAfterInsert([this](db::Dataset& d) { AnnoAfterInsert(d); });
  DSAnno = std::make_shared<db::DataSource>(Anno.get());
}

void TKelpoImagesFrame::AnnoAfterOpen(db::Dataset& DataSet) {
  AnnoGuid = DataSet.ParamByName(QStringLiteral("GUID")).Value().toString();
}

void TKelpoImagesFrame::AnnoAfterInsert(db::Dataset& DataSet) {
  DataSet.FieldByName(QStringLiteral("GUID")).SetAsString(AnnoGuid);
}

QString TKelpoImagesFrame::LoadAnnotation(const QString& Guid) {
  // An empty GUID returns an empty string without a query, and a GUID with no row also gives an
  // empty string.
  if (Guid.isEmpty()) return {};
  db::Query q(KelpoDM->ibase, &KelpoDM->ReadTrans);
  q.SetSQL(QStringLiteral("select ANNO from IMAGES where GUID=CHAR_TO_UUID(:GUID)"));
  q.ParamByName(QStringLiteral("GUID")).SetString(Guid);
  q.ExecQuery();
  const QString anno = q.Eof() ? QString() : q.Fields(0).AsString();
  q.Close();
  return anno;
}

void TKelpoImagesFrame::AnEditDblClick() {
  // The editor opens on a double click only while its button is enabled.
  if (AnEditButton->isEnabled()) AnEditPropertiesButtonClick();
}

void TKelpoImagesFrame::AnEditPropertiesButtonClick() {
  const int idx = Selected();
  if (idx < 0) return;
  const TSmallImage im = ImageByIndex(idx);
  CreateAnno();
  // The dataset is closed before the parameter changes, so that Open runs the select for the new
  // page.
  Anno->Close();
  Anno->ParamByName(QStringLiteral("GUID")).SetString(im.Guid);
  Anno->Open();
  // The page's annotation and the annotation field follow the dialog however it ends.
  struct AfterDialog {
    TKelpoImagesFrame* strip;
    int idx;
    ~AfterDialog() {
      QString text;
      // A closed dataset or one with no row leaves the text empty, which clears the page's stored
      // annotation.
      if (strip->Anno->Active() && !strip->Anno->IsEmpty())
        text = strip->Anno->FieldByName(QStringLiteral("ANNO")).AsString();
      for (TSmallImage& page : strip->ImagesAr)
        if (page.Index == idx) page.Annotation = text;
      // The no-throw close keeps this destructor from throwing while it may already be unwinding
      // from an exception in exec.
      strip->Anno->CloseNoThrow();
      strip->FillStatus2(idx);
    }
  } after{this, idx};
  TAnnoDialog dialog(this);
  dialog.DataSource = DSAnno.get();
  dialog.exec();
}

}  // namespace kelpo
