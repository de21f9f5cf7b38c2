#pragma once
// The process's shared state: records and global variables read and written by start-up,
// the settings procedures, the main window, the frame navigation and the screens.
// Only the user-interface thread touches them; the wait window's thread and the spell
// checker's loader never do.
#include <QColor>
#include <QFont>
#include <QString>
#include <array>
#include <vector>

class QObject;

namespace kelpo {

// One database login or connection.
struct TConParams {
  QString Name;
  QString User;
  QString Password;
  QString Path;
  QString Server;
  int Port = 0;
};

// How the rows of one archive are drawn (the full system's visual options).
struct TGridStyle {
  QColor BrushColor;
  QFont Font;
  QColor FontColor;
};

// One archive of the full system.
struct TArchive {
  int IDA = 0;
  QString Caption;
  QString ShortName;
  QString City;
  QString Name;
  TGridStyle* Style = nullptr;  // not owned
};

// A record key with the archive it belongs to.
struct TIdent {
  QString Guid;
  int IDA = 0;
};

// A network folder of the full system in which page images are stored.
struct TNetFolder {
  QString Guid;
  int IDA = 0;
  int ComboIndex = 0;
  QString NetPath;
  QString LocalPath;
  QString User;
  QString Password;
  QString InfoString;
  bool Default = false;
  bool ReadOnly = false;
};

class TBaseDM;
class TKelpoDM;
class TMainDM;
class TDM;
class TMainForm;
class TBaseMainFrame;
class TKelpoAboutForm;
class TKelpoOptionsForm;
class TReportForm;

inline constexpr int kConnectionCount = 6;
inline constexpr int kRecentPathCount = 20;
inline constexpr int kThisEditionMode = 7;

// ---- state of this edition ----
extern std::array<TConParams, kConnectionCount> Connections;  // entry 0: local server login
extern TConParams CurrentCon;   // copy of entry 0 taken by LoadSettings, never refreshed
extern QString WinUserName;     // "Unknown" when it cannot be read
extern bool TerminalMode;
extern bool SpellAsYouType;
extern std::array<QString, kRecentPathCount> RecentPaths;  // index 0 the newest
// The user has been told once in this run that the recent list could not be written.
extern bool RecentPathsWriteFailed;
extern int AppMode;             // 7 in this edition (also its initial value); start-up sets it
extern int ImpExpEnabled;
extern bool FrameSwitchPending; // a frame switch requested by code is on its way
extern int ReportType;          // 1 files, 2 catalogue cards
extern bool ExportBusy;
extern QString FBInstallerName;

// ---- state of the full system (never assigned in this edition) ----
extern int CurIDA;
extern QString UserGuid;
extern QString ArchiveIDs;
extern std::vector<TArchive> ArchiveList;
extern QColor FirmColor1, FirmColor2, FirmColor3, FirmColor4;
extern bool ParamSpellCheck, ParamRussianDic, ParamEnglishDic;
extern int UseServerParams;

// ---- global instances (not owned here) ----
extern TKelpoDM* KelpoDM;
extern TBaseDM* BaseDM;  // the same object as KelpoDM
extern TMainForm* MainForm;
extern TBaseMainFrame* MainFrame;
extern TKelpoAboutForm* KelpoAboutForm;
extern TKelpoOptionsForm* KelpoOptionsForm;
extern TReportForm* ReportForm;
extern TMainDM* MainDM;  // full system only: always null here
extern TDM* DM;          // full system only: always null here

// Puts every variable back to its initial value (tests).
void ResetGlobalState();

}  // namespace kelpo
