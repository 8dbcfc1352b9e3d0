// The stored fuzz inputs, one case each: every one ends in a result or a
// clear error, never a crash, and under the sanitizers never a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/targets.h"

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string target;  // "statement" or "format"
  fs::path file;
};

void PrintTo(const Input& input, std::ostream* out) { *out << input.target << " input " << input.file; }

std::vector<Input> inputs() {
  std::vector<Input> found;
  for (const char* kind : {"corpus", "regressions"})
    for (const char* target : {"statement", "format"}) {
      const fs::path folder = fs::path(FUZZ_DIR) / kind / target;
      if (!fs::is_directory(folder)) continue;
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) found.push_back({target, file});
    }
  return found;
}

std::string caseName(const ::testing::TestParamInfo<Input>& info) {
  const fs::path& f = info.param.file;
  std::string name = f.parent_path().parent_path().filename().string() + "_" + info.param.target + "_" +
                     f.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class FuzzReplay : public ::testing::TestWithParam<Input> {};

TEST_P(FuzzReplay, EndsInAResultOrAClearError) {
  std::ifstream in(GetParam().file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (GetParam().target == "statement")
    fuzzing::runStatement(data, bytes.size());
  else
    fuzzing::runFormats(data, bytes.size());
  SUCCEED() << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Stored, FuzzReplay, ::testing::ValuesIn(inputs()), caseName);

}  // namespace
