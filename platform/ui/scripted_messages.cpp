#include "platform/ui/scripted_messages.h"

#include <algorithm>

namespace ui {
namespace {

MessageBoxes* currentOrNull() {
  try {
    return &messageBoxes();
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(currentOrNull()) { setMessageBoxes(this); }

ScriptedMessageBoxes::~ScriptedMessageBoxes() { setMessageBoxes(previous_); }

int ScriptedMessageBoxes::count(Kind kind) const {
  return static_cast<int>(
      std::count_if(shown_.begin(), shown_.end(), [kind](const Shown& s) { return s.kind == kind; }));
}

void ScriptedMessageBoxes::information(const std::string& text) {
  shown_.push_back({Kind::Information, {}, text});
}

void ScriptedMessageBoxes::warning(const std::string& text) { shown_.push_back({Kind::Warning, {}, text}); }

void ScriptedMessageBoxes::error(const std::string& text) { shown_.push_back({Kind::Error, {}, text}); }

void ScriptedMessageBoxes::errorWithTitle(const std::string& title, const std::string& text) {
  shown_.push_back({Kind::ErrorWithTitle, title, text});
}

bool ScriptedMessageBoxes::confirm(const std::string& text) {
  shown_.push_back({Kind::Confirm, {}, text});
  if (answers_.empty()) return defaultAnswer;
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace ui
