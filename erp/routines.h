// The ERP database's own routines and procedures, written in C++ and offered
// by the embedded engine under their qualified names:
//
//   varko.so_numero(text)            the digits of the text, in their order
//                                    (text; null when none remains)
//   varko_mat.estoque_atual_almoxarifado(material, almoxarifado, data)
//                                    the latest recorded stock balance of that
//                                    material and warehouse on or before data
//   varko.empresa_sessao()           the session's company
//   VARKO.SET_NLS_PARAMETERS         Brazilian national-language settings
//   VARKO.PKG_VARKO.SET_EMPRESA(n)   sets the session's company
//
// Every process that opens a stand-in database registers them once, before
// its first session: the program at start-up, corvanta-erpdb, the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace erp {

// Registers the routines and procedures with the engine. Idempotent.
void registerRoutines();

// Their qualified names, as registered (and granted to the role).
const std::vector<std::string>& routineNames();

// The digits of `text` in their order ("12.345.678/0001-90" gives
// "12345678000190"); empty when there is none.
std::string digitsOf(std::string_view text);

}  // namespace erp
