#pragma once
// A count of a list's records (and its sums) run on a worker thread over a second connection,
// so that the list shows its first rows without waiting for a statement that reads every row.
// The first row of the result, every column as text, reaches the caller on the user-interface
// thread. A count is dropped, never shown, when a newer one was started, when Drop was called,
// when its dataset was closed, or when the owner goes away; when the dataset was reopened or
// posted or deleted a row while it ran, it is run again, so that no count older than the rows
// shown is taken. When the dataset closes (its database file closing, perhaps to be replaced)
// the running count is broken off and its connection gone before the close goes on.
//
// Created and used on the user-interface thread.
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace kelpo {

namespace db {
class Dataset;
class DataSource;
}  // namespace db

class TCountWorker;

class TBackgroundCount : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(const QStringList& values)>;
  using Failed = std::function<void(const QString& message)>;
  // Values of the statement's parameters, by name, as text.
  using ParamValues = QList<QPair<QString, QString>>;

  explicit TBackgroundCount(QObject* owner);
  // Breaks off the running statements and waits for their workers.
  ~TBackgroundCount() override;

  // Counts with sql on a connection of its own to BaseDM's database, for the dataset of source;
  // done gets the first row, failed the engine's message. Drops a count still running.
  void Start(db::DataSource& source, const QString& sql, Done done, Failed failed, const ParamValues& params = {});
  // Drops the running count: nothing will be handed over.
  void Drop();
  // A count was started and has neither been handed over nor dropped.
  bool Running() const { return ticket_ != 0; }
  // The dataset's change stamp the current count was started under.
  quint64 Stamp() const { return stamp_; }

  // Runs on the worker once the row is read, before it is handed over; tests hold it there.
  static std::function<void()> TestHook;

 private:
  class CloseLink;

  void Arrived(TCountWorker* worker);
  void Run();
  // Drops the count and waits until no worker holds a connection any more.
  void BreakOff();

  db::Dataset* ds_ = nullptr;
  QString sql_;
  ParamValues params_;
  Done done_;
  Failed failed_;
  quint64 stamp_ = 0;
  quint64 ticket_ = 0;  // the run whose result is awaited; 0 for none
  quint64 lastTicket_ = 0;
  QList<QPointer<TCountWorker>> workers_;
  std::unique_ptr<CloseLink> closeLink_;
};

}  // namespace kelpo
