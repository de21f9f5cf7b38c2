#pragma once

namespace kelpo {

// The enable flags of a form or list frame's buttons. Each frame computes them
// (CalcButtonStates) and applies them (UpdateButtons); a frame reads only the flags of the
// buttons it has.
struct TButtonsState {
  bool FirstBtn = false;
  bool PrevBtn = false;   // form frames
  bool NextBtn = false;   // form frames
  bool LastBtn = false;
  bool AppendBtn = false;
  bool DelBtn = false;
  bool SaveBtn = false;    // form frames
  bool CancelBtn = false;  // form frames
  bool RefreshBtn = false;
  bool SymbolBtn = false;  // form frames
  bool LockPic = false;    // the padlock of the status panel is shown
  bool HistBtn = false;    // set by the form frame; read by nothing
  bool ClearBtn = false;     // list frames
  bool ExportBtn = false;    // list frames
  bool PrevPageBtn = false;  // list frames
  bool NextPageBtn = false;  // list frames
};

}  // namespace kelpo
