#include "app/startup.h"

#include "platform/ui/kelpoapplication.h"

namespace kelpo {

int RunKelpo(int argc, char** argv) {
  KelpoApplication app(argc, argv);
  return 0;
}

}  // namespace kelpo
