#pragma once
// Breaking off a long read: any thread (the wait window's, when the user presses Esc) asks, and
// the long read running on the user-interface thread stops at its next portion, keeping the rows
// it has read. A request made while no long read runs is dropped by the next one's start.
namespace kelpo::db {

void RequestBreakOff();
// Called where a long read begins.
void ClearBreakOff();
// True once after a request: the long read stops.
bool TakeBreakOff();

}  // namespace kelpo::db
