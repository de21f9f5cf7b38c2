#include "data/kelpodmod.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <ibase.h>

#include <algorithm>
#include <limits>

#include "common/vars.h"
#include "data/kelpopictures.h"
#include "data/fileorderindex.h"
#include "data/jobcode.h"
#include "data/openingfailure.h"
#include "data/upgradefiles.h"
#include "platform/ui/dialogservice.h"

namespace kelpo {

namespace {

const QString kOutdated = QStringLiteral(
    "Внимание!\rБД имеет устаревший формат!\rОбновление БД в текущей версии Вердинока - невозможно!");

// Runs f; when it throws, the file is closed before the error goes on, so that no screen
// works on a file that was not opened completely.
template <typename F>
auto ClosingOnError(TKelpoDM& dm, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    dm.CloseBase();
    throw;
  }
}

}  // namespace

TKelpoDM::TKelpoDM()
    : Delo(ibase),
      Docs1(ibase),
      Docs(ibase),
      DSDelo(&Delo),
      DSDocs1(&Docs1),
      DSDocs(&Docs),
      LPSprav1(ibase),
      LPSprav2(ibase),
      LPSprav3(ibase),
      LPSprav4(ibase),
      LPSprav5(ibase),
      LPSprav6(ibase),
      DSSprav1(&LPSprav1),
      DSSprav2(&LPSprav2),
      DSSprav3(&LPSprav3),
      DSSprav4(&LPSprav4),
      DSSprav5(&LPSprav5),
      DSSprav6(&LPSprav6),
      DeloExport(ibase, &ReadTrans),
      KatExport(ibase, &ReadTrans),
      Query1(ibase, &ReadTrans),
      Query2(ibase, &ReadTrans),
      cReadTrans(cibase, db::Transaction::ReadOptions()),
      cWriteTrans(cibase, db::Transaction::WriteOptions()),
      cWQuery(cibase, &cWriteTrans),
      cSpravQuery(cibase, &cWriteTrans),
      cQuery(cibase, &cReadTrans),
      mDataSet(cibase),
      ImageList(16, 16),
      Images(24, 24),
      ImageBar(16, 16),
      ImageList1(16, 16),
      sprav_{&LPSprav1, &LPSprav2, &LPSprav3, &LPSprav4, &LPSprav5, &LPSprav6},
      dsSprav_{&DSSprav1, &DSSprav2, &DSSprav3, &DSSprav4, &DSSprav5, &DSSprav6} {
  ibase.SetCharSet(QStringLiteral("UTF8"));
  // This module never opens the file tree, and its datasets take no keys here.
  DirList.SetAfterInsert(nullptr);
  FileList.SetAfterInsert(nullptr);

  // Ends without the close question: exit() leaves the event loops without closing windows.
  EndApplication = [] {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
  };

  SetupRecordDataSets();
  SetupReferenceBooks();
  SetupUpgradeConnection();
  SetupUpgradeSteps();
  FillReportLists();
  FillImageList(ImageList);
  FillImageList1(ImageList1);
}

TKelpoDM::~TKelpoDM() {
  CloseBase();
  cibase.Close();
}

db::Dataset* TKelpoDM::Sprav(int n) { return n >= 1 && n <= 6 ? sprav_[static_cast<size_t>(n - 1)] : nullptr; }

db::DataSource* TKelpoDM::DSSprav(int n) {
  return n >= 1 && n <= 6 ? dsSprav_[static_cast<size_t>(n - 1)] : nullptr;
}

void TKelpoDM::CloseBase() {
  if (ibase.Connected()) ibase.Close();
}

void TKelpoDM::ConnectFailed(const db::DbError& error) {
  MessageDlg(QStringLiteral("Ошибка открытия БД!\rВозможно неверный логин или пароль!\r") +
                 OpeningFailureCause(error, ibase.DatabaseName()),
             MsgType::Information, mbOK);
  EndApplication();
}

bool TKelpoDM::HasVersionGenerator() {
  Query.Close();
  Query.SetSQL(QStringLiteral(
      "SELECT count(*) FROM RDB$GENERATORS R WHERE R.RDB$GENERATOR_NAME = 'VERSION'"));
  Query.ExecQuery();
  const int count = Query.Fields(0).AsIntegerOr(0);
  Query.Close();
  return count > 0;
}

int TKelpoDM::ReadVersion() {
  Query.Close();
  Query.SetSQL(QStringLiteral("select gen_id(version, 0) from rdb$database"));
  Query.ExecQuery();
  const qint64 v = Query.Fields(0).AsInt64();
  Query.Close();
  return static_cast<int>(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool TKelpoDM::CanUpgradeFrom(int version) const {
  if (version < kOldestUpgradableVersion || version >= kCurrentSchemaVersion) return false;
  for (int k = version; k < kCurrentSchemaVersion; ++k)
    if (!UpgradeSteps[static_cast<size_t>(k - kOldestUpgradableVersion)]) return false;
  return true;
}

bool TKelpoDM::UpgradeSchema(int version) {
  for (int k = qMax(version, kOldestUpgradableVersion); k < kCurrentSchemaVersion; ++k) {
    const UpgradeStep& step = UpgradeSteps[static_cast<size_t>(k - kOldestUpgradableVersion)];
    if (!step || !step(ibase.DatabaseName())) return false;
  }
  return true;
}

bool TKelpoDM::OpenDataSets() {
  struct Step {
    db::Dataset* ds;
    const char* message;
  };
  // Docs1 after Delo, its master.
  const Step steps[] = {
      {&Docs, "Ошибка открытия таблицы каталожных катрочек!"},
      {&Delo, "Ошибка открытия таблицы дел!"},
      {&Docs1, "Ошибка открытия таблицы документов!"},
  };
  for (const Step& s : steps) {
    try {
      s.ds->Open();
    } catch (const std::exception&) {
      MessageDlg(QString::fromUtf8(s.message), MsgType::Error, mbOK);
      CloseBase();
      return false;
    }
  }
  return true;
}

bool TKelpoDM::Connect(const QString& path, const QString& user, const QString& password, bool jobFile) {
  CloseBase();
  ibase.SetDatabaseName(path);
  // A job file may come from anyone: its database triggers never fire here, which the engine
  // allows to SYSDBA (the embedded engine takes any login without a password).
  ibase.SetUserName(jobFile ? QStringLiteral("SYSDBA") : user);
  ibase.SetPassword(password);
  ibase.SetNoDbTriggers(jobFile);
  try {
    ibase.Open();
  } catch (const db::FileClaimRefused& e) {
    // Not a failed login: the program goes on, the file is left as it is.
    MessageDlg(e.Message(), MsgType::Information, mbOK);
    return false;
  } catch (const db::DbError& e) {
    ConnectFailed(e);
    return false;
  }
  return true;
}

bool TKelpoDM::AcceptCode(int version) {
  const QStringList foreign = TJobCode::Foreign(ibase, version);
  if (!foreign.isEmpty()) return Refuse(TJobCode::Refusal(ibase.DatabaseName(), foreign));
  TJobCode::MarkAccepted(ibase);
  return true;
}

QString TKelpoDM::ClaimedElsewhere(const QString& Path, db::FileClaim* claim) {
  try {
    *claim = db::FileClaim(Path);
  } catch (const db::FileClaimRefused& e) {
    return e.Message();
  }
  for (int k = kOldestUpgradableVersion; k < kCurrentSchemaVersion; ++k)
    if (db::ClaimedByOthers(TUpgradeFiles::TransientPathOf(Path, k)))
      return db::FileClaimRefused(Path, db::FileClaimRefused::Holder::Upgrade, 0).Message();
  return {};
}

bool TKelpoDM::Refuse(const QString& message) {
  MessageDlg(message, MsgType::Information, mbOK);
  CloseBase();
  return false;
}

bool TKelpoDM::OpenLocalBase(const QString& Path) {
  // Nothing beside the file is sorted out while another program is at work on it; the claim
  // stays until the connection has its own, so that no upgrade starts meanwhile.
  db::FileClaim claim;
  if (const QString busy = ClaimedElsewhere(Path, &claim); !busy.isEmpty()) {
    MessageDlg(busy, MsgType::Information, mbOK);
    return false;
  }
  RecoverInterruptedUpgrade(Path);
  if (!QFileInfo(Path).isFile()) {
    MessageDlg(QStringLiteral("БД отсутствует:\r") + Path, MsgType::Error, mbOK);
    return false;
  }
  // Such a name would reach another file or a server: refused like a missing one.
  if (const QString refusal = EngineRefusesPath(Path); !refusal.isEmpty()) {
    MessageDlg(refusal, MsgType::Error, mbOK);
    return false;
  }
  if (!Connect(Path, Connections[0].User, Connections[0].Password, true)) return false;
  return ClosingOnError(*this, [&] {
    if (!HasVersionGenerator()) return Refuse(kOutdated);
    const int version = ReadVersion();
    if (version < kOldestUpgradableVersion) return Refuse(kOutdated);
    // Before any statement that could fire a trigger or call a routine, the upgrade's too.
    if (!AcceptCode(version)) return false;
    if (version < kCurrentSchemaVersion) {
      if (!CanUpgradeFrom(version))
        return Refuse(QStringLiteral("Внимание!\rБД имеет устаревший формат (версия %1)!\r"
                                     "Обновление БД до версии %2 этой сборкой программы не поддерживается. "
                                     "Файл оставлен без изменений.")
                          .arg(version)
                          .arg(kCurrentSchemaVersion));
      // No other program of any user opens the file while it is upgraded; of this user's
      // programs that open it at once, one upgrades and the others are told.
      struct HoldsEnd {
        std::vector<std::unique_ptr<db::ExclusiveHold>>& holds;
        ~HoldsEnd() { holds.clear(); }
      } holdsEnd{upgradeHolds_};
      try {
        upgradeHolds_.push_back(std::make_unique<db::ExclusiveHold>(Path, std::chrono::seconds(10)));
      } catch (const db::FileClaimRefused& e) {
        return Refuse(e.Message());
      }
      MessageDlg(QStringLiteral("Внимание!\rБД имеет устаревший формат!\r"
                                "Сейчас будет произведено обновление БД до версии ") +
                     QString::number(kCurrentSchemaVersion) + QStringLiteral("."),
                 MsgType::Information, mbOK);
      const bool upgraded = UpgradeSchema(version);
      upgradeHolds_.clear();  // before the report: a second program may open the file now
      ReportDroppedRows();
      if (!upgraded) {
        CloseBase();
        return false;
      }
      if (!AcceptCode(kCurrentSchemaVersion)) return false;
    }
    EnsureFileOrderIndex(ibase);
    EnsureLastNumberIndex(ibase);
    return OpenDataSets();
  });
}

bool TKelpoDM::OpenRemoteBase(const QString& Path, const QString& User, const QString& Password) {
  if (!Connect(Path, User, Password, false)) return false;
  return ClosingOnError(*this, [&] {
    if (ReadVersion() < kCurrentSchemaVersion)
      return Refuse(QStringLiteral("БД имеет устаревший формат!\rПодключение невозможно!"));
    return OpenDataSets();
  });
}

}  // namespace kelpo
