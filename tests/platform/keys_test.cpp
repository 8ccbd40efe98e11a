// The key decoder, table-driven: terminal sequences, plain bytes, UTF-8 and the Esc timeout.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tb {
namespace {

// Keys without a character are this base plus a PC code, so Alt+Q is X + 16 and Ctrl+Left is X +
// 115.
constexpr int X = kExtended;

// Feeds the bytes, then lets `waitMs` pass; returns every completed key.
std::vector<int> decode(const std::string& bytes, int waitMs = 0) {
    KeyDecoder d;
    // Where char is signed, the byte 0xC3 is held as -61; the cast turns it back into 195.
    for (char c : bytes) d.feed(static_cast<std::uint8_t>(c));
    // With the default of 0 no time passes, so an unfinished sequence stays pending and yields no
    // key.
    if (waitMs) d.elapse(waitMs);
    std::vector<int> keys;
    while (d.hasKey()) keys.push_back(d.take());
    return keys;
}

// The bytes are a std::string because Ctrl+@ sends a zero byte, which would end a plain C string;
// that row therefore builds its string by count.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> keys;
};

TEST(KeyDecoder, MapsSequencesToDosCodes) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x80a"
    // would be one escape, not the byte 0x80 and an 'a'. In the sequences a second parameter of 2
    // means Shift and 5 means Ctrl. Bytes that lead to no key must not take the next one with
    // them: after a lone 0xC3 the 'a' still arrives. The smiling face is code 1 in code page 437,
    // which would be mistaken for Ctrl+A, so it gives nothing.
    const Case cases[] = {
        {"letter", "a", {'a'}},
        {"enter", "\r", {kEnter}},
        {"delete byte is backspace", "\x7f", {kBackspace}},
        {"ctrl-h", "\x08", {kBackspace}},
        {"ctrl-c", "\x03", {3}},
        {"ctrl-z", "\x1a", {26}},
        {"ctrl-@", std::string(1, '\0'), {X + 3}},
        {"up", "\x1b[A", {X + scan::Up}},
        {"down", "\x1b[B", {X + scan::Down}},
        {"right", "\x1b[C", {X + scan::Right}},
        {"left", "\x1b[D", {X + scan::Left}},
        {"left ss3", "\x1bOD", {X + scan::Left}},
        {"home", "\x1b[H", {X + scan::Home}},
        {"end", "\x1b[F", {X + scan::End}},
        {"home vt", "\x1b[1~", {X + scan::Home}},
        {"end vt", "\x1b[4~", {X + scan::End}},
        {"home rxvt", "\x1b[7~", {X + scan::Home}},
        {"insert", "\x1b[2~", {X + scan::Insert}},
        {"delete", "\x1b[3~", {X + scan::Delete}},
        {"page up", "\x1b[5~", {X + scan::PageUp}},
        {"page down", "\x1b[6~", {X + scan::PageDown}},
        {"f1 ss3", "\x1bOP", {X + scan::F1}},
        {"f4 ss3", "\x1bOS", {X + 62}},
        {"f1 linux", "\x1b[[A", {X + scan::F1}},
        {"f5 linux", "\x1b[[E", {X + 63}},
        {"f1 vt", "\x1b[11~", {X + scan::F1}},
        {"f5", "\x1b[15~", {X + 63}},
        {"f6", "\x1b[17~", {X + 64}},
        {"f10", "\x1b[21~", {X + scan::F10}},
        {"f11", "\x1b[23~", {X + scan::F11}},
        {"f12", "\x1b[24~", {X + scan::F12}},
        {"shift f1", "\x1b[1;2P", {X + 84}},
        {"ctrl f2", "\x1b[1;5Q", {X + 95}},
        {"ctrl left", "\x1b[1;5D", {X + 115}},
        {"ctrl right", "\x1b[1;5C", {X + 116}},
        {"ctrl page down", "\x1b[6;5~", {X + 118}},
        {"shift up is up", "\x1b[1;2A", {X + scan::Up}},
        {"shift tab", "\x1b[Z", {X + 15}},
        {"keypad enter", "\x1bOM", {kEnter}},
        {"keypad 7", "\x1bOw", {'7'}},
        {"unknown sequence vanishes", "\x1b[200~x", {'x'}},
        {"ctrl up", "\x1b[1;5A", {X + 141}},
        {"ctrl down", "\x1b[1;5B", {X + 145}},
        {"esc then a sequence", "\x1b\x1b[A", {kEsc, X + scan::Up}},
        {"esc then esc",
         "\x1b\x1b"
         "a",
         {kEsc, X + 30}},
        {"alt q", "\x1bq", {X + 16}},
        {"alt x, either case", "\x1bx\x1bX", {X + 45, X + 45}},
        {"alt p, a, l, z, m",
         "\x1bp\x1b"
         "a\x1bl\x1bz\x1bm",
         {X + 25, X + 30, X + 38, X + 44, X + 50}},
        {"alt 1, 0, -, =",
         "\x1b"
         "1\x1b"
         "0\x1b-\x1b=",
         {X + 120, X + 129, X + 130, X + 131}},
        {"alt with a shifted digit", "\x1b!\x1b)", {X + 120, X + 129}},
        {"alt with the keys around the letters",
         "\x1b]\x1b;\x1b'\x1b`\x1b\\\x1b,\x1b.\x1b/",
         {X + 27, X + 39, X + 40, X + 41, X + 43, X + 51, X + 52, X + 53}},
        {"alt backspace, enter, tab", "\x1b\x7f\x1b\r\x1b\t", {X + 14, X + 28, X + 165}},
        {"alt with a key the pc has no code for", "\x1b\x01\x1b \x1b\xc3\xa9z", {'z'}},
        {"alt, then the key plain", "\x1bqq", {X + 16, 'q'}},
        {"two keys in one read", "ab\x1b[Bc", {'a', 'b', X + scan::Down, 'c'}},
        {"e acute", "\xc3\xa9", {0x82}},
        {"double corner", "\xe2\x95\x94", {0xC9}},
        {"sharp s", "\xc3\x9f", {0xE1}},
        {"no code page 437 form",
         "\xe2\x82\xac"
         "z",
         {'z'}},
        {"glyph of a control code is no key", "\xe2\x98\xba", {}},
        {"stray continuation byte",
         "\x80"
         "a",
         {'a'}},
        {"invalid lead byte",
         "\xff"
         "a",
         {'a'}},
        {"broken utf-8",
         "\xc3"
         "a",
         {'a'}},
    };
    // Whole lists are compared, so a surplus key fails a case just as a missing one does. Each
    // case has its own decoder, and nothing left pending reaches the next.
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, WaitsBeforeTakingEscAlone) {
    // The limit is inclusive: one millisecond short of it gives nothing, and exactly kEscTimeoutMs
    // gives Esc.
    EXPECT_EQ(decode("\x1b", KeyDecoder::kEscTimeoutMs - 1), std::vector<int>{});
    EXPECT_EQ(decode("\x1b", KeyDecoder::kEscTimeoutMs), std::vector<int>{kEsc});
    // "ESC [" and "ESC O" that go no further were Alt with [ and O.
    EXPECT_EQ(decode("\x1b[", KeyDecoder::kEscTimeoutMs), std::vector<int>{X + 26});
    // Both prefixes are ambiguous until the timeout, since "ESC O" also opens sequences such as
    // "ESC O P" for F1.
    EXPECT_EQ(decode("\x1bO", KeyDecoder::kEscTimeoutMs), std::vector<int>{X + 24});
    // A longer unfinished sequence that times out: Esc, then what came after it as typed.
    EXPECT_EQ(decode("\x1b[1;", KeyDecoder::kEscTimeoutMs),
              (std::vector<int>{kEsc, '[', '1', ';'}));
    // An unfinished UTF-8 character that times out is dropped.
    EXPECT_EQ(decode("\xe2\x95", KeyDecoder::kEscTimeoutMs), std::vector<int>{});
}

TEST(KeyDecoder, CompletesSequencesFedByteByByteAcrossWaits) {
    KeyDecoder d;
    d.feed(0x1b);
    // The two waits add up to 60 ms, but the '[' between them restarts the count, so each is
    // measured on its own against the timeout.
    d.elapse(30);
    d.feed('[');
    d.elapse(30);  // 30 ms since the last byte: still waiting
    EXPECT_FALSE(d.hasKey());
    d.feed('A');
    ASSERT_TRUE(d.hasKey());
    EXPECT_EQ(d.take(), X + scan::Up);
    // The three bytes E2 95 9D are U+255D, a double-line corner, which is 0xBC in code page 437.
    // No key may show after two of them.
    d.feed(0xe2);
    d.feed(0x95);
    EXPECT_FALSE(d.hasKey());
    d.feed(0x9d);
    EXPECT_EQ(d.take(), 0xBC);
    // An empty queue answers -1, which also proves that the character gave a single key.
    EXPECT_EQ(d.take(), -1);
}

TEST(KeyDecoder, EscAndAKeyAreOneKeyOnlyWithinTheTimeout) {
    KeyDecoder d;
    d.feed(0x1b);
    // Still inside the timeout, so the 'x' joins the waiting Esc and the pair becomes Alt+X, X +
    // 45.
    d.elapse(KeyDecoder::kEscTimeoutMs - 1);
    d.feed('x');
    EXPECT_EQ(d.take(), X + 45);
    d.feed(0x1b);
    // At the limit the Esc is already complete, so the same 'x' is decoded afresh as a plain
    // letter.
    d.elapse(KeyDecoder::kEscTimeoutMs);
    d.feed('x');
    EXPECT_EQ(d.take(), kEsc);
    EXPECT_EQ(d.take(), 'x');
    EXPECT_EQ(d.take(), -1);
}

TEST(KeyDecoder, ReadsTheEndOfInputAsEsc) {
    KeyDecoder d;
    d.feed('a');
    d.feed(0x1b);
    // The end settles the Esc still waiting and then adds one of its own, hence two after the 'a',
    // and leaves nothing pending.
    d.endOfInput();
    std::vector<int> keys;
    while (d.hasKey()) keys.push_back(d.take());
    EXPECT_EQ(keys, (std::vector<int>{'a', kEsc, kEsc}));
    EXPECT_FALSE(d.pending());
}

}  // namespace
}  // namespace tb
