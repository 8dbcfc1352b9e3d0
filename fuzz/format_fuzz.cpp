// libFuzzer target: number and date format models (see targets.h).
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runFormats(data, size);
  return 0;
}
