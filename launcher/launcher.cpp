#include "launcher/launcher.h"

namespace vesk {

int run_launcher(Machine& /*machine*/) { return 0; }

}  // namespace vesk
