// A message-box double for tests: records every box it is asked to show and
// answers confirmations from a script instead of waiting for a click.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/ui/messages.h"

namespace ui {

class ScriptedMessageBoxes : public MessageBoxes {
 public:
  enum class Kind { Information, Warning, Error, ErrorWithTitle, Confirm };

  struct Shown {
    Kind kind;
    std::string title;  // only for ErrorWithTitle
    std::string text;
  };

  // Installs itself as the process's boxes; the previous ones come back on
  // destruction.
  ScriptedMessageBoxes();
  ~ScriptedMessageBoxes() override;
  ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
  ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

  // Queues the answer of the next confirmation; without a queued answer a
  // confirmation is answered with `defaultAnswer`.
  void answerNextConfirm(bool yes) { answers_.push_back(yes); }
  bool defaultAnswer = true;

  const std::vector<Shown>& shown() const { return shown_; }
  int count(Kind kind) const;
  void clear() { shown_.clear(); }

  void information(const std::string& text) override;
  void warning(const std::string& text) override;
  void error(const std::string& text) override;
  void errorWithTitle(const std::string& title, const std::string& text) override;
  bool confirm(const std::string& text) override;

 private:
  MessageBoxes* previous_;
  std::vector<Shown> shown_;
  std::deque<bool> answers_;
};

}  // namespace ui
