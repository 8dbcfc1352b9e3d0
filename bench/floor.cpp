/*
 * Runs the benchmark's floor measurement: the engine's translated statements on a bare read-only
 * SQLite connection, with small native functions registered under the names those translations
 * call. `runFloor` builds one `Connection`, whose constructor registers every function, the
 * engine's sub-query cache, an integer `ora_sum` aggregate and a stock lookup backed by a
 * statement it prepares once. Each bound statement then runs in the given order. Row counts and a
 * `ValueDigest` of every column value add up across all statements into one `FloorResult`, so it
 * can be compared with the query mode's.
 */
#include "bench/floor.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/oradb/subquery_cache.h"
#include "platform/rtl/datetime.h"

namespace bench {
namespace {

// --- lean functions: the values the engine's give, for the values the
// export's statements pass them, with none of the engine's checks ---------

constexpr char kDecimal = ',';

// A value's text in place; an integer's digits are written into `digits`.
std::string_view textOf(sqlite3_value* v, char (&digits)[24]) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: {
      const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(v)).ptr;
      return {digits, static_cast<std::size_t>(end - digits)};
    }
    default:
      // A braced list is evaluated left to right, so `sqlite3_value_text` converts the value
      // before `sqlite3_value_bytes` measures it; the view points into SQLite's copy of the value.
      return {reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<std::size_t>(sqlite3_value_bytes(v))};
  }
}

// The empty text is null, as the engine gives it.
void resultText(sqlite3_context* ctx, std::string_view text) {
  // Because empty means null, a concatenation of nulls and empty texts also yields null.
  if (text.empty()) return sqlite3_result_null(ctx);
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// One buffer per thread for the texts the functions build, reused from
// call to call: no allocation once it has grown to the longest result.
std::string& buildBuffer() {
  // Each function fills the buffer and hands it to SQLite with `SQLITE_TRANSIENT`, which copies
  // it, before any later call clears it.
  thread_local std::string buffer;
  buffer.clear();
  return buffer;
}

const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A value of at most 15 significant digits and 15 places as mantissa / 10^scale.
bool scaled(double v, long long& mantissa, int& scale) {
  // Tries the scales in turn until the rounded mantissa divides back to exactly `v`. For example,
  // 12.5 fails at scale 0 (12) and succeeds at scale 1 with mantissa 125. A value such as 1/3 fits
  // no scale and returns false.
  for (scale = 0; scale <= 15; ++scale) {
    const double m = std::nearbyint(v * kPowers[scale]);
    if (std::fabs(m) < 1e15 && m / kPowers[scale] == v) {
      mantissa = static_cast<long long>(m);
      return true;
    }
  }
  return false;
}

void resultScaled(sqlite3_context* ctx, long long mantissa, int scale) {
  if (scale == 0) return sqlite3_result_int64(ctx, mantissa);
  const double v = static_cast<double>(mantissa) / kPowers[scale];
  // Whole results come back as integers: mantissa 250 at scale 1 gives 25, not 25.0.
  if (v == std::trunc(v)) return sqlite3_result_int64(ctx, static_cast<long long>(v));
  sqlite3_result_double(ctx, v);
}

void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string& out = buildBuffer();
  char digits[24];
  for (int i = 0; i < argc; ++i) out += textOf(argv[i], digits);
  resultText(ctx, out);
}

// substr(s, start, count) counting UTF-8 characters.
void substrFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  char digits[24];
  const std::string_view s = textOf(argv[0], digits);
  const long long start = sqlite3_value_int64(argv[1]);
  const long long count = sqlite3_value_int64(argv[2]);
  // Moves `at` past `characters` whole UTF-8 characters by skipping each lead byte's continuation
  // bytes (10xxxxxx); it stops at the end of the text.
  auto advance = [&](std::size_t at, long long characters) {
    for (; at < s.size() && characters > 0; --characters)
      for (++at; at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;) ++at;
    return at;
  };
  // A start of 1 or less skips nothing. For "ação", start 2 and count 2 skip one byte, then take
  // bytes 1 to 5, "çã".
  const std::size_t begin = advance(0, start - 1);
  resultText(ctx, s.substr(begin, advance(begin, count) - begin));
}

void lpadFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  char digits[24], padDigits[24];
  const std::string_view s = textOf(argv[0], digits);
  const std::size_t width = static_cast<std::size_t>(sqlite3_value_int64(argv[1]));
  const std::string_view pad = textOf(argv[2], padDigits);
  // Too-long input is cut to `width` bytes, not characters. A null first argument reads as empty
  // text and comes back fully padded.
  if (s.size() >= width) return resultText(ctx, s.substr(0, width));
  std::string& out = buildBuffer();
  while (out.size() < width - s.size()) out += pad;
  // The pad is repeated past the gap and then cut to it: "42", width 5, pad "0" gives "000" then
  // "00042".
  out.resize(width - s.size());
  out += s;
  resultText(ctx, out);
}

void replaceFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  char digits[24], fromDigits[24], toDigits[24];
  const std::string_view s = textOf(argv[0], digits);
  const std::string_view from = textOf(argv[1], fromDigits);
  const std::string_view to = textOf(argv[2], toDigits);
  // An empty search text leaves the input as it is, so the search loop below always advances.
  if (from.empty() || s.find(from) == std::string_view::npos) return resultText(ctx, s);
  std::string& out = buildBuffer();
  std::size_t at = 0;
  // Copies the text between matches and the replacement for each match. "a.b.c" with "." replaced
  // by a null (empty) text gives "abc".
  for (std::size_t hit; (hit = s.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
    out.append(s, at, hit - at);
    out += to;
  }
  out.append(s, at, std::string_view::npos);
  resultText(ctx, out);
}

// trim(s, 'B'): blanks off both ends.
void trimFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  char digits[24];
  std::string_view s = textOf(argv[0], digits);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  resultText(ctx, s);
}

void chrFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Only the low byte of the code is kept. Unlike the other functions, `chr(0)` gives a one-byte
  // text, not null.
  const char c = static_cast<char>(sqlite3_value_int(argv[0]));
  sqlite3_result_text(ctx, &c, 1, SQLITE_TRANSIENT);
}

// to_char(date, 'YYYYMMDD') of a chronological Julian day; the last day's
// text is kept, as rows often share their day.
void toCharDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // The cache is per thread and starts at -1, so the first call always converts.
  thread_local long long lastDay = -1;
  thread_local char text[8];
  // Fliegel and Van Flandern's conversion of a Julian day number.
  const long long j = static_cast<long long>(std::floor(sqlite3_value_double(argv[0])));
  // The fraction of the day (its time) is dropped by the floor above, so every row of the same day
  // hits the cache.
  if (j == lastDay) return sqlite3_result_text(ctx, text, sizeof text, SQLITE_TRANSIENT);
  long long l = j + 68569;
  const long long n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  const long long i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const long long k = 80 * l / 2447;
  const long long day = l - 2447 * k / 80;
  l = k / 11;
  const long long month = k + 2 - 12 * l;
  const long long year = 100 * (n - 49) + i + l;
  // Year, month and day become eight digits written from the right. Julian day 2451545 traces
  // through the steps above to year 2000, month 1, day 1 and the text 20000101.
  long long digits = (year % 10000) * 10000 + month * 100 + day;
  for (int at = 7; at >= 0; --at, digits /= 10) text[at] = static_cast<char>('0' + digits % 10);
  lastDay = j;
  sqlite3_result_text(ctx, text, sizeof text, SQLITE_TRANSIENT);
}

// to_char(number): integers as their digits, other values with the
// decimal comma and no leading zero.
void toCharNumberFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  char digits[24];
  // Integers keep their digits, texts pass as they are, and null stays null.
  if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) return resultText(ctx, textOf(argv[0], digits));
  char buffer[40];
  // The fixed format writes the shortest text that reads back as the same double.
  char* const end = std::to_chars(buffer + 1, buffer + sizeof buffer, sqlite3_value_double(argv[0]),
                                  std::chars_format::fixed).ptr;
  char* begin = buffer + 1;
  if (char* dot = std::find(begin, end, '.'); dot != end) *dot = kDecimal;
  // 0.5 becomes ",5"; for -0.25 the "0" is overwritten with "-" and `begin` moves past the old
  // sign, giving "-,25".
  if (end - begin > 1 && begin[0] == '0' && begin[1] == kDecimal) {
    ++begin;
  } else if (end - begin > 2 && begin[0] == '-' && begin[1] == '0' && begin[2] == kDecimal) {
    begin[1] = '-';
    ++begin;
  }
  resultText(ctx, {begin, static_cast<std::size_t>(end - begin)});
}

// `to_number` of what the statements pass is the value itself.
void passFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, argv[0]); }

void truncFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // Dividing the mantissa truncates toward zero: 3.789 with 2 places is 3789 at scale 3, then 378,
  // giving 3.78. A value with no more places than asked stays as it is.
  const int places = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
  long long mantissa = 0;
  int scale = 0;
  if (!scaled(sqlite3_value_double(argv[0]), mantissa, scale)) throw std::runtime_error("floor: trunc of a long number");
  for (; scale > places; --scale) mantissa /= 10;
  resultScaled(ctx, mantissa, scale);
}

void mulFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  long long a = 0, b = 0;
  int sa = 0, sb = 0;
  if (!scaled(sqlite3_value_double(argv[0]), a, sa) || !scaled(sqlite3_value_double(argv[1]), b, sb))
    throw std::runtime_error("floor: product of long numbers");
  // The product is exact in decimal. For 1.5 times 2.2, 15 times 22 is 330 at scale 2, trailing
  // zeros stripped to 33 at scale 1, giving 3.3.
  long long product = a * b;
  int scale = sa + sb;
  for (; scale > 0 && product % 10 == 0; --scale) product /= 10;
  resultScaled(ctx, product, scale);
}

void subFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  long long a = 0, b = 0;
  int sa = 0, sb = 0;
  if (!scaled(sqlite3_value_double(argv[0]), a, sa) || !scaled(sqlite3_value_double(argv[1]), b, sb))
    throw std::runtime_error("floor: difference of long numbers");
  // Scales are aligned before subtracting: 5.25 minus 1.5 is 525 minus 150 at scale 2, giving
  // 3.75.
  for (; sa < sb; ++sa) a *= 10;
  for (; sb < sa; ++sb) b *= 10;
  resultScaled(ctx, a - b, sa);
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  // SQLite zeroes the context on its first allocation. The first slot marks that a non-null value
  // was seen; the second holds the sum, with each value read as a 64-bit integer.
  auto* sum = static_cast<long long*>(sqlite3_aggregate_context(ctx, 2 * sizeof(long long)));
  sum[0] = 1;
  sum[1] += sqlite3_value_int64(argv[0]);
}

void sumFinal(sqlite3_context* ctx) {
  // With a size of 0 no context is allocated, so a group with no rows, or only nulls, gives null.
  auto* sum = static_cast<long long*>(sqlite3_aggregate_context(ctx, 0));
  if (sum == nullptr || sum[0] == 0) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, sum[1]);
}

void sysdateFn(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, rtl::toJulianDay(rtl::now()));
}

void truncDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Keeps the day and drops its time of day.
  sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

void soNumeroFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  char digits[24];
  // Keeps only the ASCII digits; a text without any comes back as null.
  std::string& out = buildBuffer();
  for (char c : textOf(argv[0], digits))
    if (c >= '0' && c <= '9') out += c;
  resultText(ctx, out);
}

// The latest stock balance on or before a day, one index probe per call.
void stockFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  for (int i = 0; i < 3; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // The user data is the lookup statement prepared in the constructor. Its rows are ordered by
  // balance date descending, so the first row is the latest balance on or before the day.
  auto* lookup = static_cast<sqlite3_stmt*>(sqlite3_user_data(ctx));
  for (int i = 0; i < 3; ++i) sqlite3_bind_double(lookup, i + 1, sqlite3_value_double(argv[i]));
  if (sqlite3_step(lookup) == SQLITE_ROW) {
    sqlite3_result_value(ctx, sqlite3_column_value(lookup, 0));
  } else {
    sqlite3_result_null(ctx);
  }
  // The statement is reset after its value has been handed to SQLite, so that the next call can
  // bind it again.
  sqlite3_reset(lookup);
}

using Function = void (*)(sqlite3_context*, int, sqlite3_value**);

// Exceptions stop the run with the statement's error.
template <Function F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // A C++ exception must not unwind through SQLite's C frames. It becomes the function's error,
  // the statement's step then fails, and `run` throws it with SQLite's message.
  try {
    F(ctx, argc, argv);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

class Connection {
 public:
  explicit Connection(const std::string& path) {
    // One thread uses the connection: no locks around its calls, as the
    // engine opens its own.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      fail("open");
    }
    // The engine's page cache; sorts kept in memory, as the best the
    // statements could run with.
    sqlite3_exec(db_, "PRAGMA cache_size = -8192; PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    // The SQL names on the left are the ones the engine's translations call; `ora_to_char` and
    // `ora_to_char_date` share the date formatter. All of these take any number of arguments and
    // are marked deterministic.
    const std::pair<const char*, Function> functions[] = {
        {"ora_concat", guarded<concatFn>},         {"ora_substr", guarded<substrFn>},
        {"ora_lpad", guarded<lpadFn>},             {"ora_replace", guarded<replaceFn>},
        {"ora_trim", guarded<trimFn>},             {"ora_chr", guarded<chrFn>},
        {"ora_to_char", guarded<toCharDateFn>},    {"ora_to_char_date", guarded<toCharDateFn>},
        {"ora_to_char_number", guarded<toCharNumberFn>}, {"ora_to_number", guarded<passFn>},
        {"ora_trunc", guarded<truncFn>},           {"ora_mul", guarded<mulFn>},
        {"ora_sub", guarded<subFn>},
        {"ora_trunc_date", guarded<truncDateFn>},  {"VARKO.SO_NUMERO", guarded<soNumeroFn>},
    };
    for (const auto& [name, fn] : functions)
      sqlite3_create_function_v2(db_, name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr, nullptr);
    // The engine's own keeping of correlated sub-queries' values, which its
    // translations call; it is as lean as the statements allow.
    oradb::registerSubqueryCache(db_);
    // `ora_sysdate` is not marked deterministic, since its value changes from call to call.
    sqlite3_create_function_v2(db_, "ora_sysdate", 0, SQLITE_UTF8, nullptr, sysdateFn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "ora_sum", 1, SQLITE_UTF8, nullptr, nullptr, sumStep, sumFinal, nullptr);
    if (sqlite3_prepare_v2(db_,
                           "SELECT \"QUANTIDADE\" FROM \"VARKO_MAT.SALDO_ALMOXARIFADO\" WHERE \"CODIGO_MATERIAL\" = ?1"
                           " AND \"ALMOXARIFADO\" = ?2 AND \"DATA_SALDO\" <= ?3 ORDER BY \"DATA_SALDO\" DESC LIMIT 1",
                           -1, &stock_, nullptr) != SQLITE_OK)
      fail("prepare");
    // The stock lookup statement is passed as the function's user data; the destructor finalizes
    // it before closing the connection.
    sqlite3_create_function_v2(db_, "VARKO_MAT.ESTOQUE_ATUAL_ALMOXARIFADO", 3, SQLITE_UTF8, stock_, guarded<stockFn>,
                               nullptr, nullptr, nullptr);
  }
  ~Connection() {
    sqlite3_finalize(stock_);
    sqlite3_close_v2(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void run(const BoundStatement& statement, FloorResult& result, ValueDigest& digest) {
    sqlite3_stmt* stmt = nullptr;
    // Each statement is prepared, run and finalized by itself; only the counters carry over to the
    // next one.
    if (sqlite3_prepare_v2(db_, statement.sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fail("prepare");
    for (const auto& [name, value] : statement.binds)
      sqlite3_bind_double(stmt, sqlite3_bind_parameter_index(stmt, name.c_str()), value);
    const int columns = sqlite3_column_count(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      ++result.rows;
      for (int i = 0; i < columns; ++i) {
        // Values are digested by the storage type SQLite gives each column in each row.
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_NULL: digest.addNull(); break;
          case SQLITE_INTEGER: digest.addInteger(sqlite3_column_int64(stmt, i)); break;
          case SQLITE_FLOAT: digest.addReal(sqlite3_column_double(stmt, i)); break;
          default:
            digest.addText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        }
      }
    }
    // The statement is freed before the result code is checked, so an error thrown by `fail`
    // leaves no open statement.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) fail("step");
  }

 private:
  [[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string("floor: ") + what + ": " + sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stock_ = nullptr;
};

}  // namespace

void ValueDigest::add(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // Each byte is mixed in by an exclusive or followed by a multiplication, so byte order
    // matters.
    hash_ ^= static_cast<unsigned char>(bytes[i]);
    hash_ *= 1099511628211ULL;
  }
  // The end marker keeps the values apart: "ab" followed by "c" gives a different digest from "a"
  // followed by "bc".
  hash_ ^= 0xFF;  // the end of a value
  hash_ *= 1099511628211ULL;
}

void ValueDigest::addNull() { add("\x01", 1); }

void ValueDigest::addInteger(std::int64_t value) {
  char buffer[24];
  add(buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

void ValueDigest::addReal(double value) {
  char buffer[32];
  // Reals use their shortest text, so 2.0 digests as "2", the same as the integer 2. An engine
  // integer and a SQLite real of the same whole number therefore agree.
  add(buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

void ValueDigest::addText(const char* text, std::size_t size) { add(text, size); }

FloorResult runFloor(const std::string& db, const std::vector<BoundStatement>& statements) {
  Connection connection(db);
  FloorResult result;
  ValueDigest digest;
  // The statements share one connection, so the stock lookup, the date cache and the buffers carry
  // over from statement to statement.
  for (const BoundStatement& statement : statements) connection.run(statement, result, digest);
  result.digest = digest.value();
  return result;
}

}  // namespace bench
