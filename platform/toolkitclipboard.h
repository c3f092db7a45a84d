// The clipboard as the toolkit (QClipboard, on the GUI thread) reaches it, for a desktop that gives the
// program no clipboard of its own: this service only says so, and how long a text lasts.
#pragma once

#include "platform/services/clipboard.h"

namespace platform {

class ToolkitClipboard final : public Clipboard {
public:
    explicit ToolkitClipboard(bool outlivesProgram) : outlivesProgram_(outlivesProgram) {}
    bool throughToolkit() override { return true; }
    Result setClipboardText(const std::string&) override { return Result::failure(); }
    Result clipboardText(std::string& text) override {
        text.clear();
        return Result::failure();
    }
    bool ownsClipboard() override { return false; } // the toolkit knows
    bool clipboardOutlivesProgram() override { return outlivesProgram_; }

private:
    bool outlivesProgram_;
};

} // namespace platform
