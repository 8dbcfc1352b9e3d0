#include "platform/ui/error_display.h"

#include "platform/ui/messages.h"

namespace ui {
namespace {

std::string& title() {
  static std::string value;
  return value;
}

// The code of the last character of a UTF-8 text: its lead byte for a
// multi-byte sequence, which is above every ASCII code.
unsigned char lastCharacterCode(const std::string& text) {
  return static_cast<unsigned char>(text.back());
}

}  // namespace

const std::string& applicationTitle() { return title(); }

void setApplicationTitle(const std::string& value) { title() = value; }

std::string withFullStop(const std::string& message) {
  if (message.empty() || lastCharacterCode(message) <= '.') return message;
  return message + ".";
}

void showError(const std::exception& error) {
  messageBoxes().errorWithTitle(applicationTitle(), withFullStop(error.what()));
}

bool runHandler(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    showError(error);
    return false;
  }
}

}  // namespace ui
