// Names the calling thread, so that tools such as top and the benchmark can
// tell the program's threads apart. Names longer than 15 bytes are cut.
#pragma once

namespace scanner {

void nameThisThread(const char* name);

}  // namespace scanner
