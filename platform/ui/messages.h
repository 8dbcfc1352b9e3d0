// Message boxes behind one interface, so that code without widgets (the
// export run) can show its closing message and tests can script answers.
// The Qt implementation lives beside this header; tests install a double.
#pragma once

#include <string>

namespace ui {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Modal boxes with a single OK button.
  virtual void information(const std::string& text) = 0;
  virtual void warning(const std::string& text) = 0;
  virtual void error(const std::string& text) = 0;
  // The application's standard error display: an error box titled `title`.
  virtual void errorWithTitle(const std::string& title, const std::string& text) = 0;
  // A confirmation with the buttons Yes and No; true when the answer is Yes.
  virtual bool confirm(const std::string& text) = 0;
};

// The boxes in force for the process (the Qt boxes once the application
// has installed them). Throws when none is installed.
MessageBoxes& messageBoxes();
void setMessageBoxes(MessageBoxes* boxes);

}  // namespace ui
