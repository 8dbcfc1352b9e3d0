// The floor of the export's cost: the engine's translated statements run on
// a bare SQLite connection with lean functions of the same names (no
// session, no privilege checks, no Oracle error handling), each row's values
// read as the engine delivers them. What the export costs beyond it is the
// engine's and the program's own overhead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// One translated statement and the values of its bind variables, by the
// SQLite parameter name (":CODIGO_EMPRESA").
struct BoundStatement {
  std::string sql;
  std::vector<std::pair<std::string, double>> binds;
};

// Digest of a sequence of result values, the same for the engine's values
// and the floor's when they agree: integers and reals as their shortest
// decimal text, texts as themselves, nulls as a mark of their own.
class ValueDigest {
 public:
  void addNull();
  void addInteger(std::int64_t value);
  void addReal(double value);
  void addText(const char* text, std::size_t size);
  std::uint64_t value() const { return hash_; }

 private:
  void add(const char* bytes, std::size_t size);
  std::uint64_t hash_ = 14695981039346656037ULL;  // FNV-1a
};

struct FloorResult {
  long long rows = 0;
  std::uint64_t digest = 0;
};

// Runs the statements in order on a new read-only connection to `db`, with
// the session's decimal character ',' for numbers turned into text.
FloorResult runFloor(const std::string& db, const std::vector<BoundStatement>& statements);

}  // namespace bench
