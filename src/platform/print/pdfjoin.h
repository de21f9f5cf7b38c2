#pragma once
// PDF files joined into one, pages in the order given, by the `qpdf` tool in a process of its
// own, so that its memory goes with it and the caller's event loop keeps running.
// User-interface thread only.
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kelpo {

class TPdfJoin : public QObject {
  Q_OBJECT
 public:
  explicit TPdfJoin(QObject* parent = nullptr);
  ~TPdfJoin() override;

  // Starts writing target from parts; Finished follows (also for a tool that cannot start).
  void Start(const QStringList& parts, const QString& target);
  // Ends the tool and removes what it wrote; no Finished follows.
  void Cancel();

 signals:
  // error: the Russian reason when ok is false.
  void Finished(bool ok, const QString& error);

 private:
  void ToolEnded();
  QProcess process_;
  QString target_;
};

}  // namespace kelpo
