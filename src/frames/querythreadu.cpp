#include "frames/querythreadu.h"

#include <QMutexLocker>

#include "data/qdmod.h"
#include "frames/baseframe.h"
#include "platform/db/dberror.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/kelpoapplication.h"

namespace kelpo {

std::function<void()> TQueryThread::TestHook;

void TQueryThread::Init(TBaseFrame* Frame) {
  BaseFrame = Frame;
  if (!qdm) qdm = new TQDM(Frame);
}

void TQueryThread::Abandon() {
  abandoned_ = true;
  handedOver_.release();
  if (qdm) qdm->ibase.CancelOperation();
}

void TQueryThread::HandOver(const QStringList& values) {
  if (!abandoned_ && BaseFrame) BaseFrame->WriteThreadResults(values);
  handedOver_.release();
}

void TQueryThread::run() {
  if (!qdm) return;
  QMutexLocker busy(&qdm->Busy());
  try {
    if (!qdm->ibase.Connected()) qdm->ibase.Open();
    // The idle timer lives on the user-interface thread.
    QMetaObject::invokeMethod(qdm, &TQDM::QueryBeforeExecute, Qt::QueuedConnection);
    qdm->Query.ExecQuery();
    QMetaObject::invokeMethod(qdm, &TQDM::QueryAfterExecute, Qt::QueuedConnection);
    QStringList values;
    for (int i = 0; i < qdm->Query.FieldCount(); ++i)
      values << (qdm->Query.Eof() ? QString() : qdm->Query.Fields(i).AsString());
    qdm->Query.Close();
    if (TestHook) TestHook();
    // A blocking queued call would deadlock against a frame destructor waiting for this
    // thread: the destructor releases the semaphore instead.
    if (!abandoned_) {
      QMetaObject::invokeMethod(this, [this, values] { HandOver(values); }, Qt::QueuedConnection);
      handedOver_.acquire();
    }
  } catch (const db::DbError& e) {
    ReportError(e.Message());
  } catch (...) {
    // Nothing may leave the worker: an exception there would end the program.
    ReportError(CurrentExceptionText());
  }
  qdm->ibase.Close();
}

void TQueryThread::ReportError(const QString& text) {
  qdm->Query.Close();
  if (abandoned_) return;
  QMetaObject::invokeMethod(this, [this, text] {
    if (!abandoned_) ShowError(text);
  }, Qt::QueuedConnection);
}

}  // namespace kelpo
