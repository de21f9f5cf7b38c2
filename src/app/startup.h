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

// What the program does on SIGTERM, SIGINT or SIGHUP (logout, shutdown, kill), once: the boxes
// that are open have closed without their action (ProgramEnd), and every event loop ends with
// exit code 0. Long work stops after the item in hand and unwinds first; then the main routine
// leaves the current frame (LeaveFrameOnEnd), closes the file and removes the private
// temporary folder.
void EndProgramOnSignal();

// After the event loop ended on a signal: the current frame is left as a switch leaves it,
// asking nothing: a record being typed is posted when it can be, text typed into a viewer is
// saved; an edited picture is not written (the user never confirmed its re-encoding).
void LeaveFrameOnEnd();

// The last step, after the job file has been closed: removes the private temporary folder and
// stops the engine. When the engine's stop takes longer than its limit (5 s), the process ends
// here with exitCode instead of waiting; else exitCode is returned.
int FinishProgram(int exitCode);

// The program's main routine: start-up, message loop, end. Returns the exit code. main blocks
// the ending signals before it (BlockEndSignals); they are read here.
int RunKelpo(int argc, char** argv);

}  // namespace kelpo
