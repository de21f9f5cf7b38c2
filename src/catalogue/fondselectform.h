#pragma once
// The fond filter window: the fonds that have records, each with its record count, to tick;
// "Применить" stores the ticked fonds in TEMPFONDS, "Отмена" (and the close box, and Esc)
// leaves everything as it was. FStr carries the filter caption in and out: the ticked fonds'
// texts each followed by "; ", or "Все" when none is ticked.
#include <QDialog>
#include <QString>
#include <vector>

class QFrame;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabBar;

namespace kelpo {

struct TFond {
  QString Name;  // the list text
  bool Checked = false;
  int fnom = 0;
  QString fliter;  // not filled in this edition
  int userim = 0;  // 0 an ordinary fond, otherwise a fond of personal origin
};

struct TArh {
  int ID = 0;
  QString Name;
  std::vector<TFond> Fonds;
  bool Loaded = false;  // Fonds have been read
};

class TFondSelectForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFondSelectForm(QWidget* owner);
  ~TFondSelectForm() override;

  QTabBar* TabControl = nullptr;  // the server's archives; hidden in this edition
  QListWidget* CheckList = nullptr;
  QFrame* Panel1 = nullptr;
  QPushButton* cxButton1 = nullptr;  // "Применить"
  QPushButton* cxButton2 = nullptr;  // "Отмена"

  std::vector<TArh> data;
  QString FStr;
  bool Cancel = false;

  // The list text of a fond: "Ф.<n> (<count>)", or "P-<Roman n> (<count>)" for a fond of
  // personal origin.
  static QString FondText(int fnom, int userim, qint64 count);

  // Empties TEMPFONDS (the stored choice) on the data module's writing query.
  static void ClearStoredChoice();

  void FormResize();
  // Reads the fonds of archive Index once (ticking those in TEMPFONDS) and fills CheckList.
  void LoadFonds(int Index);
  void TabControlChange();
  void CheckListClickCheck();
  void cxButton1Click();
  void cxButton2Click();
  void FormCloseQuery();

  void done(int result) override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate();
  // The full system's archives (limited to ArchiveIDs when it is set), one tab each.
  void LoadArchives();
  int CurrentArchive() const;
  bool filling_ = false;  // CheckList is being filled by code
};

// The window while it is open, else null.
extern TFondSelectForm* FondSelectForm;

}  // namespace kelpo
