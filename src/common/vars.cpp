/*
 * Defines the shared globals declared in vars.h with their starting values. ResetGlobalState
 * writes each of them back to the same value, so one run of the code (a test, say) leaves nothing
 * behind for the next.
 */
#include "common/vars.h"

namespace kelpo {

std::array<TConParams, kConnectionCount> Connections;
TConParams CurrentCon;
QString WinUserName;
bool TerminalMode = false;
bool SpellAsYouType = false;
std::array<QString, kRecentPathCount> RecentPaths;
bool RecentPathsWriteFailed = false;
// ResetGlobalState writes the same constant back, so both places follow kThisEditionMode together.
int AppMode = kThisEditionMode;
int ImpExpEnabled = 0;
bool FrameSwitchPending = false;
int ReportType = 0;
bool ExportBusy = false;
QString FBInstallerName;

int CurIDA = 0;
QString UserGuid;
QString ArchiveIDs;
std::vector<TArchive> ArchiveList;
QColor FirmColor1{0, 0, 0}, FirmColor2{0, 0, 0}, FirmColor3{0, 0, 0}, FirmColor4{0, 0, 0};
bool ParamSpellCheck = false, ParamRussianDic = false, ParamEnglishDic = false;
int UseServerParams = 0;

TKelpoDM* KelpoDM = nullptr;
TBaseDM* BaseDM = nullptr;
TMainForm* MainForm = nullptr;
TBaseMainFrame* MainFrame = nullptr;
TKelpoAboutForm* KelpoAboutForm = nullptr;
TKelpoOptionsForm* KelpoOptionsForm = nullptr;
TReportForm* ReportForm = nullptr;
TMainDM* MainDM = nullptr;
TDM* DM = nullptr;

// Setting the instance pointers to null deletes nothing: the objects are not owned here and stay
// with whoever made them.
void ResetGlobalState() {
  // Assigning {} value-initialises every entry, so each TConParams gets empty strings and Port 0.
  Connections = {};
  CurrentCon = {};
  WinUserName.clear();
  TerminalMode = false;
  SpellAsYouType = false;
  RecentPaths = {};
  RecentPathsWriteFailed = false;
  AppMode = kThisEditionMode;
  ImpExpEnabled = 0;
  FrameSwitchPending = false;
  ReportType = 0;
  ExportBusy = false;
  FBInstallerName.clear();
  CurIDA = 0;
  UserGuid.clear();
  ArchiveIDs.clear();
  ArchiveList.clear();
  FirmColor1 = FirmColor2 = FirmColor3 = FirmColor4 = QColor(0, 0, 0);
  ParamSpellCheck = ParamRussianDic = ParamEnglishDic = false;
  UseServerParams = 0;
  KelpoDM = nullptr;
  BaseDM = nullptr;
  MainForm = nullptr;
  MainFrame = nullptr;
  KelpoAboutForm = nullptr;
  KelpoOptionsForm = nullptr;
  ReportForm = nullptr;
  MainDM = nullptr;
  DM = nullptr;
}

}  // namespace kelpo
