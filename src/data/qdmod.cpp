/*
 * Gives a background query its own connection, set up from BaseDM's login, database name and
 * trigger setting, with reads on ReadTrans by default and writes through WQuery, which commits
 * after each statement. QueryBeforeExecute and QueryAfterExecute bracket each statement: the first
 * stops the idle count, the second restarts the one-second timer. Timer1Timer closes the
 * connection after 60 quiet ticks, unless a worker holds the Busy() mutex.
 */
#include "data/qdmod.h"

#include "common/vars.h"
#include "data/basedm.h"

namespace kelpo {

namespace {
constexpr int kIdleTicks = 60;
}

TQDM::TQDM(QObject* owner)
    : QObject(owner),
      ReadTrans(ibase, db::Transaction::ReadOptions()),
      WriteTrans(ibase, db::Transaction::WriteOptions()),
      WQuery(ibase, &WriteTrans),
      Query(ibase, &ReadTrans) {
  setObjectName(QStringLiteral("QDM"));
  ibase.SetSqlDialect(3);
  ibase.SetCharSet(QStringLiteral("UTF8"));
  ibase.SetRoleName(QString());
  ibase.SetDefaultTransaction(&ReadTrans);
  ibase.SetDefaultUpdateTransaction(&WriteTrans);
  WQuery.SetAutoCommit(true);
  Timer1.setObjectName(QStringLiteral("Timer1"));
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, &TQDM::Timer1Timer);

  // Without BaseDM the connection gets no login and no database name.
  if (BaseDM) {
    ibase.SetUserName(BaseDM->ibase.UserName());
    ibase.SetPassword(BaseDM->ibase.Password());
    ibase.SetDatabaseName(BaseDM->ibase.DatabaseName());
    ibase.SetNoDbTriggers(BaseDM->ibase.NoDbTriggers());  // a job file's database triggers stay off
  }
  // The constructor leaves Query closed and with no SQL text.
  Query.Close();
  Query.SQL().clear();
  Counter = 0;
}

TQDM::~TQDM() { ibase.Close(); }

void TQDM::QueryBeforeExecute() {
  Timer1.stop();
  Counter = 0;
}

void TQDM::QueryAfterExecute() { Timer1.start(); }

void TQDM::Timer1Timer() {
  // The tick that brings Counter to 60 closes the connection: about a minute after the last
  // statement ended, at 1000 ms a tick.
  if (++Counter < kIdleTicks) return;
  Timer1.stop();
  Counter = 0;
  // A worker running a statement keeps its connection: the next tick series closes it.
  if (!busy_.tryLock()) return;
  ibase.Close();
  busy_.unlock();
}

}  // namespace kelpo
