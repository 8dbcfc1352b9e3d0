// The user's regional settings as far as the program uses them, and the
// process-wide short date format. Read once at start-up from the system
// locale (LC_ALL, LC_NUMERIC, LANG); tests may set them directly.
#pragma once

#include <string>

namespace rtl {

struct RegionalSettings {
  char decimalSeparator = '.';
  char dateSeparator = '/';
  char timeSeparator = ':';
  std::string shortDateFormat = "dd/mm/yyyy";
};

// The settings in force for the process.
const RegionalSettings& regional();
void setRegional(const RegionalSettings& settings);

// Reads the decimal and date separators of the system locale into the
// settings in force (the short date format is kept).
void loadSystemRegionalSettings();

// Sets the process-wide short date format ("dd/mm/yyyy" at start-up).
void setShortDateFormat(const std::string& format);

}  // namespace rtl
