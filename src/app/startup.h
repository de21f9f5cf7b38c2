#pragma once

namespace kelpo {

// The program's main routine: start-up, message loop, end. Returns the exit code.
int RunKelpo(int argc, char** argv);

}  // namespace kelpo
