/*
 * Sets up the common frame look (13-pixel Arial, fixed start bounds, hidden, opaque) and runs
 * background queries, each on its own TQueryThread. StartThread prepares the statement before
 * starting the worker. The destructor abandons every live worker and cancels its statement until
 * it ends.
 */
#include "frames/baseframe.h"

#include <QApplication>
#include <QFont>

#include "common/vars.h"
#include "data/qdmod.h"
#include "frames/querythreadu.h"

namespace kelpo {

QFont FrameFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  return font;
}

TBaseFrame::TBaseFrame(QWidget* owner) : QWidget(owner) {
  setFont(FrameFont());
  resize(574, 436);
  move(158, 0);
  setVisible(false);
  setAutoFillBackground(true);  // opaque: it paints its whole area
  FrameSwitchPending = false;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

TBaseFrame::~TBaseFrame() {
  for (const QPointer<TQueryThread>& thread : threads_) {
    if (!thread) continue;
    // Abandoned first. Then the connection is cancelled every 50 ms until the worker ends.
    thread->Abandon();
    // The statement may not have begun when the first cancel came.
    while (!thread->wait(50)) thread->qdm->ibase.CancelOperation();
  }
}

void TBaseFrame::StartThread(const QVariantMap& Params, const QString& QStr) {
  auto* thread = new TQueryThread;
  // A finished worker deletes itself, and its QPointer in threads_ then turns null.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->Init(this);
  db::Query& query = thread->qdm->Query;
  try {
    query.Close();
    query.SetSQL(QStr);
    for (auto it = Params.cbegin(); it != Params.cend(); ++it) query.ParamByName(it.key()).SetValue(it.value());
  } catch (...) {
    delete thread;  // never started
    throw;
  }
  // Drops entries for workers already deleted.
  threads_.removeAll(nullptr);
  threads_ << thread;
  thread->start(QThread::LowPriority);
}

void TBaseFrame::ShowFrame() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void TBaseFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FrameResize();
}

}  // namespace kelpo
