#include "platform/rtl/console.h"

namespace rtl {
namespace {

std::string replaceLineBreaks(const std::string& text, char with) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += with;
    } else {
      out += text[i] == '\n' ? with : text[i];
    }
  }
  return out;
}

}  // namespace

std::string forConsole(const std::string& text) { return replaceLineBreaks(text, '\n'); }

std::string onOneLine(const std::string& text) { return replaceLineBreaks(text, ' '); }

}  // namespace rtl
