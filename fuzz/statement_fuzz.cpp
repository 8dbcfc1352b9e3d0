// libFuzzer target: statement texts through the engine (see targets.h).
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runStatement(data, size);
  return 0;
}
