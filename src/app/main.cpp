// The executable: runs the start-up sequence and the message loop.
#include "app/startup.h"

int main(int argc, char** argv) { return kelpo::RunKelpo(argc, argv); }
