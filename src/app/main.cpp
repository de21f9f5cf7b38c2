// The executable: runs the start-up sequence and the message loop.
#include "app/startup.h"
#include "platform/system/endsignals.h"

int main(int argc, char** argv) {
  kelpo::BlockEndSignals();  // before any thread starts: every thread inherits the mask
  return kelpo::RunKelpo(argc, argv);
}
