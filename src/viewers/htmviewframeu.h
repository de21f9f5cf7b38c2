#pragma once
// The viewer of HTML, HTM and MHT pages: the page's copy in a web view. An attachment is
// foreign content and the temporary folder holds the report outputs, so scripts are off and
// the copy may not read other local files. Copies are deleted when the viewer goes.
#include <QString>

#include "viewers/tempcopies.h"
#include "viewers/viewerframe.h"

class QWebEngineView;

namespace kelpo {

class THTMViewFrame : public TViewerFrame {
  Q_OBJECT
 public:
  THTMViewFrame(TViewerOwner* owner, QWidget* parent);
  ~THTMViewFrame() override;

  TViewerKind Kind() const override { return TViewerKind::Web; }
  // Shows an empty page, so that a reload never leaves the previous record's page in view.
  void Clear() override;
  // Under the wait window until the browser has loaded the document.
  void LoadHtm(const QByteArray& Stream, const QString& Ext);
  // The path loader, which nothing in this system calls.
  void LoadFile(const QString& Path);
  void DeleteFiles();

  QWebEngineView* Browser = nullptr;
  QString Ds;
  QString FN;
  QString fExt;

 private:
  void StartWait();
  void StopWait();

  TTempCopies copies_;
  bool waiting_ = false;
};

}  // namespace kelpo
