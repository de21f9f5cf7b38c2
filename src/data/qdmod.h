#pragma once
// The data module of a background query: a second connection to the database of BaseDM, on
// which one worker thread runs its statement, and the idle timer that closes the connection
// after 60 ticks without a statement.
//
// Created and destroyed on the user-interface thread, where its timer lives. The connection,
// its transactions and queries belong to the worker while a statement runs (Busy() held); the
// worker reaches the timer only through queued calls.
#include <QMutex>
#include <QObject>
#include <QTimer>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace kelpo {

class TQDM : public QObject {
  Q_OBJECT
 public:
  // Copies the login and the database name of BaseDM's connection; connects nothing.
  explicit TQDM(QObject* owner);
  ~TQDM() override;  // closes the connection

  db::Database ibase;
  db::Transaction ReadTrans;
  db::Transaction WriteTrans;
  db::Query WQuery;  // commits after each statement
  db::Query Query;
  QTimer Timer1;     // disabled; one tick a second
  int Counter = 0;   // ticks since the last statement ended

  // Held by the worker for its whole run; the idle close never takes the connection from it.
  QMutex& Busy() { return busy_; }

 public slots:
  void QueryBeforeExecute();
  void QueryAfterExecute();
  void Timer1Timer();

 private:
  QMutex busy_;
};

}  // namespace kelpo
