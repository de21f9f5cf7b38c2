#pragma once
// The running program's own temporary folder. TEMP/ in the program folder is shared by every
// user and every running copy of the program, and on Linux a file that another program still
// has open can be deleted, so each program keeps its temporary files (report outputs, grid
// exports, viewer copies) in a private subfolder TEMP/<id>/ and empties or deletes by pattern
// only there. A lock file TEMP/<id>.lock, held with flock for the life of the program, tells
// live folders from the leftovers of programs that ended without removing theirs.
//
// User-interface thread only.
#include <QString>

namespace kelpo {

// Start-up: removes the leftovers of ended programs and creates this program's subfolder
// (mode 0700). TEMP/ is made world-writable and sticky, like /tmp, by whoever owns it, so that
// every user of the installation can make a subfolder there. False, with the Russian reason in
// *problem, when TEMP/ is a file or cannot be written or the subfolder cannot be made (the
// folder path is still given by TempFolder, and writing there then fails where it is attempted).
bool PrepareTempFolder(QString* problem = nullptr);

// Exit: deletes the subfolder with everything in it and releases the lock. Never throws.
void RemoveTempFolder();

// The private subfolder with a trailing "/". Prepared on first use (and again when the
// program folder has changed, as tests do), created again when something removed it.
QString TempFolder();

// Deletes the files of the private subfolder whose names match mask (a FindFiles mask;
// sub-folders are left alone). A file that cannot be deleted is skipped silently.
void DeleteTempFiles(const QString& mask);

// Deletes every file of the private subfolder: DeleteTempFiles("*.*").
void ClearTempFolder();

}  // namespace kelpo
