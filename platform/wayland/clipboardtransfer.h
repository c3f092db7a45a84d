// What the Wayland clipboards share: the text types the program offers and asks for, serving its text to a
// program that pastes, and reading another's.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform::wayland {

// The text types, the best first.
extern const char* const kClipboardTextTypes[];
extern const std::size_t kClipboardTextTypeCount;

// Writes the whole text to fd and closes it, on a thread of its own: a slow reader holds nobody else.
void ServeClipboardText(std::shared_ptr<const std::string> text, int fd);

// Reads what another program writes to fd until it closes it (or stops for a while), and closes fd.
void ReadClipboardText(int fd, std::string& text);

} // namespace platform::wayland
