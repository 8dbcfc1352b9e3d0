/*
 * Sets up the program's two database connections and the session work done on them. The
 * constructor gives the main connection its driver, map rules and an after-connect handler that
 * enables a role, runs the national-language procedure and sets the session company from the
 * "DEFAULT COMPANY" parameter. The secondary connection starts with empty credentials and a
 * before-connect handler that copies the main connection's parameters. GetSequencial and
 * SetEmpresa run their statements on the main connection. SaveLog appends to a daily text file
 * beside the executable, converted to Windows-1252.
 */
#include "session/U_Global_Library.h"

#include <filesystem>
#include <fstream>

#include "erp/credentials.h"
#include "platform/data/oracle_types.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/process.h"
#include "platform/rtl/regional.h"
#include "platform/rtl/value.h"

TGlobal_Library* Global_Library = nullptr;

namespace {

// Blanks and control characters removed from both ends.
std::string trimControls(const std::string& s) {
  // Every byte up to and including ' ' counts as blank, so "\t 12\r\n" trims to "12", and a string
  // made only of such bytes becomes empty.
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// "DEFAULT COMPANY" read as a number with the regional decimal separator;
// 0 when absent or not a number.
double defaultCompany(const data::Connection& connection) {
  const std::optional<std::string> text = connection.params().get("DEFAULT COMPANY");
  // An absent parameter gives 0, which the after-connect handler then sets as the session company.
  if (!text) return 0;
  try {
    // For example " 12 " trims to "12" and gives 12; text that does not convert throws
    // ConvertError and gives 0.
    return rtl::valueAsDouble(rtl::Value::string(trimControls(*text)));
  } catch (const rtl::ConvertError&) {
    return 0;
  }
}

// The length of the well-formed UTF-8 sequence at `i` and its code point, or
// 0 when the bytes there are no such sequence (a stray continuation byte, a
// lead byte without its continuation bytes, an overlong or surrogate form).
std::size_t utf8Sequence(const std::string& s, std::size_t i, char32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t len;
  char32_t least;
  if (c < 0x80) { cp = c; return 1; }
  // Lead bytes 0xC0 and 0xC1 are left out because they can only begin overlong forms. For C3 A9,
  // cp starts at 0x03 and the loop gives (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so 2
  // is returned.
  if (c >= 0xC2 && c <= 0xDF) { cp = c & 0x1F; len = 2; least = 0x80; }
  else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; least = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { cp = c & 0x07; len = 4; least = 0x10000; }
  else return 0;
  // A sequence cut short by the end of the string counts as malformed instead of being read past
  // the end.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  // `least` rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. The other two
  // tests reject values above U+10FFFF (F4 90 80 80) and UTF-16 surrogate halves (ED A0 80).
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// UTF-8 to Windows-1252, the 8-bit code page of a Brazilian installation;
// characters it lacks become "?", and so does each byte that is not part of
// a well-formed UTF-8 sequence, one "?" per byte.
std::string toWindows1252(const std::string& utf8) {
  // Entry k is the code point whose Windows-1252 byte is 0x80 + k; an entry of 0 marks a byte with
  // no character.
  static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = utf8Sequence(utf8, i, cp);
    // A malformed byte becomes one '?' and decoding restarts at the next byte, so E0 41 gives
    // "?A".
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    i += len;
    // Below 0x80, and from 0xA0 to 0xFF, the code point and the Windows-1252 byte are the same
    // value, so it is written as it is.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    // Each of the 32 entries is compared in turn; when none matches, mapped stays '?'.
    for (int k = 0; k < 32; ++k)
      if (high[k] != 0 && high[k] == cp) mapped = static_cast<char>(0x80 + k);
    out += mapped;
  }
  return out;
}

}  // namespace

TGlobal_Library::TGlobal_Library() {
  DBXConnection.setDriverId("Ora");
  DBXConnection.mapRules = data::compactOracleMapRules();
  DBXConnection.afterConnect = [this](data::Connection& c) { DBXConnectionAfterConnect(c); };

  SQLconectionThreads.setDriverId("Ora");
  // The credentials start empty; the before-connect handler fills them from the main connection
  // each time this connection opens.
  SQLconectionThreads.params().set("Database", "");
  SQLconectionThreads.params().set("User_Name", "");
  SQLconectionThreads.params().set("Password", "");
  SQLconectionThreads.beforeConnect = [this](data::Connection& c) { SQLconectionThreadsBeforeConnect(c); };

  FormCreate();
}

void TGlobal_Library::FormCreate() { SQLconectionThreads.close(); }

void TGlobal_Library::DBXConnectionAfterConnect(data::Connection& connection) {
  data::Query statement(&connection);
  // The role is enabled first, so the two package calls that follow run with its privileges. The
  // role name and its password come from the erp credentials constants.
  statement.setSqlText(std::string("SET ROLE ") + erp::kRole + " IDENTIFIED BY " + erp::kRolePassword);
  statement.execSql();
  statement.setSqlText("BEGIN VARKO.SET_NLS_PARAMETERS; END;");
  statement.execSql();
  statement.setSqlText("BEGIN VARKO.PKG_VARKO.SET_EMPRESA(:empresa); END;");
  // The company is read from this connection's own parameters; it is 0 when the parameter is
  // absent or not a number.
  statement.param("empresa").setFloat(defaultCompany(connection));
  statement.execSql();
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(data::Connection& connection) {
  // The secondary connection takes a full copy of the main connection's parameters at connect
  // time, so it opens the same database as the same user; only EnableBCD differs.
  connection.params() = DBXConnection.params();
  connection.params().set("EnableBCD", "False");
}

void TGlobal_Library::SetEmpresa(double codigo_empresa) {
  data::Query statement(&DBXConnection);
  statement.setSqlText("BEGIN VARKO.PKG_VARKO.SET_EMPRESA(:empresa); END;");
  statement.param("empresa").setFloat(codigo_empresa);
  statement.execSql();
}

void TGlobal_Library::SaveLog(const std::string& msg, const std::string& Nome) {
  namespace fs = std::filesystem;
  const std::string folder = rtl::executableFolder() + "LogPDV/";
  std::error_code error;
  fs::create_directories(folder, error);
  // When the folder cannot be made, the entry is dropped without an error, unlike the open and
  // write failures below, which throw.
  if (error || !fs::is_directory(folder)) return;

  const rtl::DateTime stamp = rtl::now();
  // The name is the given prefix, or Notificacoes_ when none is given, followed by a two-digit
  // year, month and day, so each day gets its own file.
  const std::string path =
      folder + (Nome.empty() ? "Notificacoes_" : Nome) + rtl::formatDateTime("yymmdd", stamp) + ".txt";
  std::string text;
  // "INICIO" is checked first, so a message that holds both markers counts as a start. Start and
  // end lines carry no timestamp, and an end line is followed by a blank line.
  if (msg.find("INICIO") != std::string::npos) {
    text = msg + "\r\n";
  } else if (msg.find("FIM") != std::string::npos) {
    text = msg + "\r\n\r\n";
  } else {
    text = rtl::formatDateTime("dd/mm/yyyy hh:nn:ss", stamp) + " - " + msg + "\r\n";
  }

  // Binary append keeps the "\r\n" endings as written and adds to any earlier entries of the same
  // day.
  std::ofstream log(path, std::ios::binary | std::ios::app);
  if (!log) throw rtl::FileCreateError("Cannot open file \"" + path + "\"");
  log << toWindows1252(text);
  log.close();
  // This is checked after close because close flushes the buffer, and a failed flush sets the
  // stream's failbit.
  if (!log) throw rtl::FileCreateError("Cannot write file \"" + path + "\"");
}

double GetSequencial(const std::string& name) {
  const std::string trimmed = trimControls(name);
  try {
    data::Query query(&Global_Library->DBXConnection);
    // The trimmed name becomes the sequence name in the statement; NEXTVAL advances the sequence,
    // so every call uses up one value.
    query.setSqlText("SELECT " + trimmed + ".NEXTVAL SEQUENCIAL FROM DUAL");
    query.open();
    return query.fieldByName("SEQUENCIAL").asFloat();
  } catch (const std::exception& e) {
    throw rtl::Exception("Sequence " + trimmed + " não existe!", e.what());
  }
}
