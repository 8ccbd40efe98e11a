// Drives an Editor on the in-memory console with a key script.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "notes/editor.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb::notes::testing {

constexpr int ctrl(char c) { return ctrlKey(c); }
constexpr int kHome = kExtended + scan::Home, kEnd = kExtended + scan::End,
              kUp = kExtended + scan::Up, kDown = kExtended + scan::Down,
              kLeft = kExtended + scan::Left, kRight = kExtended + scan::Right,
              kDel = kExtended + scan::Delete, kIns = kExtended + scan::Insert,
              kPgUp = kExtended + scan::PageUp, kPgDn = kExtended + scan::PageDown,
              kF1 = kExtended + scan::F1;

// A key script: plain text and key codes in one list.
class Keys {
public:
    Keys() = default;
    Keys(std::string_view text) { add(text); }    // NOLINT: scripts read better without casts
    Keys(const char* text) { add(text); }         // NOLINT
    Keys(const std::string& text) { add(text); }  // NOLINT
    Keys(std::initializer_list<int> codes) : codes_(codes) {}
    Keys& add(std::string_view text) {
        for (char c : text) codes_.push_back(static_cast<unsigned char>(c));
        return *this;
    }
    friend Keys operator+(Keys a, const Keys& b) {
        a.codes_.insert(a.codes_.end(), b.codes_.begin(), b.codes_.end());
        return a;
    }
    // The key n times.
    static Keys times(int n, int code) {
        Keys k;
        k.codes_.assign(static_cast<std::size_t>(n), code);
        return k;
    }
    const std::vector<int>& codes() const { return codes_; }

private:
    std::vector<int> codes_;
};

// An editor on a headless terminal with the text loaded, no file read.
struct EditorRun {
    explicit EditorRun(std::string_view text = "", Options options = {},
                       CommandRunner runner = nullptr)
        : editor(
              terminal, std::move(options),
              runner ? std::move(runner) : [](Terminal*, std::string_view) { return 0; }) {
        editor.start();
        editor.setText(text);
    }
    // Types the keys, one editing-loop step at a time, until the script is used up.
    EditorRun& type(const Keys& keys) {
        for (int code : keys.codes()) terminal.pushKey(code);
        while (terminal.keyWaiting() && editor.step()) {
        }
        editor.showScreen();  // as the editor does before it waits for the next key
        return *this;
    }
    // Row r (1..25) of the screen, columns from..to.
    std::string screen(int row, int from = 1, int to = 80) const {
        return terminal.console().rowText(row).substr(static_cast<std::size_t>(from - 1),
                                                      static_cast<std::size_t>(to - from + 1));
    }
    HeadlessTerminal terminal;
    Editor editor;
};

// One row of a key-script table: the text before, the keys, the text and cursor after.
struct Case {
    const char* name;
    std::string text;
    Keys keys;
    std::string after;
    int line, column;
};

inline void check(const Case& c) {
    EditorRun run(c.text);
    run.type(c.keys);
    EXPECT_EQ(run.editor.text(), c.after) << c.name;
    EXPECT_EQ(run.editor.lineIndex(), c.line) << c.name;
    EXPECT_EQ(run.editor.column(), c.column) << c.name;
    EXPECT_FALSE(run.editor.flag(Prefix)) << c.name;
}

}  // namespace tb::notes::testing
