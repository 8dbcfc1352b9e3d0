// TO_CHAR(number, mask): Oracle's number format models. A mask is made of
// the elements 9, 0, $, L, B, D, G, "," and ".", FM, MI, PR, S, EEEE, V, X
// and TM (TM9, TME). Digits come from the value's decimal digits, so a long
// mask never shows the binary noise of a double. A value too wide for the
// mask gives "#" over the whole width of the mask's text.
#pragma once

#include <string>

namespace oradb::numbers {

// `decimal` and `group` are the session's characters for D and G; L prints
// the session's currency symbol "$". Throws ORA-01481 for a mask Oracle
// refuses and ORA-03001 for the elements C, U and RN.
std::string formatWithMask(double value, const std::string& mask, char decimal, char group);

// TO_NUMBER(text, mask): the text read as the mask lays it out (its sign,
// currency symbol, group and decimal characters, no more digits than the
// mask has on either side). Throws ORA-01722 for a text that does not fit
// and ORA-01481 for a mask Oracle refuses.
double parseWithMask(const std::string& text, const std::string& mask, char decimal, char group);

}  // namespace oradb::numbers
