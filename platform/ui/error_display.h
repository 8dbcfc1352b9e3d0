// The application's standard error display: what the user sees when an
// error escapes an event handler while a modal loop runs. The error box is
// titled with the application title; the loop goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace ui {

// The application title (empty until the entry point sets one; the boxes
// then fall back to the executable's name).
const std::string& applicationTitle();
void setApplicationTitle(const std::string& title);

// `message` with a full stop added when its last character has a higher
// code than "." (after a letter or a digit, not after "!" or ".").
std::string withFullStop(const std::string& message);

// Shows `error` in an error box titled with the application title.
void showError(const std::exception& error);

// Runs one event handler; an error escaping it is shown by the standard
// error display instead of leaving the event loop. Returns false when the
// handler failed.
bool runHandler(const std::function<void()>& handler);

}  // namespace ui
