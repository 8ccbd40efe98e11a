// A headless terminal for tests that drive a whole flow: keys from a script for the prompts,
// every screen it is asked to show kept, actions run at chosen key waits (the user changing the
// diskette) and keys found waiting at chosen looks at the keyboard during a transfer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb::testing {

// The screen as text, 25 rows joined by '\n'.
inline std::string screenText(const Console& c) {
    std::string text;
    for (int row = 1; row <= Console::kRows; ++row) text += c.rowText(row) + "\n";
    return text;
}

class ScriptedTerminal : public HeadlessTerminal {
public:
    // What a key wait finds once the script is used up: Esc (as HeadlessTerminal gives it), or
    // a failure of the test (std::runtime_error), for flows whose prompts would wait forever.
    enum class AfterScript { Esc, Fail };

    explicit ScriptedTerminal(std::string_view keys = {}, AfterScript after = AfterScript::Esc)
        : after_(after) {
        pushText(keys);
    }

    std::vector<std::string> prompts;                // the screen at each key wait
    std::map<int, std::function<void()>> beforeKey;  // run at the n-th key wait (from 1)
    std::map<int, int> pollKeys;                     // key waiting at the n-th poll (from 1)

    // Appends keys to the script: text with '\n' as Enter, or one key.
    void type(std::string_view text) {
        for (const char c : text) pushKey(c == '\n' ? kEnter : static_cast<unsigned char>(c));
    }
    void press(int key) { pushKey(key); }
    bool scriptDone() const { return !keysLeft(); }

    void present() override {
        if (console().revision() == shownRevision_) return;
        shownRevision_ = console().revision();
        std::string screen = screenText(console());
        if (shown_.empty() || shown_.back() != screen) shown_.push_back(std::move(screen));
    }
    // True when some screen shown so far, or the screen now, had the text (on the given row).
    bool shown(std::string_view text) const {
        for (const std::string& s : shown_)
            if (s.find(text) != std::string::npos) return true;
        return now().find(text) != std::string::npos;
    }
    bool shown(int row, std::string_view text) const {
        auto rowOf = [row](const std::string& s) {
            return s.substr(static_cast<std::size_t>(row - 1) * (Console::kColumns + 1),
                            Console::kColumns);
        };
        for (const std::string& s : shown_)
            if (rowOf(s).find(text) != std::string::npos) return true;
        return rowOf(now()).find(text) != std::string::npos;
    }
    std::string now() const { return screenText(console()); }
    // The last row of any screen shown that held the text, trimmed at both ends; empty if none.
    std::string rowWith(std::string_view text) const {
        std::string found;
        auto look = [&](const std::string& screen) {
            const std::size_t at = screen.find(text);
            if (at == std::string::npos) return;
            std::size_t begin = screen.rfind('\n', at);
            begin = begin == std::string::npos ? 0 : begin + 1;
            std::string row = screen.substr(begin, screen.find('\n', at) - begin);
            row.erase(0, row.find_first_not_of(' '));
            row.erase(row.find_last_not_of(' ') + 1);
            found = row;
        };
        for (const std::string& s : shown_) look(s);
        look(now());
        return found;
    }

protected:
    int nextKey(int timeoutMs) override {
        if (timeoutMs == 0) {
            auto it = pollKeys.find(++polls_);
            // The script is for prompts only: a look at the keyboard finds just pollKeys.
            return it != pollKeys.end() ? it->second : -1;
        }
        prompts.push_back(screenText(console()));
        auto action = beforeKey.find(static_cast<int>(prompts.size()));
        if (action != beforeKey.end()) action->second();
        if (after_ == AfterScript::Fail && !keysLeft()) {
            if (timeoutMs > 0) return -1;
            throw std::runtime_error("the key script ended while a key was awaited");
        }
        return HeadlessTerminal::nextKey(timeoutMs);
    }

private:
    AfterScript after_;
    int polls_ = 0;
    std::uint64_t shownRevision_ = ~std::uint64_t{0};
    std::vector<std::string> shown_;
};

}  // namespace tb::testing
