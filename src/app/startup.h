#pragma once
#include <QString>

namespace kelpo {

// The name of the logged-on user (the login name of the process's user), "Unknown" when it
// cannot be read.
QString GetWindowsUserName();

// The steps of start-up before any window: working folders, user name, settings file,
// settings, the local database server check (in the full system's modes, AppMode other than
// 7), the user's database folder in terminal mode. False when start-up must end (the
// user has seen the message).
bool PrepareSession();

// What the program does on SIGTERM, SIGINT or SIGHUP (logout, shutdown, kill): posts the record
// being typed when it can be posted and leaves the event loops with exit code 0, without
// questions; the main routine then closes the file and removes the private temporary folder.
void EndProgramOnSignal();

// The program's main routine: start-up, message loop, end. Returns the exit code. main blocks
// the ending signals before it (BlockEndSignals); they are read here.
int RunKelpo(int argc, char** argv);

}  // namespace kelpo
