// The session's NLS settings: the values ALTER SESSION gives them, and the
// NLS parameter text with which TO_CHAR, TO_DATE and TO_NUMBER override
// them for one call.
#pragma once

#include <string>

#include "platform/oradb/dates.h"
#include "platform/oradb/engine.h"

namespace oradb::nls {

// ALTER SESSION SET parameter = value; the settings stay as they were when
// Oracle refuses the value: ORA-01821 for a date format it does not know,
// ORA-12705 for numeric characters it does not take, ORA-03001 for a date
// language the engine does not carry and for other NLS_ parameters,
// ORA-02248 for a name that is no session parameter.
void set(NlsSettings& nls, const std::string& parameter, const std::string& value);

// Which parameters a function's NLS text may name.
enum class For { Dates, Numbers };

// `nls` with a function's NLS text applied: "NLS_DATE_LANGUAGE = PORTUGUESE",
// "NLS_NUMERIC_CHARACTERS = ',.'", values quoted or not, several in one
// text. ORA-12702 for a text that names no parameter the function takes or
// gives one a value Oracle refuses; ORA-03001 as `set` has it.
NlsSettings withParameters(NlsSettings nls, const std::string& text, For use);

// The language of the settings' month and day names.
const dates::Language& dateLanguage(const NlsSettings& nls);

}  // namespace oradb::nls
