#include "platform/ui/messages.h"

#include "platform/rtl/exceptions.h"

namespace ui {
namespace {

MessageBoxes* installed = nullptr;

}  // namespace

MessageBoxes& messageBoxes() {
  if (installed == nullptr) throw rtl::Exception("No message boxes are installed.");
  return *installed;
}

void setMessageBoxes(MessageBoxes* boxes) { installed = boxes; }

}  // namespace ui
