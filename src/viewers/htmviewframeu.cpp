/*
 * Shows an HTML page by writing its bytes as a temporary copy and loading that file into a web
 * view with scripts, plugins and access from local files to other files or remote URLs turned off.
 * Each load starts the wait splash, and the view's loadFinished stops it; waiting_ pairs the
 * starts and stops however often either is called.
 */
#include "viewers/htmviewframeu.h"

#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "common/externalapps.h"
#include "common/tempfolder.h"
#include "controls/appwait.h"
#include "platform/web/webcontextmenu.h"

namespace kelpo {

THTMViewFrame::THTMViewFrame(TViewerOwner* owner, QWidget* parent) : TViewerFrame(owner, parent) {
  setObjectName(QStringLiteral("HTMViewFrame"));
  PrepareWebEngine();
  Ds = TempFolder();
  Browser = new QWebEngineView(this);
  Browser->setObjectName(QStringLiteral("Browser"));
  InstallWorkingContextMenu(Browser);
  QWebEngineSettings* s = Browser->settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Browser);
  connect(Browser, &QWebEngineView::loadFinished, this, &THTMViewFrame::StopWait);
}

THTMViewFrame::~THTMViewFrame() {
  // Stopping first closes a splash that was started by a load that never finished.
  StopWait();
  delete Browser;
  Browser = nullptr;
  DeleteFiles();
}

void THTMViewFrame::DeleteFiles() { copies_.DeleteAll(); }

void THTMViewFrame::StartWait() {
  if (waiting_) return;
  waiting_ = true;
  AppWaitSplash().Start();
}

void THTMViewFrame::StopWait() {
  if (!waiting_) return;
  waiting_ = false;
  AppWaitSplash().Stop();
}

void THTMViewFrame::Clear() { Browser->setUrl(QUrl(QStringLiteral("about:blank"))); }

void THTMViewFrame::LoadHtm(const QByteArray& Stream, const QString& Ext) {
  StartWait();
  fExt = Ext;
  // An empty FN means the copy could not be written: nothing is loaded and the wait ends here,
  // since no loadFinished would come to end it.
  FN = copies_.Write(Stream, Ext);
  if (FN.isEmpty()) {
    StopWait();
    return;
  }
  Browser->load(QUrl::fromLocalFile(FN));
}

void THTMViewFrame::LoadFile(const QString& Path) {
  StartWait();
  Browser->load(QUrl::fromLocalFile(Path));
}

}  // namespace kelpo
