// The message boxes on Qt Widgets: modal boxes parented to the active
// window. The entry point installs one instance for the process.
#pragma once

#include "platform/ui/messages.h"

namespace ui {

class QtMessageBoxes : public MessageBoxes {
 public:
  void information(const std::string& text) override;
  void warning(const std::string& text) override;
  void error(const std::string& text) override;
  // An empty title stands for the executable's name.
  void errorWithTitle(const std::string& title, const std::string& text) override;
  bool confirm(const std::string& text) override;
};

}  // namespace ui
