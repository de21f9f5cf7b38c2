#pragma once
// The enable flags of the page strip's buttons; LockPic is the visibility of the lock picture.
namespace kelpo {

struct TImButtonsState {
  bool FirstBtn = true;
  bool PrevBtn = true;
  bool NextBtn = true;
  bool LastBtn = true;
  bool AppBtn = true;
  bool MultiAddBtn = true;
  bool SBtn = true;
  bool SaveAllBtn = true;
  bool ScanBtn = true;
  bool DBtn = true;
  bool ClearBtn = true;
  bool RefreshBtn = true;
  bool FullBtn = true;
  bool InfoBtn = true;  // no button; never read
  bool LockPic = false;
};

}  // namespace kelpo
