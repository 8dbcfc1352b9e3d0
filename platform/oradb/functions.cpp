// Oracle's functions and operators as SQLite application-defined functions.
// They follow Oracle's rules where SQLite's differ: the empty text is null,
// numbers become text in Oracle's default form with the session's decimal
// character, text counts characters (UTF-8), upper and lower convert every
// letter, arithmetic is kept to 15 significant digits.
#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <deque>
#include <limits>
#include <locale.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/oradb/core.h"
#include "platform/oradb/dates.h"
#include "platform/oradb/errors.h"
#include "platform/oradb/nls.h"
#include "platform/oradb/number_format.h"
#include "platform/oradb/numbers.h"
#include "platform/oradb/regexp.h"
#include "platform/oradb/routines.h"
#include "platform/oradb/subquery_cache.h"
#include "platform/oradb/text.h"
#include "platform/rtl/numtext.h"
#include "platform/rtl/utf8.h"

namespace oradb {
namespace {

using detail::fail;

Core& coreOf(sqlite3_context* ctx) { return *static_cast<Core*>(sqlite3_user_data(ctx)); }

// Runs a function body, turning exceptions into the statement's error.
template <typename Body>
void guarded(sqlite3_context* ctx, Body&& body) {
  try {
    body();
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    const std::string message = std::strncmp(e.what(), "ORA-", 4) == 0 ? e.what() : std::string("ORA-20000: ") + e.what();
    sqlite3_result_error(ctx, message.c_str(), -1);
  }
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
[[gnu::always_inline]] inline bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (isNull(argv[i])) return true;
  }
  return false;
}
bool isNumeric(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

std::string textOf(Core& core, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numbers::defaultText(sqlite3_value_double(v), core.nls.decimalCharacter);
    case SQLITE_NULL: return {};
    default: {
      const unsigned char* t = sqlite3_value_text(v);
      return t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t),
                                                        static_cast<std::size_t>(sqlite3_value_bytes(v)));
    }
  }
}

// The text of a value without a copy when it is text already (valid until
// the value changes); other values are written into `scratch`.
[[gnu::always_inline]] inline std::string_view textView(Core& core, sqlite3_value* v, std::string& scratch) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT: {
      const unsigned char* t = sqlite3_value_text(v);
      return {reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v))};
    }
    case SQLITE_INTEGER: {
      scratch.clear();
      rtl::numtext::appendInteger(scratch, sqlite3_value_int64(v));
      return scratch;
    }
    default: scratch = textOf(core, v); return scratch;
  }
}

[[gnu::always_inline]] inline double numberOf(Core& core, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: {
      double out = 0.0;
      if (!numbers::parse(textOf(core, v), core.nls.decimalCharacter, out)) fail(1722, "invalid number");
      return out;
    }
  }
}

// The integer part of an argument, held within +-2^53 so that positions,
// lengths and month counts computed from it cannot overflow: no text or
// date range comes near that bound.
long long integerOf(Core& core, sqlite3_value* v) {
  constexpr double kBound = 9007199254740992.0;
  const double n = sqlite3_value_type(v) == SQLITE_INTEGER ? static_cast<double>(sqlite3_value_int64(v))
                                                            : std::trunc(numberOf(core, v));
  return static_cast<long long>(std::clamp(n, -kBound, kBound));
}

// The most characters a text value holds, Oracle's VARCHAR2 maximum in SQL.
constexpr std::size_t kMaxText = 4000;


[[gnu::always_inline]] inline void resultText(sqlite3_context* ctx, std::string_view text) {
  if (text.empty()) {
    sqlite3_result_null(ctx);
  } else {
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

// A number result already kept to 15 significant digits: an integer when
// it is one.
void resultKeptNumber(sqlite3_context* ctx, double value) {
  std::int64_t integer = 0;
  if (numbers::asInteger(value, integer)) {
    sqlite3_result_int64(ctx, integer);
  } else {
    sqlite3_result_double(ctx, value);
  }
}

// A number result: kept to 15 significant digits first, so that a value
// the binary noise of a double kept off an integer is delivered as one.
void resultNumber(sqlite3_context* ctx, double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e126) fail(1426, "numeric overflow");
  const double kept = std::fabs(value) < 1e-130 ? 0.0 : numbers::snap(value);
  // Keeping 15 digits may round away fraction digits, never integer ones.
  if (std::fabs(value) >= 1e15 && kept != value) detail::unsupported("numbers of more than 15 significant digits");
  resultKeptNumber(ctx, kept);
}

// A date result: whole seconds, inside Oracle's range of dates. Not through
// resultNumber: 15 significant digits of a Julian day resolve less than a
// millisecond, and the second it falls in must not change.
void resultDate(sqlite3_context* ctx, double julianDay) {
  sqlite3_result_double(ctx, dates::wholeSeconds(dates::checked(julianDay)));
}

// --- UTF-8 -------------------------------------------------------------------

std::u32string decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    bool valid = i + extra < s.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(s[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (!valid) {  // a byte that starts no valid sequence stands for itself
      extra = 0;
      cp = c;
    }
    out += cp;
    i += extra + 1;
  }
  return out;
}

std::string encode(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) {
    rtl::appendUtf8(out, cp);
  }
  return out;
}

locale_t unicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

std::u32string convertCase(std::u32string s, bool toUpper) {
  const locale_t locale = unicodeLocale();
  for (char32_t& c : s) {
    const wint_t w = static_cast<wint_t>(c);
    c = static_cast<char32_t>(toUpper ? towupper_l(w, locale) : towlower_l(w, locale));
  }
  return s;
}

// --- text functions ----------------------------------------------------------

// ORA-01489 once a built text passes the largest text: checked while it
// grows (a UTF-8 character takes at most 4 bytes) and when it is done;
// only a text of more than kMaxText bytes needs its characters counted.
inline void checkBuiltText(const std::string& text, bool done) {
  if (text.size() <= kMaxText) return;
  const std::size_t characters = done ? detail::characterCount(text) : text.size();
  if (characters > (done ? kMaxText : 4 * kMaxText)) fail(1489, "result of string concatenation is too long");
}

void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    // One buffer per thread, reused from call to call: no allocation once
    // it has grown to the longest text built.
    thread_local std::string out;
    out.clear();
    std::string scratch;
    Core& core = coreOf(ctx);
    for (int i = 0; i < argc; ++i) {
      out += textView(core, argv[i], scratch);
      checkBuiltText(out, false);
    }
    checkBuiltText(out, true);
    resultText(ctx, out);
  });
}

// The offset of the first byte from `from` on that is not ASCII (the size
// when there is none), looking at eight bytes at a time.
std::size_t asciiBytes(std::string_view s, std::size_t from) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (std::uint64_t word; from + sizeof word <= s.size(); from += sizeof word) {
    std::memcpy(&word, s.data() + from, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (from < s.size() && static_cast<unsigned char>(s[from]) < 0x80) ++from;
  return from;
}

// True when every byte is ASCII: a character is then one byte, and the
// text functions work on the bytes as they are.
bool isAscii(std::string_view s) { return asciiBytes(s, 0) == s.size(); }

// The byte length of the character that starts at s[i] when it is written
// as UTF-8 writes it (no overlong or cut-short sequence); 0 otherwise, for
// the bytes that decode() reads one by one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF7 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  const unsigned char next = static_cast<unsigned char>(s[i + 1]);
  if ((c == 0xE0 && next < 0xA0) || (c == 0xF0 && next < 0x90)) return 0;  // overlong
  return n;
}

// The number of characters of a text written as UTF-8 writes it, or -1
// when some byte is not, and decode() must read it.
long long utf8Characters(std::string_view s) {
  long long characters = 0;
  for (std::size_t i = 0; i < s.size(); ++characters) {
    // ASCII, most of every text: a byte is a character.
    const std::size_t ascii = asciiBytes(s, i);
    characters += static_cast<long long>(ascii - i);
    i = ascii;
    if (i == s.size()) break;
    const std::size_t n = utf8Length(s, i);
    if (n == 0) return -1;
    i += n;
  }
  return characters;
}

// The byte offset `characters` characters after byte offset `from`, in a
// text that utf8Characters() counted.
std::size_t utf8Offset(std::string_view s, std::size_t from, long long characters) {
  for (; characters > 0; --characters) from += static_cast<unsigned char>(s[from]) < 0x80 ? 1 : utf8Length(s, from);
  return from;
}

// The characters SUBSTR(s, start[, count]) takes of a text of `length`
// characters, from `first` (0-based); false when it takes none.
bool substrRange(Core& core, int argc, sqlite3_value** argv, long long length, long long& first, long long& count) {
  long long start = integerOf(core, argv[1]);
  if (start == 0) start = 1;
  if (start < 0) start = length + start + 1;
  if (start < 1 || start > length) return false;
  count = length - start + 1;
  if (argc > 2) {
    const double n = numberOf(core, argv[2]);
    if (n < 1) return false;
    if (n < static_cast<double>(count)) count = static_cast<long long>(n);  // never casts a huge count
  }
  first = start - 1;
  return true;
}

void substrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    std::string scratch;
    const std::string_view text = textView(core, argv[0], scratch);
    long long first = 0;
    long long count = 0;
    if (const long long length = utf8Characters(text); length >= 0) {
      if (!substrRange(core, argc, argv, length, first, count)) return sqlite3_result_null(ctx);
      if (length == static_cast<long long>(text.size())) {  // ASCII: a character is a byte
        return resultText(ctx, text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
      }
      const std::size_t begin = utf8Offset(text, 0, first);
      return resultText(ctx, text.substr(begin, utf8Offset(text, begin, count) - begin));
    }
    const std::u32string s = decode(std::string(text));
    if (!substrRange(core, argc, argv, static_cast<long long>(s.size()), first, count)) return sqlite3_result_null(ctx);
    resultText(ctx, encode(s.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count))));
  });
}

// INSTR's position of the occurrence-th `sub` in `s`, searched from
// `position` (backwards when negative), over bytes (ASCII text) or
// characters; 0 when there is none.
template <class Text>
long long instrIn(const Text& s, const Text& sub, long long position, long long occurrence) {
  long long seen = 0;
  const long long n = static_cast<long long>(s.size());
  const long long m = static_cast<long long>(sub.size());
  auto at = [&](long long i) {
    return s.compare(static_cast<std::size_t>(i), static_cast<std::size_t>(m), sub) == 0 && ++seen == occurrence;
  };
  if (position > 0) {
    for (long long i = position - 1; i + m <= n; ++i) {
      if (at(i)) return i + 1;
    }
  } else {
    for (long long i = std::min(n + position, n - m); i >= 0; --i) {
      if (at(i)) return i + 1;
    }
  }
  return 0;
}

void instrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    std::string textScratch, subScratch;
    const std::string_view text = textView(core, argv[0], textScratch);
    const std::string_view sub = textView(core, argv[1], subScratch);
    const long long position = argc > 2 ? integerOf(core, argv[2]) : 1;
    const long long occurrence = argc > 3 ? integerOf(core, argv[3]) : 1;
    if (occurrence < 1) fail(1428, "argument '" + textOf(core, argv[3]) + "' is out of range");
    if (position == 0 || sub.empty()) return sqlite3_result_int64(ctx, 0);
    if (isAscii(text) && isAscii(sub)) return sqlite3_result_int64(ctx, instrIn(text, sub, position, occurrence));
    sqlite3_result_int64(ctx, instrIn(decode(std::string(text)), decode(std::string(sub)), position, occurrence));
  });
}

void lengthFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const std::string text = textOf(coreOf(ctx), argv[0]);
    const long long length = utf8Characters(text);
    sqlite3_result_int64(ctx, length >= 0 ? length : static_cast<long long>(decode(text).size()));
  });
}

void replaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    std::string s = textOf(core, argv[0]);
    const std::string from = textOf(core, argv[1]);
    const std::string to = argc > 2 ? textOf(core, argv[2]) : std::string();
    if (from.empty()) return resultText(ctx, s);
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = s.find(from, at)) != std::string::npos; at = hit + from.size()) {
      out.append(s, at, hit - at);
      out += to;
      checkBuiltText(out, false);
    }
    out.append(s, at, std::string::npos);
    checkBuiltText(out, true);
    resultText(ctx, out);
  });
}

// `s` without the characters of `set` at its start and/or end: on bytes
// (std::string_view of ASCII text) or on characters (std::u32string).
template <class Text>
Text trimmed(const Text& s, const Text& set, bool leading, bool trailing) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  if (leading) {
    while (begin < end && set.find(s[begin]) != Text::npos) ++begin;
  }
  if (trailing) {
    while (end > begin && set.find(s[end - 1]) != Text::npos) --end;
  }
  return s.substr(begin, end - begin);
}

// ora_trim(s, mode, [set]): mode B, L or T.
void trimFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const std::string mode = textOf(core, argv[1]);
    std::u32string set = U" ";
    if (argc > 2) {
      set = decode(textOf(core, argv[2]));
      if (set.size() != 1) fail(30001, "trim set should have only one character");
    }
    std::string scratch;
    const std::string_view text = textView(core, argv[0], scratch);
    if (isAscii(text) && set[0] < 0x80) {
      const char byte = static_cast<char>(set[0]);
      return resultText(ctx, trimmed(text, std::string_view(&byte, 1), mode != "T", mode != "L"));
    }
    resultText(ctx, encode(trimmed<std::u32string>(decode(std::string(text)), set, mode != "T", mode != "L")));
  });
}

template <bool Leading>
void sideTrimFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    std::string textScratch, setScratch;
    const std::string_view text = textView(core, argv[0], textScratch);
    const std::string_view setText = argc > 1 ? textView(core, argv[1], setScratch) : std::string_view(" ");
    if (isAscii(text) && isAscii(setText)) return resultText(ctx, trimmed(text, setText, Leading, !Leading));
    const std::u32string set = decode(std::string(setText));
    resultText(ctx, encode(trimmed<std::u32string>(decode(std::string(text)), set, Leading, !Leading)));
  });
}

template <bool Left>
void padFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double width = numberOf(core, argv[1]);
    if (!(width >= 1)) return sqlite3_result_null(ctx);
    // Oracle cuts a result wider than its largest text.
    const std::size_t n = static_cast<std::size_t>(std::min(width, static_cast<double>(kMaxText)));
    std::string textScratch, padScratch;
    const std::string_view text = textView(core, argv[0], textScratch);
    const std::string_view padText = argc > 2 ? textView(core, argv[2], padScratch) : std::string_view(" ");
    if (isAscii(text) && isAscii(padText)) {
      if (text.size() >= n) return resultText(ctx, text.substr(0, n));
      std::string out;
      out.reserve(n);
      if (!Left) out += text;
      for (std::size_t missing = n - text.size(); missing > 0;) {
        const std::size_t take = std::min(missing, padText.size());
        out += padText.substr(0, take);
        missing -= take;
      }
      if (Left) out += text;
      return resultText(ctx, out);
    }
    const std::u32string s = decode(std::string(text));
    if (s.size() >= n) return resultText(ctx, encode(s.substr(0, n)));
    const std::u32string pad = decode(std::string(padText));
    std::u32string fill;
    while (fill.size() < n - s.size()) fill += pad;
    fill.resize(n - s.size());
    resultText(ctx, encode(Left ? fill + s : s + fill));
  });
}

template <bool Upper>
void caseFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    std::string scratch;
    const std::string_view text = textView(coreOf(ctx), argv[0], scratch);
    if (isAscii(text)) {
      std::string out(text);
      for (char& c : out) c = Upper ? detail::upperAsciiChar(c) : detail::lowerAsciiChar(c);
      return resultText(ctx, out);
    }
    resultText(ctx, encode(convertCase(decode(std::string(text)), Upper)));
  });
}

void initcapFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string s = decode(textOf(coreOf(ctx), argv[0]));
    bool wordStart = true;
    const locale_t locale = unicodeLocale();
    for (char32_t& c : s) {
      const wint_t w = static_cast<wint_t>(c);
      c = static_cast<char32_t>(wordStart ? towupper_l(w, locale) : towlower_l(w, locale));
      wordStart = iswalnum_l(w, locale) == 0;
    }
    resultText(ctx, encode(s));
  });
}

// CHR(n): the character whose code in the database character set (UTF-8)
// is n: CHR(10) is a line feed, CHR(50089) is the two bytes of "é".
void chrFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    long long n = integerOf(coreOf(ctx), argv[0]);
    if (n < 0) fail(1722, "invalid number");
    std::string bytes;
    do {
      bytes.insert(bytes.begin(), static_cast<char>(n & 0xFF));
      n >>= 8;
    } while (n > 0);
    if (bytes == std::string(1, '\0')) return sqlite3_result_text(ctx, "\0", 1, SQLITE_STATIC);
    resultText(ctx, bytes);
  });
}

// --- conversions -------------------------------------------------------------

// The session's date language, looked up again only after the session's
// state has changed.
const dates::Language& sessionLanguage(Core& core) {
  if (core.dateLanguage == nullptr || core.dateLanguageAt != core.stateChanges) {
    core.dateLanguage = &nls::dateLanguage(core.nls);
    core.dateLanguageAt = core.stateChanges;
  }
  return *core.dateLanguage;
}

// The date language of a call: the session's, or the one its NLS parameter
// argument `index` names when it has one.
const dates::Language& languageOf(Core& core, int argc, sqlite3_value** argv, int index) {
  if (argc <= index) return sessionLanguage(core);
  return nls::dateLanguage(nls::withParameters(core.nls, textOf(core, argv[index]), nls::For::Dates));
}

// The decimal and group characters of a call: the session's, or those its
// NLS parameter argument `index` gives.
std::pair<char, char> numericCharactersOf(Core& core, int argc, sqlite3_value** argv, int index) {
  if (argc <= index) return {core.nls.decimalCharacter, core.nls.groupCharacter};
  const NlsSettings settings = nls::withParameters(core.nls, textOf(core, argv[index]), nls::For::Numbers);
  return {settings.decimalCharacter, settings.groupCharacter};
}

// A date formatted with the mask argument, compiled once and kept with the
// statement while the argument stays the same (a literal mask is compiled
// once per statement).
// The text is written into a buffer the thread reuses: valid until the
// next call.
std::string_view formattedDate(sqlite3_context* ctx, Core& core, double day, int argc, sqlite3_value** argv) {
  constexpr int kMaskArgument = 1;
  thread_local std::string text;
  text.clear();
  // The language of the names the mask writes: a mask of digits alone needs
  // none (an NLS parameter given is still read, and checked).
  auto language = [&](const dates::DateMask& mask) -> const dates::Language& {
    return mask.writesDigitsOnly() && argc <= 2 ? dates::american() : languageOf(core, argc, argv, 2);
  };
  if (auto* kept = static_cast<const dates::DateMask*>(sqlite3_get_auxdata(ctx, kMaskArgument))) {
    kept->formatTo(text, day, language(*kept));
    return text;
  }
  dates::checked(day);  // a date out of range is that error, whatever the mask
  auto compiled = std::make_unique<dates::DateMask>(textOf(core, argv[kMaskArgument]));
  compiled->formatTo(text, day, language(*compiled));
  sqlite3_set_auxdata(ctx, kMaskArgument, compiled.release(), [](void* p) { delete static_cast<dates::DateMask*>(p); });
  return text;
}

// TO_CHAR(date [, mask [, nls parameters]])
void toCharDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double day = numberOf(core, argv[0]);
    if (argc == 1) return resultText(ctx, dates::format(day, core.nls.dateFormat, sessionLanguage(core)));
    resultText(ctx, formattedDate(ctx, core, day, argc, argv));
  });
}

// TO_CHAR(number [, mask [, nls parameters]])
void toCharNumberFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    if (argc == 1) {
      if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return resultText(ctx, std::to_string(sqlite3_value_int64(argv[0])));
      return resultText(ctx, numbers::defaultText(numberOf(core, argv[0]), core.nls.decimalCharacter));
    }
    const auto [decimal, group] = numericCharactersOf(core, argc, argv, 2);
    resultText(ctx, numbers::formatWithMask(numberOf(core, argv[0]), textOf(core, argv[1]), decimal, group));
  });
}

// TO_CHAR of a value whose type was unknown when the statement was
// translated (a bind variable): a date mask formats a date, no mask gives a
// number's default text or the text itself.
void toCharFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    if (argc > 1 && dates::isDateMask(textOf(core, argv[1]))) return toCharDateFn(ctx, argc, argv);
    if (isNumeric(argv[0])) return toCharNumberFn(ctx, argc, argv);
    if (argc > 1) fail(1722, "invalid number");
    resultText(ctx, textOf(core, argv[0]));
  });
}

// TO_DATE(text [, mask [, nls parameters]])
void toDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    if (isNumeric(argv[0])) return sqlite3_result_value(ctx, argv[0]);  // already a date
    const std::string mask = argc > 1 ? textOf(core, argv[1]) : core.nls.dateFormat;
    resultDate(ctx, dates::parse(textOf(core, argv[0]), mask, languageOf(core, argc, argv, 2)));
  });
}

// TO_NUMBER(text [, mask [, nls parameters]])
void toNumberFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    if (isNumeric(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    const std::string text = textOf(core, argv[0]);
    if (argc > 1) {
      const auto [decimal, group] = numericCharactersOf(core, argc, argv, 2);
      return resultNumber(ctx, numbers::parseWithMask(text, textOf(core, argv[1]), decimal, group));
    }
    double out = 0.0;
    if (!numbers::parse(text, core.nls.decimalCharacter, out)) fail(1722, "invalid number");
    resultNumber(ctx, out);
  });
}

// --- numbers -----------------------------------------------------------------

template <bool Round>
void truncRoundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    // Beyond 400 places either way every finite value is kept whole or gone.
    const long long places = argc > 1 ? std::clamp(integerOf(core, argv[1]), -400LL, 400LL) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0) return sqlite3_result_value(ctx, argv[0]);
    const double v = numberOf(core, argv[0]);
    if (double r = 0.0; numbers::shortened(v, places, Round, r)) return resultKeptNumber(ctx, r);
    resultNumber(ctx, Round ? numbers::round(v, places) : numbers::truncate(v, places));
  });
}

// The first day of the ISO year holding `day` (its week with 4 January,
// weeks starting on Monday).
double isoYearStart(double day) {
  const int year = dates::toCivil(day).year;
  for (int y : {year + 1, year, year - 1}) {
    const double jan4 = dates::fromCivil({y, 1, 4, 0, 0, 0});
    const double monday = jan4 - static_cast<double>(static_cast<long long>(jan4) % 7);
    if (monday <= day) return monday;
  }
  return day;
}

// The start of the period of a TRUNC/ROUND date format holding `v`, and the
// start of the next one (for ROUND). D, DY and DAY weeks start on Sunday,
// the first day of the week in the AMERICA territory.
struct Period {
  double start;
  double next;
  double middle;  // ROUND goes up from here
};

Period datePeriod(double v, std::string unit, bool round) {
  for (char& ch : unit) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const double day = std::floor(v);
  if (unit == "DD" || unit == "DDD" || unit == "J") return {day, day + 1, day + 0.5};
  const dates::Civil c = dates::toCivil(v);
  auto civil = [](int y, int m, int d) { return dates::fromCivil({y, m, d, 0, 0, 0}); };
  auto weeks = [&](double first) {  // weeks that start on the weekday of `first`
    const double start = day - static_cast<double>(((static_cast<long long>(day - first) % 7) + 7) % 7);
    return Period{start, start + 7, start + 3.5};
  };
  if (unit == "CC" || unit == "SCC") {
    const int first = (c.year - 1 >= 0 ? (c.year - 1) / 100 : (c.year - 100) / 100) * 100 + 1;
    return {civil(first, 1, 1), civil(first + 100, 1, 1), civil(first + 50, 1, 1)};
  }
  if (unit == "SYYYY" || unit == "YYYY" || unit == "YEAR" || unit == "SYEAR" || unit == "YYY" || unit == "YY" ||
      unit == "Y") {
    return {civil(c.year, 1, 1), civil(c.year + 1, 1, 1), civil(c.year, 7, 1)};
  }
  if (unit == "IYYY" || unit == "IYY" || unit == "IY" || unit == "I") {
    if (round) detail::unsupported("ROUND of a date to the ISO year");
    const double start = isoYearStart(day);
    return {start, isoYearStart(start + 371), start};
  }
  if (unit == "Q") {
    const int first = (c.month - 1) / 3 * 3 + 1;
    const int nextYear = first == 10 ? c.year + 1 : c.year;
    return {civil(c.year, first, 1), civil(nextYear, first == 10 ? 1 : first + 3, 1), civil(c.year, first + 1, 16)};
  }
  if (unit == "MONTH" || unit == "MON" || unit == "MM" || unit == "RM") {
    const double next = c.month == 12 ? civil(c.year + 1, 1, 1) : civil(c.year, c.month + 1, 1);
    return {civil(c.year, c.month, 1), next, civil(c.year, c.month, 16)};
  }
  if (unit == "WW") return weeks(civil(c.year, 1, 1));
  if (unit == "IW") return weeks(isoYearStart(day));
  if (unit == "W") return weeks(civil(c.year, c.month, 1));
  if (unit == "DAY" || unit == "DY" || unit == "D") return weeks(civil(2024, 3, 3));  // a Sunday
  if (unit == "HH" || unit == "HH12" || unit == "HH24") {
    const double start = day + c.hour / 24.0;
    return {start, start + 1 / 24.0, start + 1 / 48.0};
  }
  if (unit == "MI") {
    const double start = day + (c.hour * 60 + c.minute) / 1440.0;
    return {start, start + 1 / 1440.0, start + 1 / 2880.0};
  }
  fail(1899, "bad precision specifier");
}

// TRUNC(date, format) and ROUND(date, format); the format defaults to DD.
template <bool Round>
void truncRoundDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double v = dates::wholeSeconds(numberOf(core, argv[0]));
    const Period p = datePeriod(v, argc > 1 ? textOf(core, argv[1]) : "DD", Round);
    // Whole seconds of the day keep the comparison with the middle exact.
    const bool up = Round && std::llround((v - p.middle) * 86400.0) >= 0;
    resultDate(ctx, up ? p.next : p.start);
  });
}

template <typename Op>
void numericFn(sqlite3_context* ctx, int argc, sqlite3_value** argv, Op op) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double a = numberOf(core, argv[0]);
    const double b = argc > 1 ? numberOf(core, argv[1]) : 0.0;
    resultNumber(ctx, op(a, b));
  });
}

void absFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
    return numericFn(ctx, argc, argv, [](double a, double) { return std::fabs(a); });
  }
  guarded(ctx, [&] {
    const long long v = sqlite3_value_int64(argv[0]);
    if (v == std::numeric_limits<long long>::min()) return resultNumber(ctx, numbers::wideIntegers(0, v, '-'));
    sqlite3_result_int64(ctx, v < 0 ? -v : v);
  });
}
void signFn(sqlite3_context* c, int n, sqlite3_value** v) {
  numericFn(c, n, v, [](double a, double) { return a > 0 ? 1.0 : a < 0 ? -1.0 : 0.0; });
}
void ceilFn(sqlite3_context* c, int n, sqlite3_value** v) { numericFn(c, n, v, [](double a, double) { return std::ceil(a); }); }
void floorFn(sqlite3_context* c, int n, sqlite3_value** v) { numericFn(c, n, v, [](double a, double) { return std::floor(a); }); }
void powerFn(sqlite3_context* c, int n, sqlite3_value** v) { numericFn(c, n, v, [](double a, double b) { return std::pow(a, b); }); }
// ora_row_offset(n): LAG's and LEAD's offset in whole rows; ORA-01428 below
// zero.
void rowOffsetFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double n = std::trunc(numberOf(core, argv[0]));
    if (n < 0) fail(1428, "argument '" + textOf(core, argv[0]) + "' is out of range");
    sqlite3_result_int64(ctx, n < 1e15 ? static_cast<long long>(n) : 1000000000000000LL);
  });
}

// ORA-01428 for the square root of a negative number.
void sqrtFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double v = numberOf(core, argv[0]);
    if (v < 0) fail(1428, "argument '" + textOf(core, argv[0]) + "' is out of range");
    resultNumber(ctx, std::sqrt(v));
  });
}
void modFn(sqlite3_context* c, int n, sqlite3_value** v) {
  // Oracle: MOD(m, 0) is m.
  numericFn(c, n, v, [](double a, double b) { return b == 0 ? a : numbers::mod(a, b); });
}
void remainderFn(sqlite3_context* c, int n, sqlite3_value** v) {
  numericFn(c, n, v, [](double a, double b) {
    if (b == 0) fail(1476, "divisor is equal to zero");
    return numbers::remainder(a, b);
  });
}

// ora_add/sub/mul/div: integers stay exact, sums, differences and products
// are exact on the decimal digits, quotients keep 15 digits.
template <char Op>
void arithmeticFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    if (Op != '/' && sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
      const long long a = sqlite3_value_int64(argv[0]);
      const long long b = sqlite3_value_int64(argv[1]);
      long long r = 0;
      const bool overflow = Op == '+' ? __builtin_add_overflow(a, b, &r)
                            : Op == '-' ? __builtin_sub_overflow(a, b, &r)
                                        : __builtin_mul_overflow(a, b, &r);
      if (!overflow) return sqlite3_result_int64(ctx, r);
      return resultNumber(ctx, numbers::wideIntegers(a, b, Op));
    }
    Core& core = coreOf(ctx);
    const double a = numberOf(core, argv[0]);
    const double b = numberOf(core, argv[1]);
    if (Op == '/' && b == 0.0) fail(1476, "divisor is equal to zero");
    double exact = 0.0;
    if ((Op == '*' && numbers::shortProduct(a, b, exact)) ||
        ((Op == '+' || Op == '-') && numbers::shortSum(a, Op == '-' ? -b : b, exact))) {
      return resultKeptNumber(ctx, exact);
    }
    // A date difference holds its seconds beyond 15 digits (see
    // ora_date_diff): computed on the doubles, hours, minutes and seconds
    // between dates multiply back whole.
    if (numbers::snap(a) != a || numbers::snap(b) != b) {
      return resultNumber(ctx, Op == '+' ? a + b : Op == '-' ? a - b : Op == '*' ? a * b : a / b);
    }
    resultNumber(ctx, Op == '+'   ? numbers::add(a, b)
                      : Op == '-' ? numbers::add(a, -b)
                      : Op == '*' ? numbers::multiply(a, b)
                                  : a / b);
  });
}

// ora_date_diff(date, date): the days between two dates, counted from their
// whole seconds and kept at a double's full precision, as Oracle keeps days
// and seconds: 8 hours are a third of a day that times 24 gives 8 again.
void dateDiffFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const long long seconds =
        std::llround(numberOf(core, argv[0]) * 86400.0) - std::llround(numberOf(core, argv[1]) * 86400.0);
    if (seconds % 86400 == 0) return sqlite3_result_int64(ctx, seconds / 86400);
    sqlite3_result_double(ctx, static_cast<double>(seconds) / 86400.0);
  });
}

// ora_date_add(date, days): the date moved by a number of days (a fraction
// is a time of day), inside the range of dates.
void dateAddFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double days = numberOf(core, argv[1]);
    if (!(std::fabs(days) < 1.0e7)) dates::outOfRange();  // wider than the whole range
    resultDate(ctx, numberOf(core, argv[0]) + days);
  });
}

// GREATEST and LEAST compare in the type of their first argument.
template <bool Greatest>
void extremeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    if (isNumeric(argv[0])) {
      double bestValue = numberOf(core, argv[0]);
      for (int i = 1; i < argc; ++i) {
        const double v = numberOf(core, argv[i]);
        if (Greatest ? v > bestValue : v < bestValue) bestValue = v;
      }
      return resultNumber(ctx, bestValue);
    }
    std::string bestText = textOf(core, argv[0]);
    for (int i = 1; i < argc; ++i) {
      const std::string v = textOf(core, argv[i]);
      if (Greatest ? v > bestText : v < bestText) bestText = v;
    }
    resultText(ctx, bestText);
  });
}

void addMonthsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double v = numberOf(core, argv[0]);
    const double fraction = v - std::floor(v);
    dates::Civil c = dates::toCivil(std::floor(v));
    const int lastDay = dates::toCivil(dates::fromCivil({c.month == 12 ? c.year + 1 : c.year, c.month % 12 + 1, 1, 0, 0, 0}) - 1).day;
    const long long months = c.year * 12LL + (c.month - 1) + integerOf(core, argv[1]);
    if (months < -4711LL * 12 || months >= 10000LL * 12) dates::outOfRange();
    const long long year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    dates::Civil r{static_cast<int>(year), static_cast<int>(months - year * 12) + 1, 1, 0, 0, 0};
    const int targetLast = dates::toCivil(dates::fromCivil({r.month == 12 ? r.year + 1 : r.year, r.month % 12 + 1, 1, 0, 0, 0}) - 1).day;
    r.day = c.day == lastDay || c.day > targetLast ? targetLast : c.day;
    resultDate(ctx, dates::fromCivil(r) + fraction);
  });
}

void lastDayFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const double v = numberOf(coreOf(ctx), argv[0]);
    const dates::Civil c = dates::toCivil(v);
    const double next = dates::fromCivil({c.month == 12 ? c.year + 1 : c.year, c.month % 12 + 1, 1, 0, 0, 0});
    resultDate(ctx, next - 1 + (v - std::floor(v)));
  });
}

void sysdateFn(sqlite3_context* ctx, int, sqlite3_value**) {
  guarded(ctx, [&] { resultDate(ctx, dates::now()); });
}

// ora_raise(code, text): fails the statement with ORA-code: text.
// --- timestamps and intervals ----------------------------------------------------

void resultTimestamp(sqlite3_context* ctx, const dates::Timestamp& t) { resultText(ctx, dates::encodeTimestamp(t)); }

// A TIMESTAMP argument: its stored form, a date (a Julian day number), or
// text in the session's NLS_TIMESTAMP_FORMAT.
dates::Timestamp timestampOf(Core& core, sqlite3_value* v) {
  if (isNumeric(v)) return dates::timestampOfDate(numberOf(core, v));
  const std::string text = textOf(core, v);
  dates::Timestamp t;
  if (dates::decodeTimestamp(text, t)) return t;
  return dates::parseTimestamp(text, core.nls.timestampFormat, sessionLanguage(core));
}

// An interval argument: nanoseconds or months as an integer.
long long intervalOf(Core& core, sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
  return static_cast<long long>(std::llround(numberOf(core, v)));
}

// ora_timestamp(value [, precision]): a date, a stored timestamp or text
// in NLS_TIMESTAMP_FORMAT as a TIMESTAMP, its fraction rounded to the
// precision.
void timestampFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const dates::Timestamp t = timestampOf(core, argv[0]);
    resultTimestamp(ctx, argc > 1 ? dates::rounded(t, sqlite3_value_int(argv[1])) : t);
  });
}

// ora_date_of(timestamp): the DATE of a timestamp, to the second.
void dateOfFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultDate(ctx, dates::dateOfTimestamp(timestampOf(coreOf(ctx), argv[0])));
  });
}

// TO_TIMESTAMP(text [, mask [, nls parameters]])
void toTimestampFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const std::string mask = argc > 1 ? textOf(core, argv[1]) : core.nls.timestampFormat;
    resultTimestamp(ctx, dates::parseTimestamp(textOf(core, argv[0]), mask, languageOf(core, argc, argv, 2)));
  });
}

// ora_to_char_timestamp(timestamp, precision [, mask [, nls parameters]]):
// the fraction printed by FF to the precision of the value's type.
void toCharTimestampFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const dates::Timestamp t = timestampOf(core, argv[0]);
    const dates::Fraction fraction{t.nanos % dates::kNanosPerSecond, sqlite3_value_int(argv[1])};
    const double day = static_cast<double>(t.day) + static_cast<double>(t.nanos / dates::kNanosPerSecond) / 86400.0;
    const std::string mask = argc > 2 ? textOf(core, argv[2]) : core.nls.timestampFormat;
    resultText(ctx, dates::DateMask(mask).format(day, languageOf(core, argc, argv, 3), &fraction));
  });
}

// ora_interval_text(interval, months?, leading precision, fraction precision)
void intervalTextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const long long v = intervalOf(core, argv[0]);
    const int leading = sqlite3_value_int(argv[2]);
    resultText(ctx, sqlite3_value_int(argv[1]) != 0 ? dates::formatYearMonth(v, leading)
                                                     : dates::formatDaySecond(v, leading, sqlite3_value_int(argv[3])));
  });
}

// ora_to_interval(text, leading field, trailing field, leading precision,
// fraction precision): text read as an interval of those fields.
void toIntervalFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const std::string leading = textOf(core, argv[1]);
    const std::string trailing = textOf(core, argv[2]);
    const std::string text = textOf(core, argv[0]);
    const int precision = sqlite3_value_int(argv[3]);
    if (leading == "YEAR" || leading == "MONTH") {
      return sqlite3_result_int64(ctx, dates::parseYearMonth(text, leading, trailing, precision));
    }
    sqlite3_result_int64(ctx, dates::parseDaySecond(text, leading, trailing, precision, sqlite3_value_int(argv[4])));
  });
}

// ora_fit_interval(interval, months?, leading precision, fraction
// precision): the value a column of that type keeps; ORA-01873 when its
// leading field is too wide.
void fitIntervalFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    long long v = intervalOf(core, argv[0]);
    const int leading = sqlite3_value_int(argv[2]);
    if (sqlite3_value_int(argv[1]) != 0) {
      dates::formatYearMonth(v, leading);  // ORA-01873 beyond the precision
    } else {
      long long unit = 1;
      for (int k = sqlite3_value_int(argv[3]); k < 9; ++k) unit *= 10;
      const long long rest = v % unit;
      v -= rest;
      if (rest * 2 >= unit) v += unit;
      if (rest * 2 <= -unit) v -= unit;
      dates::formatDaySecond(v, leading, 0);
    }
    sqlite3_result_int64(ctx, v);
  });
}

// ora_timestamp_diff(a, b): a - b as nanoseconds (INTERVAL DAY TO SECOND).
void timestampDiffFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const dates::Timestamp a = timestampOf(core, argv[0]);
    const dates::Timestamp b = timestampOf(core, argv[1]);
    const long long days = a.day - b.day;
    // 64 bits of nanoseconds hold about 106,751 days.
    if (days > 106750 || days < -106750) detail::unsupported("intervals of more than 106,750 days");
    sqlite3_result_int64(ctx, days * dates::kNanosPerDay + (a.nanos - b.nanos));
  });
}

// A date or timestamp moved by whole months, keeping the day of the month:
// ORA-01839 when the month has no such day.
dates::Timestamp addMonthsStrictly(const dates::Timestamp& t, long long months) {
  if (months > 12LL * 20000 || months < -12LL * 20000) dates::outOfRange();  // wider than the whole range
  const dates::Civil c = dates::toCivil(static_cast<double>(t.day));
  const long long total = c.year * 12LL + (c.month - 1) + months;
  if (total < -4711LL * 12 || total >= 10000LL * 12) dates::outOfRange();
  const long long year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const int month = static_cast<int>(total - year * 12) + 1;
  const double first = dates::fromCivil({static_cast<int>(year), month, 1, 0, 0, 0});
  const double next = dates::fromCivil({month == 12 ? static_cast<int>(year) + 1 : static_cast<int>(year), month % 12 + 1, 1, 0, 0, 0});
  if (c.day > static_cast<int>(next - first)) fail(1839, "date not valid for month specified");
  return {static_cast<long long>(first) + c.day - 1, t.nanos};
}

// ora_datetime_add(value, interval, months?, timestamp?): a DATE or
// TIMESTAMP plus an interval; a DATE stays a DATE.
void datetimeAddFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const dates::Timestamp t = timestampOf(core, argv[0]);
    const long long interval = intervalOf(core, argv[1]);
    const dates::Timestamp r =
        sqlite3_value_int(argv[2]) != 0 ? addMonthsStrictly(t, interval) : dates::moved(t, interval);
    if (sqlite3_value_int(argv[3]) != 0) return resultTimestamp(ctx, r);
    resultDate(ctx, dates::dateOfTimestamp({r.day, r.nanos - r.nanos % dates::kNanosPerSecond}));
  });
}

// ora_interval_scale(interval, factor, divide?): an interval times or
// divided by a number, to the nanosecond (or the month, cut toward zero).
void intervalScaleFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double factor = numberOf(core, argv[1]);
    const bool divide = sqlite3_value_int(argv[2]) != 0;
    if (divide && factor == 0) fail(1476, "divisor is equal to zero");
    const double v = static_cast<double>(intervalOf(core, argv[0]));
    const double r = divide ? v / factor : v * factor;
    if (!(std::fabs(r) < 9.2e18)) fail(1873, "the leading precision of the interval is too small");
    sqlite3_result_int64(ctx, sqlite3_value_int(argv[3]) != 0 ? static_cast<long long>(std::trunc(r))
                                                              : std::llround(r));
  });
}

// NUMTODSINTERVAL(n, 'DAY'|'HOUR'|'MINUTE'|'SECOND') and
// NUMTOYMINTERVAL(n, 'YEAR'|'MONTH'), the unit in any case and blanks.
template <bool Months>
void numToIntervalFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double n = numberOf(core, argv[0]);
    std::string unit = detail::upperAscii(textOf(core, argv[1]));
    unit.erase(0, unit.find_first_not_of(' '));
    unit.erase(unit.find_last_not_of(' ') + 1);
    static const std::pair<const char*, double> kDaySecond[] = {
        {"DAY", 86400e9}, {"HOUR", 3600e9}, {"MINUTE", 60e9}, {"SECOND", 1e9}};
    static const std::pair<const char*, double> kYearMonth[] = {{"YEAR", 12}, {"MONTH", 1}};
    double scale = 0;
    for (const auto& [name, size] : kDaySecond) {
      if (!Months && unit == name) scale = size;
    }
    for (const auto& [name, size] : kYearMonth) {
      if (Months && unit == name) scale = size;
    }
    if (scale == 0) fail(1760, "illegal argument for function");
    const double r = n * scale;
    if (!(std::fabs(r) < 9.2e18)) fail(1873, "the leading precision of the interval is too small");
    // Months are cut to whole months; seconds kept to the nanosecond.
    sqlite3_result_int64(ctx, Months ? static_cast<long long>(std::trunc(r)) : std::llround(r));
  });
}

// EXTRACT from a timestamp (YEAR .. SECOND, the second with its fraction),
// from an INTERVAL DAY TO SECOND (DAY .. SECOND) or an INTERVAL YEAR TO
// MONTH (YEAR, MONTH): ora_extract_datetime(value, field, kind) with kind
// 0 timestamp, 1 day to second, 2 year to month.
void extractDatetimeFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const std::string field = textOf(core, argv[1]);
    const int kind = sqlite3_value_int(argv[2]);
    if (kind == 2) {
      const long long months = intervalOf(core, argv[0]);
      return sqlite3_result_int64(ctx, field == "YEAR" ? months / 12 : months % 12);
    }
    long long day = 0;
    long long nanos = 0;
    if (kind == 1) {
      const long long v = intervalOf(core, argv[0]);
      day = v / dates::kNanosPerDay;
      nanos = v % dates::kNanosPerDay;  // the sign of the interval on every field
    } else {
      const dates::Timestamp t = timestampOf(core, argv[0]);
      const dates::Civil c = dates::toCivil(static_cast<double>(t.day));
      if (field == "YEAR") return sqlite3_result_int(ctx, c.year);
      if (field == "MONTH") return sqlite3_result_int(ctx, c.month);
      day = c.day;
      nanos = t.nanos;
    }
    if (field == "DAY") return sqlite3_result_int64(ctx, day);
    if (field == "HOUR") return sqlite3_result_int64(ctx, nanos / (3600 * dates::kNanosPerSecond));
    if (field == "MINUTE") return sqlite3_result_int64(ctx, nanos / (60 * dates::kNanosPerSecond) % 60);
    const long long second = nanos % (60 * dates::kNanosPerSecond);
    if (second % dates::kNanosPerSecond == 0) return sqlite3_result_int64(ctx, second / dates::kNanosPerSecond);
    sqlite3_result_double(ctx, static_cast<double>(second) / 1e9);
  });
}

void systimestampFn(sqlite3_context* ctx, int, sqlite3_value**) {
  guarded(ctx, [&] { resultTimestamp(ctx, dates::nowPrecise()); });
}

void raiseFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] { fail(sqlite3_value_int(argv[0]), textOf(coreOf(ctx), argv[1])); });
}

// --- sequences -----------------------------------------------------------------

void nextvalFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] { sqlite3_result_int64(ctx, coreOf(ctx).nextValue(textOf(coreOf(ctx), argv[0]))); });
}

void currvalFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    Core& core = coreOf(ctx);
    const std::string name = textOf(core, argv[0]);
    auto it = core.currentValues.find(name);
    if (it == core.currentValues.end()) {
      fail(8002, "sequence " + name.substr(name.find('.') + 1) + ".CURRVAL is not yet defined in this session");
    }
    sqlite3_result_int64(ctx, it->second);
  });
}

// --- values written into columns ---------------------------------------------

// ora_fit_number(v, precision, scale, column): scale 1000 keeps the value as
// given (FLOAT), precision -1 is NUMBER without precision. A negative scale
// rounds to tens, hundreds...: NUMBER(5,-2) keeps 123.456 as 100.
void fitNumberFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double v = numberOf(core, argv[0]);
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    if (scale == numbers::kScaleKeptAsGiven) return sqlite3_result_double(ctx, v);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && scale >= 0) {
      // Integers are checked digit by digit, beyond what a double holds.
      const long long n = sqlite3_value_int64(argv[0]);
      const std::string digits = std::to_string(n < 0 ? -(n + 1) + 1ULL : static_cast<unsigned long long>(n));
      if (precision >= 0 && n != 0 && static_cast<int>(digits.size()) > precision - scale) {
        fail(1438, "value larger than specified precision allowed for this column");
      }
      return sqlite3_result_int64(ctx, n);
    }
    if (precision < 0) {
      if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
      return resultNumber(ctx, v);
    }
    const double rounded = numbers::round(v, scale);
    if (std::fabs(rounded) >= std::pow(10.0, precision - scale)) {
      fail(1438, "value larger than specified precision allowed for this column");
    }
    resultNumber(ctx, rounded);
  });
}

// ora_fit_text(v, length, padded, column): length 0 is unlimited.
void fitTextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const std::string text = textOf(core, argv[0]);
    const long long maximum = sqlite3_value_int64(argv[1]);
    const long long actual = static_cast<long long>(decode(text).size());
    if (maximum > 0 && actual > maximum) {
      fail(12899, "value too large for column " + textOf(core, argv[3]) + " (actual: " + std::to_string(actual) +
                      ", maximum: " + std::to_string(maximum) + ")");
    }
    if (sqlite3_value_int(argv[2]) != 0 && actual < maximum && !text.empty()) {
      return resultText(ctx, text + std::string(static_cast<std::size_t>(maximum - actual), ' '));
    }
    resultText(ctx, text);
  });
}

void fitDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    resultDate(ctx, isNumeric(argv[0]) ? numberOf(core, argv[0])
                                       : dates::parse(textOf(core, argv[0]), core.nls.dateFormat,
                                                      sessionLanguage(core)));
  });
}

// --- aggregates ----------------------------------------------------------------

// SUM as Oracle's decimal sum comes out: integers added exactly while they
// fit 64 bits, other values exactly on their decimal digits. SQLite hands
// the state over zero-filled and runs no constructor, so zero bytes are the
// empty sum.
struct Sum {
  bool any;
  bool decimal;  // past the integer path
  long long integer;
  double value;  // the decimal sum
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return;
    auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
    if (sum == nullptr) return sqlite3_result_error_nomem(ctx);
    sum->any = true;
    long long next = 0;
    if (!sum->decimal && sqlite3_value_type(argv[0]) == SQLITE_INTEGER &&
        !__builtin_add_overflow(sum->integer, sqlite3_value_int64(argv[0]), &next)) {
      sum->integer = next;
      return;
    }
    if (!sum->decimal) {
      sum->decimal = true;
      sum->value = static_cast<double>(sum->integer);
    }
    sum->value = numbers::add(sum->value, numberOf(coreOf(ctx), argv[0]));
  });
}

void sumFinal(sqlite3_context* ctx) {
  guarded(ctx, [&] {
    auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0));
    if (sum == nullptr || !sum->any) return sqlite3_result_null(ctx);
    if (!sum->decimal) return sqlite3_result_int64(ctx, sum->integer);
    resultNumber(ctx, sum->value);
  });
}

// SUM and AVG as analytic functions (ora_window_sum, ora_window_avg):
// the window's total is kept exact, so that a row leaving a moving window
// is taken off without the rounding of the rows before it. The count of
// values tells when the window holds none.
struct WindowTotal {
  numbers::ExactTotal total;
  long long values;
};

template <bool TakeOff>
void windowTotalStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return;
    auto* state = static_cast<WindowTotal*>(sqlite3_aggregate_context(ctx, sizeof(WindowTotal)));
    if (state == nullptr) return sqlite3_result_error_nomem(ctx);
    state->values += TakeOff ? -1 : 1;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
      numbers::addIntegerTerm(state->total, sqlite3_value_int64(argv[0]), TakeOff);
    } else {
      numbers::addTerm(state->total, numberOf(coreOf(ctx), argv[0]), TakeOff);
    }
  });
}

void windowSumValue(sqlite3_context* ctx) {
  guarded(ctx, [&] {
    auto* state = static_cast<WindowTotal*>(sqlite3_aggregate_context(ctx, 0));
    if (state == nullptr || state->values == 0) return sqlite3_result_null(ctx);
    long long integer = 0;
    if (numbers::totalInteger(state->total, integer)) return sqlite3_result_int64(ctx, integer);
    resultNumber(ctx, numbers::totalValue(state->total));
  });
}

void windowAvgValue(sqlite3_context* ctx) {
  guarded(ctx, [&] {
    auto* state = static_cast<WindowTotal*>(sqlite3_aggregate_context(ctx, 0));
    if (state == nullptr || state->values == 0) return sqlite3_result_null(ctx);
    resultNumber(ctx, numbers::totalValue(state->total) / static_cast<double>(state->values));
  });
}

// LISTAGG(value, delimiter, key1, flags1, ...): the values in the order of
// the keys (flags: 1 descending, 2 nulls first), nulls left out, joined by
// the delimiter; ORA-01489 as soon as the rows come to more than 4000
// characters. LISTAGG(DISTINCT ...) (ora_listagg_distinct) keeps each value
// once, where it first comes in that order, and measures the text at the end. SQLite hands the state over zero-filled, so it holds a
// pointer to the rows, freed by the final call.
struct ListaggRow {
  std::string value;
  std::vector<sqlite3_value*> keys;
};
struct Listagg {
  std::vector<ListaggRow> rows;
  std::string delimiter;
  std::vector<int> flags;
  std::size_t characters = 0;  // of the text the rows make so far
};

template <bool Distinct>
void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    auto** state = static_cast<Listagg**>(sqlite3_aggregate_context(ctx, sizeof(Listagg*)));
    if (state == nullptr) return sqlite3_result_error_nomem(ctx);
    if (*state == nullptr) {
      *state = new Listagg;
      (*state)->delimiter = textOf(coreOf(ctx), argv[1]);
      for (int i = 3; i < argc; i += 2) (*state)->flags.push_back(sqlite3_value_int(argv[i]));
    }
    if (isNull(argv[0])) return;
    Listagg& listagg = **state;
    ListaggRow row{textOf(coreOf(ctx), argv[0]), {}};
    listagg.characters += detail::characterCount(row.value) +
                          (listagg.rows.empty() ? 0 : detail::characterCount(listagg.delimiter));
    if (!Distinct && listagg.characters > kMaxText) fail(1489, "result of string concatenation is too long");
    for (int i = 2; i < argc; i += 2) row.keys.push_back(sqlite3_value_dup(argv[i]));
    listagg.rows.push_back(std::move(row));
  });
}

// Oracle's order of two sort keys: numbers by value, text by its bytes.
int compareKeys(sqlite3_value* a, sqlite3_value* b, int flags) {
  const bool aNull = isNull(a);
  const bool bNull = isNull(b);
  if (aNull || bNull) {
    if (aNull && bNull) return 0;
    return (aNull == ((flags & 2) != 0)) ? -1 : 1;
  }
  int order = 0;
  if (isNumeric(a) && isNumeric(b)) {
    const double x = sqlite3_value_double(a);
    const double y = sqlite3_value_double(b);
    order = x < y ? -1 : x > y ? 1 : 0;
  } else {
    const std::string x(reinterpret_cast<const char*>(sqlite3_value_text(a)), static_cast<std::size_t>(sqlite3_value_bytes(a)));
    const std::string y(reinterpret_cast<const char*>(sqlite3_value_text(b)), static_cast<std::size_t>(sqlite3_value_bytes(b)));
    order = x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
  }
  return (flags & 1) != 0 ? -order : order;
}

template <bool Distinct>
void listaggFinal(sqlite3_context* ctx) {
  auto** state = static_cast<Listagg**>(sqlite3_aggregate_context(ctx, 0));
  std::unique_ptr<Listagg> owned(state == nullptr ? nullptr : *state);
  guarded(ctx, [&] {
    if (!owned) return sqlite3_result_null(ctx);
    std::stable_sort(owned->rows.begin(), owned->rows.end(), [&](const ListaggRow& a, const ListaggRow& b) {
      for (std::size_t k = 0; k < a.keys.size(); ++k) {
        const int order = compareKeys(a.keys[k], b.keys[k], owned->flags[k]);
        if (order != 0) return order < 0;
      }
      return false;
    });
    std::string out;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < owned->rows.size(); ++i) {
      if (Distinct && !taken.insert(owned->rows[i].value).second) continue;
      if (i > 0) out += owned->delimiter;
      out += owned->rows[i].value;
      checkBuiltText(out, false);
    }
    checkBuiltText(out, true);
    resultText(ctx, out);
  });
  if (owned) {
    for (ListaggRow& row : owned->rows) {
      for (sqlite3_value* key : row.keys) sqlite3_value_free(key);
    }
  }
}

// --- analytic functions of our own --------------------------------------------

// A value kept beyond the call that handed it over.
struct ValueFree {
  void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using KeptValue = std::unique_ptr<sqlite3_value, ValueFree>;

KeptValue kept(sqlite3_value* v) {
  KeptValue k(sqlite3_value_dup(v));
  if (!k) throw std::bad_alloc();
  return k;
}

// The state of an aggregate or window function that needs more than zero
// bytes: SQLite hands over zero-filled memory holding a pointer to it,
// which the final call frees.
template <typename State>
State* stateOf(sqlite3_context* ctx) {
  auto** slot = static_cast<State**>(sqlite3_aggregate_context(ctx, sizeof(State*)));
  if (slot == nullptr) throw std::bad_alloc();
  if (*slot == nullptr) *slot = new State;
  return *slot;
}

template <typename State>
std::unique_ptr<State> finalState(sqlite3_context* ctx) {
  auto** slot = static_cast<State**>(sqlite3_aggregate_context(ctx, 0));
  if (slot == nullptr) return nullptr;
  std::unique_ptr<State> owned(*slot);
  *slot = nullptr;
  return owned;
}

// A window function's value at each row, and once more at the end of the
// partition, when its state goes.
template <typename State, void (*Result)(sqlite3_context*, State&)>
void windowValue(sqlite3_context* ctx) {
  guarded(ctx, [&] {
    auto** slot = static_cast<State**>(sqlite3_aggregate_context(ctx, 0));
    if (slot == nullptr || *slot == nullptr) return sqlite3_result_null(ctx);
    Result(ctx, **slot);
  });
}

template <typename State, void (*Result)(sqlite3_context*, State&)>
void windowFinal(sqlite3_context* ctx) {
  std::unique_ptr<State> owned = finalState<State>(ctx);
  guarded(ctx, [&] {
    if (!owned) return sqlite3_result_null(ctx);
    Result(ctx, *owned);
  });
}

// NTH_VALUE(x, n) [FROM LAST] [IGNORE NULLS], FIRST_VALUE and LAST_VALUE:
// ora_nth_value(x, n, from last, ignore nulls) keeps the window's values in
// order (without nulls when they are ignored); rows leave a moving window
// at its front.
struct NthValue {
  std::deque<KeptValue> values;
  long long n = 0;
  bool fromLast = false;
  bool ignoreNulls = false;
};

template <bool TakeOff>
void nthValueStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    NthValue& state = *stateOf<NthValue>(ctx);
    Core& core = coreOf(ctx);
    const double n = isNull(argv[1]) ? 0 : std::trunc(numberOf(core, argv[1]));
    if (!(n >= 1)) fail(1428, "argument '" + textOf(core, argv[1]) + "' is out of range");
    state.n = n < 1e15 ? static_cast<long long>(n) : 1000000000000000LL;
    state.fromLast = sqlite3_value_int(argv[2]) != 0;
    state.ignoreNulls = sqlite3_value_int(argv[3]) != 0;
    if (state.ignoreNulls && isNull(argv[0])) return;
    if (!TakeOff) return state.values.push_back(kept(argv[0]));
    if (!state.values.empty()) state.values.pop_front();
  });
}

void nthValueResult(sqlite3_context* ctx, NthValue& state) {
  const auto size = static_cast<long long>(state.values.size());
  if (state.n < 1 || state.n > size) return sqlite3_result_null(ctx);  // n < 1: failed already
  const long long at = state.fromLast ? size - state.n : state.n - 1;
  sqlite3_result_value(ctx, state.values[static_cast<std::size_t>(at)].get());
}

// A number kept as the key of a distinct value: integers exactly, other
// numbers as doubles, an integral double as the integer it equals.
using DistinctKey = std::variant<long long, double, std::string>;

DistinctKey distinctKey(Core& core, sqlite3_value* v, bool numeric) {
  if (!numeric && !isNumeric(v)) return textOf(core, v);
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return static_cast<long long>(sqlite3_value_int64(v));
  const double d = numberOf(core, v);
  std::int64_t integer = 0;
  if (numbers::asInteger(d, integer)) return static_cast<long long>(integer);
  return d;
}

// COUNT, SUM and AVG (DISTINCT x) over a partition: each distinct value
// with the number of the window's rows that hold it. The total is kept
// until the window changes: a partition's rows all share one window.
enum class DistinctAggregate { Count, Sum, Avg };
struct Distinct {
  std::map<DistinctKey, long long> values;
  bool summed = false;
  numbers::ExactTotal total{};
};

template <DistinctAggregate Kind, bool TakeOff>
void distinctStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    Distinct& state = *stateOf<Distinct>(ctx);
    if (isNull(argv[0])) return;
    const DistinctKey key = distinctKey(coreOf(ctx), argv[0], Kind != DistinctAggregate::Count);
    state.summed = false;
    if (!TakeOff) {
      ++state.values[key];
    } else if (auto it = state.values.find(key); it != state.values.end() && --it->second == 0) {
      state.values.erase(it);
    }
  });
}

template <DistinctAggregate Kind>
void distinctResult(sqlite3_context* ctx, Distinct& state) {
  if (Kind == DistinctAggregate::Count) return sqlite3_result_int64(ctx, static_cast<long long>(state.values.size()));
  if (state.values.empty()) return sqlite3_result_null(ctx);
  if (!state.summed) {
    state.total = {};
    for (const auto& [key, rows] : state.values) {
      if (const auto* integer = std::get_if<long long>(&key)) {
        numbers::addIntegerTerm(state.total, *integer, false);
      } else {
        numbers::addTerm(state.total, std::get<double>(key), false);
      }
    }
    state.summed = true;
  }
  long long integer = 0;
  if (Kind == DistinctAggregate::Sum && numbers::totalInteger(state.total, integer)) {
    return sqlite3_result_int64(ctx, integer);
  }
  const double sum = numbers::totalValue(state.total);
  resultNumber(ctx, Kind == DistinctAggregate::Sum ? sum : sum / static_cast<double>(state.values.size()));
}

// MIN, MAX, SUM, AVG and COUNT KEEP (DENSE_RANK FIRST|LAST ORDER BY keys),
// as an aggregate and over a partition: ora_keep(function, last, value,
// key1, flags1, ...) applies the function to the values of the rows that
// rank first (or last) by the keys (flags as LISTAGG's). What the kept
// rows make is worked out again only after the window changes.
enum class KeepFunction { Min, Max, Sum, Avg, Count };
struct KeepRow {
  KeptValue value;
  std::vector<KeptValue> keys;
};
struct Keep {
  KeepFunction function = KeepFunction::Min;
  bool last = false;
  std::vector<int> flags;
  std::deque<KeepRow> rows;
  bool reckoned = false;
  sqlite3_value* extreme = nullptr;  // of MIN and MAX, among the rows
  numbers::ExactTotal total{};       // of SUM and AVG
  long long values = 0;              // not null among the kept rows
};

template <bool TakeOff>
void keepStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    Keep& state = *stateOf<Keep>(ctx);
    state.reckoned = false;
    if (TakeOff) {
      if (!state.rows.empty()) state.rows.pop_front();
      return;
    }
    if (state.flags.empty()) {
      state.function = static_cast<KeepFunction>(sqlite3_value_int(argv[0]));
      state.last = sqlite3_value_int(argv[1]) != 0;
      for (int i = 4; i < argc; i += 2) state.flags.push_back(sqlite3_value_int(argv[i]));
    }
    KeepRow row{kept(argv[2]), {}};
    for (int i = 3; i < argc; i += 2) row.keys.push_back(kept(argv[i]));
    state.rows.push_back(std::move(row));
  });
}

int compareRanks(const Keep& state, const KeepRow& a, const KeepRow& b) {
  for (std::size_t k = 0; k < state.flags.size(); ++k) {
    const int order = compareKeys(a.keys[k].get(), b.keys[k].get(), state.flags[k]);
    if (order != 0) return order;
  }
  return 0;
}

void reckonKeep(sqlite3_context* ctx, Keep& state) {
  const KeepRow* best = nullptr;
  for (const KeepRow& row : state.rows) {
    const int order = best == nullptr ? 0 : compareRanks(state, row, *best);
    if (best == nullptr || (state.last ? order > 0 : order < 0)) best = &row;
  }
  sqlite3_value*& extreme = state.extreme;
  numbers::ExactTotal& total = state.total;
  long long& values = state.values;
  extreme = nullptr;
  total = {};
  values = 0;
  for (const KeepRow& row : state.rows) {
    sqlite3_value* v = row.value.get();
    if (isNull(v) || compareRanks(state, row, *best) != 0) continue;
    ++values;
    if (state.function == KeepFunction::Min || state.function == KeepFunction::Max) {
      const int order = extreme == nullptr ? 0 : compareKeys(v, extreme, 0);
      if (extreme == nullptr || (state.function == KeepFunction::Min ? order < 0 : order > 0)) extreme = v;
    } else if (state.function != KeepFunction::Count) {
      if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        numbers::addIntegerTerm(total, sqlite3_value_int64(v), false);
      } else {
        numbers::addTerm(total, numberOf(coreOf(ctx), v), false);
      }
    }
  }
  state.reckoned = true;
}

void keepResult(sqlite3_context* ctx, Keep& state) {
  if (!state.reckoned) reckonKeep(ctx, state);
  const long long values = state.values;
  const numbers::ExactTotal& total = state.total;
  sqlite3_value* const extreme = state.extreme;
  switch (state.function) {
    case KeepFunction::Count: return sqlite3_result_int64(ctx, values);
    case KeepFunction::Min:
    case KeepFunction::Max:
      if (extreme == nullptr) return sqlite3_result_null(ctx);
      return sqlite3_result_value(ctx, extreme);
    case KeepFunction::Sum:
    case KeepFunction::Avg: {
      if (values == 0) return sqlite3_result_null(ctx);
      long long integer = 0;
      if (state.function == KeepFunction::Sum && numbers::totalInteger(total, integer)) {
        return sqlite3_result_int64(ctx, integer);
      }
      const double sum = numbers::totalValue(total);
      return resultNumber(ctx, state.function == KeepFunction::Sum ? sum : sum / static_cast<double>(values));
    }
  }
}

// NTILE's number of buckets: the integer part, at least 1 (ORA-01428).
void bucketsFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    Core& core = coreOf(ctx);
    const double n = isNull(argv[0]) ? 0 : std::trunc(numberOf(core, argv[0]));
    if (!(n >= 1)) fail(1428, "argument '" + textOf(core, argv[0]) + "' is out of range");
    sqlite3_result_int64(ctx, n < 1e15 ? static_cast<long long>(n) : 1000000000000000LL);
  });
}

void registerAnalyticFunctions(Core& core, sqlite3* connection) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_window_function(connection, "ora_nth_value", 4, kFlags, &core, nthValueStep<false>,
                                 windowFinal<NthValue, nthValueResult>, windowValue<NthValue, nthValueResult>,
                                 nthValueStep<true>, nullptr);
  using Kind = DistinctAggregate;
  sqlite3_create_window_function(connection, "ora_window_count_distinct", 1, kFlags, &core,
                                 distinctStep<Kind::Count, false>, windowFinal<Distinct, distinctResult<Kind::Count>>,
                                 windowValue<Distinct, distinctResult<Kind::Count>>, distinctStep<Kind::Count, true>,
                                 nullptr);
  sqlite3_create_window_function(connection, "ora_window_sum_distinct", 1, kFlags, &core,
                                 distinctStep<Kind::Sum, false>, windowFinal<Distinct, distinctResult<Kind::Sum>>,
                                 windowValue<Distinct, distinctResult<Kind::Sum>>, distinctStep<Kind::Sum, true>,
                                 nullptr);
  sqlite3_create_window_function(connection, "ora_window_avg_distinct", 1, kFlags, &core,
                                 distinctStep<Kind::Avg, false>, windowFinal<Distinct, distinctResult<Kind::Avg>>,
                                 windowValue<Distinct, distinctResult<Kind::Avg>>, distinctStep<Kind::Avg, true>,
                                 nullptr);
  sqlite3_create_window_function(connection, "ora_keep", -1, kFlags, &core, keepStep<false>,
                                 windowFinal<Keep, keepResult>, windowValue<Keep, keepResult>, keepStep<true>, nullptr);
  sqlite3_create_function_v2(connection, "ora_buckets", 1, kFlags, &core, bucketsFn, nullptr, nullptr, nullptr);
}

// --- functions of report and lookup SQL --------------------------------------

// TRANSLATE(s, from, to): each character of `from` becomes the character at
// its place in `to`, or goes when `to` is shorter.
// TRANSLATE over bytes (ASCII text) or characters: each character of
// `from` becomes the one at its place in `to`, or goes when `to` is shorter.
template <class Char>
std::basic_string<Char> translated(std::basic_string_view<Char> s, std::basic_string_view<Char> from,
                                   std::basic_string_view<Char> to) {
  std::basic_string<Char> out;
  for (Char c : s) {
    const std::size_t at = from.find(c);
    if (at == std::basic_string_view<Char>::npos) {
      out += c;
    } else if (at < to.size()) {
      out += to[at];
    }
  }
  return out;
}

void translateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    std::string textScratch, fromScratch, toScratch;
    const std::string_view text = textView(core, argv[0], textScratch);
    const std::string_view from = textView(core, argv[1], fromScratch);
    const std::string_view to = textView(core, argv[2], toScratch);
    if (isAscii(text) && isAscii(from) && isAscii(to)) return resultText(ctx, translated(text, from, to));
    const std::u32string wide = translated<char32_t>(decode(std::string(text)), decode(std::string(from)),
                                                     decode(std::string(to)));
    resultText(ctx, encode(wide));
  });
}

// CAST to VARCHAR2(n) or CHAR(n): a text is cut to n characters, the text
// of a number or date longer than n fails with ORA-25137; CHAR pads.
void castTextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    std::u32string text = decode(textOf(coreOf(ctx), argv[0]));
    const std::size_t length = static_cast<std::size_t>(sqlite3_value_int64(argv[1]));
    if (text.size() > length) {
      if (sqlite3_value_int(argv[3]) == 0) fail(25137, "Data value out of range");
      text.resize(length);
    }
    if (sqlite3_value_int(argv[2]) != 0) text.resize(length, U' ');
    resultText(ctx, encode(text));
  });
}

// The value written by an UPDATE into a NOT NULL column.
void notNullFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) fail(1407, "cannot update (" + textOf(coreOf(ctx), argv[1]) + ") to NULL");
    sqlite3_result_value(ctx, argv[0]);
  });
}

// EXTRACT(YEAR|MONTH|DAY FROM date).
void extractFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const dates::Civil c = dates::toCivil(numberOf(core, argv[0]));
    const std::string field = textOf(core, argv[1]);
    sqlite3_result_int(ctx, field == "YEAR" ? c.year : field == "MONTH" ? c.month : c.day);
  });
}

int lastDayOfMonth(int year, int month) {
  const double next = dates::fromCivil({month == 12 ? year + 1 : year, month % 12 + 1, 1, 0, 0, 0});
  return dates::toCivil(next - 1).day;
}

// MONTHS_BETWEEN(d1, d2): whole months when both days are the same day of
// the month or both the last; otherwise the difference of the days and
// times counted in months of 31 days.
void monthsBetweenFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double a = numberOf(core, argv[0]);
    const double b = numberOf(core, argv[1]);
    const dates::Civil x = dates::toCivil(a);
    const dates::Civil y = dates::toCivil(b);
    const double months = (x.year - y.year) * 12.0 + (x.month - y.month);
    const bool bothLast = x.day == lastDayOfMonth(x.year, x.month) && y.day == lastDayOfMonth(y.year, y.month);
    if (x.day == y.day || bothLast) return resultNumber(ctx, months);
    const double days = (x.day + (a - std::floor(a))) - (y.day + (b - std::floor(b)));
    resultNumber(ctx, months + days / 31.0);
  });
}

// NEXT_DAY(date, day name): the first later date on that day of the week,
// at the same time. The name is in the session's date language and may be
// cut to its abbreviation; what follows the abbreviation is not read.
void nextDayFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const double day = numberOf(core, argv[0]);
    const int named = dates::weekdayNamed(textOf(core, argv[1]), sessionLanguage(core));  // 0: Sunday
    if (named < 0) fail(1846, "not a valid day of the week");
    const int wanted = (named + 6) % 7;
    const int today = static_cast<int>(static_cast<long long>(std::floor(day)) % 7);  // 0: Monday
    const int ahead = (wanted - today + 6) % 7 + 1;
    resultDate(ctx, day + ahead);
  });
}

// --- regular expressions -----------------------------------------------------

// Byte offset of the character at 1-based `position`, the text's size when
// it is beyond the end.
std::size_t byteOfCharacter(const std::string& s, long long position) {
  std::size_t i = 0;
  for (long long n = 1; n < position && i < s.size(); ++n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

long long characterOfByte(const std::string& s, std::size_t offset) {
  long long n = 1;
  for (std::size_t i = 0; i < offset && i < s.size(); ++i) n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::size_t nextCharacter(const std::string& s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// ORA-01428 for a position, occurrence or sub-expression out of range.
long long argumentAtLeast(Core& core, sqlite3_value* v, long long minimum) {
  const long long n = integerOf(core, v);
  if (n < minimum) fail(1428, "argument '" + textOf(core, v) + "' is out of range");
  return n;
}

// Calls `each` for the successive matches from character `position` on,
// while it returns true; each search starts where the last match ended.
// An empty match is passed over by one character before the next search.
template <typename Each>
void eachMatch(const regexp::Pattern& pattern, const std::string& s, long long position,
               std::vector<std::size_t>& groups, Each each) {
  std::size_t from = byteOfCharacter(s, position);
  if (position > 1 && from >= s.size()) return;
  while (from <= s.size() && pattern.find(s, from, groups) && each()) {
    from = groups[1] > groups[0] ? groups[1] : nextCharacter(s, groups[1]);
  }
}

// The `occurrence`th match at or after character `position`; false when there is none.
bool nthMatch(const regexp::Pattern& pattern, const std::string& s, long long position, long long occurrence,
              std::vector<std::size_t>& groups) {
  long long n = 0;
  eachMatch(pattern, s, position, groups, [&] { return ++n < occurrence; });
  return n == occurrence;
}

std::string matchParameter(Core& core, int argc, sqlite3_value** argv, int index) {
  return index < argc && !isNull(argv[index]) ? textOf(core, argv[index]) : std::string();
}

void regexpLikeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const auto pattern = regexp::compile(textOf(core, argv[1]), matchParameter(core, argc, argv, 2));
    std::vector<std::size_t> groups;
    sqlite3_result_int(ctx, pattern->find(textOf(core, argv[0]), 0, groups) ? 1 : 0);
  });
}

// The match REGEXP_SUBSTR and REGEXP_INSTR look for: the occurrence-th
// match (argument 3) at or after character `position` (argument 2) of the
// pattern with its match parameter (argument `matchIndex`), and the byte
// range of the sub-expression asked for (argument `groupIndex`, 0 for the
// whole match); REGEXP_INSTR's return option is argument `returnIndex`
// (-1 for none). Arguments are checked in their order. `found` is false
// when there is no such match.
struct RegexpMatch {
  std::string text;
  std::vector<std::size_t> groups;
  long long group = 0;
  long long returnOption = 0;
  bool found = false;
};

RegexpMatch nthRegexpMatch(Core& core, int argc, sqlite3_value** argv, int returnIndex, int matchIndex,
                           int groupIndex) {
  RegexpMatch m;
  const long long position = argc > 2 ? argumentAtLeast(core, argv[2], 1) : 1;
  const long long occurrence = argc > 3 ? argumentAtLeast(core, argv[3], 1) : 1;
  if (returnIndex >= 0 && argc > returnIndex) m.returnOption = argumentAtLeast(core, argv[returnIndex], 0);
  m.group = argc > groupIndex ? argumentAtLeast(core, argv[groupIndex], 0) : 0;
  if (m.group > 9) fail(1428, "argument '" + textOf(core, argv[groupIndex]) + "' is out of range");
  const auto pattern = regexp::compile(textOf(core, argv[1]), matchParameter(core, argc, argv, matchIndex));
  m.text = textOf(core, argv[0]);
  m.found = m.group <= pattern->subexpressions() && nthMatch(*pattern, m.text, position, occurrence, m.groups) &&
            m.groups[2 * m.group] != std::string::npos;
  return m;
}

// REGEXP_SUBSTR(s, pattern [, position [, occurrence [, match [, subexpression]]]])
void regexpSubstrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(std::min(argc, 4), argv) || (argc > 5 && isNull(argv[5]))) return sqlite3_result_null(ctx);
    const RegexpMatch m = nthRegexpMatch(coreOf(ctx), argc, argv, -1, 4, 5);
    if (!m.found) return sqlite3_result_null(ctx);
    const std::size_t begin = m.groups[2 * m.group];
    resultText(ctx, std::string_view(m.text).substr(begin, m.groups[2 * m.group + 1] - begin));
  });
}

// REGEXP_INSTR(s, pattern [, position [, occurrence [, return option [, match [, subexpression]]]]])
void regexpInstrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(std::min(argc, 5), argv) || (argc > 6 && isNull(argv[6]))) return sqlite3_result_null(ctx);
    const RegexpMatch m = nthRegexpMatch(coreOf(ctx), argc, argv, 4, 5, 6);
    if (!m.found) return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, characterOfByte(m.text, m.groups[2 * m.group + (m.returnOption > 0 ? 1 : 0)]));
  });
}

// The replacement text with \1 ... \9 standing for sub-expressions.
std::string replacement(const std::string& text, const std::string& s, const std::vector<std::size_t>& groups) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const std::size_t g = static_cast<std::size_t>(text[++i] - '0');
      if (2 * g + 1 < groups.size() && groups[2 * g] != std::string::npos) {
        out += s.substr(groups[2 * g], groups[2 * g + 1] - groups[2 * g]);
      }
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += text[++i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// REGEXP_REPLACE(s, pattern [, replacement [, position [, occurrence [, match]]]]):
// occurrence 0 replaces every match. A null pattern leaves the text as it is.
void regexpReplaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (isNull(argv[0]) || (argc > 3 && isNull(argv[3])) || (argc > 4 && isNull(argv[4]))) {
      return sqlite3_result_null(ctx);
    }
    Core& core = coreOf(ctx);
    const std::string s = textOf(core, argv[0]);
    if (isNull(argv[1])) return resultText(ctx, s);
    const std::string with = argc > 2 ? textOf(core, argv[2]) : std::string();
    const long long position = argc > 3 ? argumentAtLeast(core, argv[3], 1) : 1;
    const long long occurrence = argc > 4 ? argumentAtLeast(core, argv[4], 0) : 0;
    const auto pattern = regexp::compile(textOf(core, argv[1]), matchParameter(core, argc, argv, 5));
    std::size_t from = byteOfCharacter(s, position);
    std::string out = s.substr(0, from);
    std::vector<std::size_t> groups;
    for (long long n = 1; from <= s.size() && pattern->find(s, from, groups); ++n) {
      out += s.substr(from, groups[0] - from);
      const bool replace = occurrence == 0 || n == occurrence;
      out += replace ? replacement(with, s, groups) : s.substr(groups[0], groups[1] - groups[0]);
      checkBuiltText(out, false);
      from = groups[1];
      if (groups[1] == groups[0]) {  // an empty match: the character after it stays
        const std::size_t next = nextCharacter(s, from);
        out += s.substr(from, next - from);
        from = next;
      }
      if (n == occurrence) break;
    }
    if (from < s.size()) out += s.substr(from);
    checkBuiltText(out, true);
    resultText(ctx, out);
  });
}

// REGEXP_COUNT(s, pattern [, position [, match]])
void regexpCountFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  guarded(ctx, [&] {
    if (anyNull(std::min(argc, 3), argv)) return sqlite3_result_null(ctx);
    Core& core = coreOf(ctx);
    const long long position = argc > 2 ? argumentAtLeast(core, argv[2], 1) : 1;
    const auto pattern = regexp::compile(textOf(core, argv[1]), matchParameter(core, argc, argv, 3));
    const std::string s = textOf(core, argv[0]);
    std::vector<std::size_t> groups;
    long long count = 0;
    eachMatch(*pattern, s, position, groups, [&] { return ++count > 0; });
    sqlite3_result_int64(ctx, count);
  });
}

// --- registered routines -----------------------------------------------------

// A routine made callable on one connection, with the argument list its
// calls fill in place: the values' text buffers are reused from call to
// call instead of being allocated for every row. A deterministic routine
// also keeps the results of its latest distinct arguments, given again
// while the session's state stays the same: the company's and the
// supplier's registry numbers on every row of an export are worked out
// once, however the calls for them interleave with others.
struct RoutineBinding {
  struct Remembered {
    std::vector<Value> arguments;
    Value result;
    std::uint64_t usedAt = 0;  // 0: empty
  };
  static constexpr std::size_t kRemembered = 4;

  Core* core;
  const Routine* routine;
  std::vector<Value> arguments;
  bool calling = false;  // a call of the same routine inside its body gets a list of its own
  std::array<Remembered, kRemembered> remembered{};
  std::uint64_t uses = 0;
  std::uint64_t rememberedAt = 0;  // the core's stateChanges the results hold for
};

void setArgument(Value& out, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out.kind = Value::Kind::Integer; out.integer = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: out.kind = Value::Kind::Real; out.real = sqlite3_value_double(v); break;
    case SQLITE_NULL: out.kind = Value::Kind::Null; break;
    default: {
      const unsigned char* t = sqlite3_value_text(v);
      out.kind = Value::Kind::Text;
      out.text.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)));
      return;
    }
  }
  out.text.clear();
}

// True when `v` is the value setArgument made `held` from.
[[gnu::always_inline]] inline bool sameArgument(const Value& held, sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return held.kind == Value::Kind::Integer && held.integer == sqlite3_value_int64(v);
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      return held.kind == Value::Kind::Real && std::memcmp(&held.real, &d, sizeof d) == 0;
    }
    case SQLITE_NULL: return held.kind == Value::Kind::Null;
    default: {
      const unsigned char* t = sqlite3_value_text(v);
      const auto size = static_cast<std::size_t>(sqlite3_value_bytes(v));
      return held.kind == Value::Kind::Text && held.text.size() == size &&
             std::memcmp(held.text.data(), t, size) == 0;
    }
  }
}

void fillArguments(std::vector<Value>& args, int argc, sqlite3_value** argv) {
  args.resize(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) setArgument(args[static_cast<std::size_t>(i)], argv[i]);
}

[[gnu::always_inline]] inline bool sameArguments(const std::vector<Value>& held, int argc, sqlite3_value** argv) {
  if (held.size() != static_cast<std::size_t>(argc)) return false;
  for (int i = 0; i < argc; ++i) {
    if (!sameArgument(held[static_cast<std::size_t>(i)], argv[i])) return false;
  }
  return true;
}

// The routine's body run on these arguments, in a call of its own.
Value runBody(RoutineBinding& binding, const std::vector<Value>& args) {
  RoutineCall call(*binding.core);
  return binding.routine->function(call, args);
}

// A deterministic routine's call: a remembered result for the same
// arguments, or the body's, remembered in place of the least recently used.
const Value& callRemembering(RoutineBinding& binding, int argc, sqlite3_value** argv) {
  if (binding.rememberedAt != binding.core->stateChanges) {
    for (RoutineBinding::Remembered& r : binding.remembered) r.usedAt = 0;
    binding.rememberedAt = binding.core->stateChanges;
  }
  RoutineBinding::Remembered* oldest = &binding.remembered[0];
  for (RoutineBinding::Remembered& r : binding.remembered) {
    if (r.usedAt != 0 && sameArguments(r.arguments, argc, argv)) {
      r.usedAt = ++binding.uses;
      return r.result;
    }
    if (r.usedAt < oldest->usedAt) oldest = &r;
  }
  oldest->usedAt = 0;  // until the body has answered
  fillArguments(oldest->arguments, argc, argv);
  oldest->result = runBody(binding, oldest->arguments);
  oldest->usedAt = ++binding.uses;
  return oldest->result;
}

// The routine's result for these arguments: a remembered one, or the
// body's, held in `scratch`.
const Value& callRoutine(RoutineBinding& binding, int argc, sqlite3_value** argv, Value& scratch) {
  if (binding.calling) {
    std::vector<Value> args;
    fillArguments(args, argc, argv);
    scratch = runBody(binding, args);
    return scratch;
  }
  binding.calling = true;
  try {
    const Value* r = &scratch;
    if (binding.routine->deterministic) {
      r = &callRemembering(binding, argc, argv);
    } else {
      fillArguments(binding.arguments, argc, argv);
      scratch = runBody(binding, binding.arguments);
    }
    binding.calling = false;
    return *r;
  } catch (...) {
    binding.calling = false;
    throw;
  }
}

void routineFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* binding = static_cast<RoutineBinding*>(sqlite3_user_data(ctx));
  guarded(ctx, [&] {
    Value scratch;
    const Value& r = callRoutine(*binding, argc, argv, scratch);
    switch (r.kind) {
      case Value::Kind::Null: sqlite3_result_null(ctx); break;
      case Value::Kind::Integer: sqlite3_result_int64(ctx, r.integer); break;
      case Value::Kind::Real:
      case Value::Kind::Date: sqlite3_result_double(ctx, r.real); break;
      case Value::Kind::Timestamp:
        resultTimestamp(ctx, dates::moved(dates::timestampOfDate(r.real), r.integer % dates::kNanosPerSecond));
        break;
      case Value::Kind::Text: resultText(ctx, r.text); break;
    }
  });
}

struct Registrar {
  Core& core;
  sqlite3* connection;
  void operator()(const char* name, int argc, void (*fn)(sqlite3_context*, int, sqlite3_value**),
                  bool deterministic = true) const {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(connection, name, argc, flags, &core, fn, nullptr, nullptr, nullptr);
  }
};

}  // namespace

void registerBuiltinFunctions(Core& core, sqlite3* connection) {
  registerSubqueryCache(connection);
  const Registrar add{core, connection};
  add("ora_concat", -1, concatFn);
  add("ora_substr", 2, substrFn);
  add("ora_substr", 3, substrFn);
  add("ora_instr", -1, instrFn);
  add("ora_length", 1, lengthFn);
  add("ora_replace", 2, replaceFn);
  add("ora_replace", 3, replaceFn);
  add("ora_trim", -1, trimFn);
  add("ora_ltrim", -1, sideTrimFn<true>);
  add("ora_rtrim", -1, sideTrimFn<false>);
  add("ora_lpad", -1, padFn<true>);
  add("ora_rpad", -1, padFn<false>);
  add("ora_upper", 1, caseFn<true>);
  add("ora_lower", 1, caseFn<false>);
  add("ora_initcap", 1, initcapFn);
  add("ora_chr", 1, chrFn);
  add("ora_to_char", -1, toCharFn);
  add("ora_to_char_date", -1, toCharDateFn);
  add("ora_to_char_number", -1, toCharNumberFn);
  add("ora_to_date", -1, toDateFn);
  add("ora_to_number", -1, toNumberFn);
  add("ora_trunc", -1, truncRoundFn<false>);
  add("ora_round", -1, truncRoundFn<true>);
  add("ora_trunc_date", -1, truncRoundDateFn<false>);
  add("ora_round_date", -1, truncRoundDateFn<true>);
  add("ora_abs", 1, absFn);
  add("ora_sign", 1, signFn);
  add("ora_sqrt", 1, sqrtFn);
  add("ora_row_offset", 1, rowOffsetFn);
  add("ora_ceil", 1, ceilFn);
  add("ora_floor", 1, floorFn);
  add("ora_power", 2, powerFn);
  add("ora_mod", 2, modFn);
  add("ora_remainder", 2, remainderFn);
  add("ora_add", 2, arithmeticFn<'+'>);
  add("ora_sub", 2, arithmeticFn<'-'>);
  add("ora_mul", 2, arithmeticFn<'*'>);
  add("ora_div", 2, arithmeticFn<'/'>);
  add("ora_greatest", -1, extremeFn<true>);
  add("ora_least", -1, extremeFn<false>);
  add("ora_add_months", 2, addMonthsFn);
  add("ora_date_add", 2, dateAddFn);
  add("ora_date_diff", 2, dateDiffFn);
  add("ora_last_day", 1, lastDayFn);
  add("ora_sysdate", 0, sysdateFn, false);
  add("ora_raise", 2, raiseFn, false);
  add("ora_nextval", 1, nextvalFn, false);
  add("ora_currval", 1, currvalFn, false);
  add("ora_fit_number", 4, fitNumberFn);
  add("ora_fit_text", 4, fitTextFn);
  add("ora_fit_date", 2, fitDateFn);
  add("ora_timestamp", -1, timestampFn);
  add("ora_date_of", 1, dateOfFn);
  add("ora_to_timestamp", -1, toTimestampFn);
  add("ora_to_char_timestamp", -1, toCharTimestampFn);
  add("ora_interval_text", 4, intervalTextFn);
  add("ora_to_interval", 5, toIntervalFn);
  add("ora_fit_interval", 4, fitIntervalFn);
  add("ora_timestamp_diff", 2, timestampDiffFn);
  add("ora_datetime_add", 4, datetimeAddFn);
  add("ora_interval_scale", 4, intervalScaleFn);
  add("ora_numtodsinterval", 2, numToIntervalFn<false>);
  add("ora_numtoyminterval", 2, numToIntervalFn<true>);
  add("ora_extract_datetime", 3, extractDatetimeFn);
  add("ora_systimestamp", 0, systimestampFn, false);
  sqlite3_create_function_v2(connection, "ora_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &core, nullptr, sumStep,
                             sumFinal, nullptr);
  sqlite3_create_window_function(connection, "ora_window_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &core,
                                 windowTotalStep<false>, windowSumValue, windowSumValue, windowTotalStep<true>,
                                 nullptr);
  sqlite3_create_window_function(connection, "ora_window_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &core,
                                 windowTotalStep<false>, windowAvgValue, windowAvgValue, windowTotalStep<true>,
                                 nullptr);
  sqlite3_create_function_v2(connection, "ora_listagg", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &core, nullptr,
                             listaggStep<false>, listaggFinal<false>, nullptr);
  sqlite3_create_function_v2(connection, "ora_listagg_distinct", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &core,
                             nullptr, listaggStep<true>, listaggFinal<true>, nullptr);
  registerAnalyticFunctions(core, connection);
  add("ora_translate", 3, translateFn);
  add("ora_cast_text", 4, castTextFn);
  add("ora_not_null", 2, notNullFn);
  add("ora_extract", 2, extractFn);
  add("ora_months_between", 2, monthsBetweenFn);
  add("ora_next_day", 2, nextDayFn);
  add("ora_regexp_like", -1, regexpLikeFn);
  add("ora_regexp_substr", -1, regexpSubstrFn);
  add("ora_regexp_instr", -1, regexpInstrFn);
  add("ora_regexp_replace", -1, regexpReplaceFn);
  add("ora_regexp_count", -1, regexpCountFn);
}

void createRoutineFunction(Core& core, const Routine& routine, sqlite3* connection) {
  auto* binding = new RoutineBinding{&core, &routine, {}};
  const int flags = SQLITE_UTF8 | (routine.deterministic ? SQLITE_DETERMINISTIC : 0);
  sqlite3_create_function_v2(connection, routine.name.c_str(), routine.argumentCount, flags, binding, routineFn,
                             nullptr, nullptr, [](void* p) { delete static_cast<RoutineBinding*>(p); });
}

}  // namespace oradb
