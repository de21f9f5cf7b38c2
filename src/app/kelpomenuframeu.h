#pragma once
// The start page (frame code 21): create a new database file from the template, open one
// through a file dialog, or reopen one of the 20 most recently opened files.
#include <QImage>

#include "frames/baseframe.h"

class QFrame;
class QLabel;

namespace kelpo {

class TaWebLabel;

class TKelpoMenuFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TKelpoMenuFrame(QWidget* owner);

  QFrame* Panel1 = nullptr;
  QLabel* Panel2 = nullptr;
  TaWebLabel* aWebLabel1 = nullptr;  // Создать новый
  TaWebLabel* aWebLabel2 = nullptr;  // Открыть
  QLabel* Label1 = nullptr;          // Последние:

  void ShowFrame() override;
  void ExitFrame() override;
  void FrameResize() override;

  // Opens a database file and switches to its files or its cards. False when it failed.
  bool OpenFile(const QString& fn);

  void aWebLabel1Select();
  void aWebLabel2Select();
  void wlSelect(QObject* sender);

  // The start folder of the file dialogs.
  QString DialogFolder() const;
  static QString DialogFilter() { return QStringLiteral("FireBird *.fdb (*.fdb)"); }

 private:
  void createRecentLinks();
  void freeRecentLinks();
  void setStatus(const QString& db, const QString& fn);
  // Replaces target with a copy of the template; on failure says why and returns false.
  bool copyTemplate(const QString& target);
  QImage recentGlyph_;
};

}  // namespace kelpo
