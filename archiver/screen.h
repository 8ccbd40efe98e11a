// The archiver's full-screen picture: seven double-line boxes on blue, the message window where
// every status and progress line goes, the progress line with its dots and ticks, and the
// standard output and error streams as the program writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "archiver/engine/codec_context.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace tb::archiver {

// The message window: columns 19 to 74, rows 8 to 15.
inline constexpr Rect kMessageWindow{19, 8, 74, 15};
inline constexpr std::uint8_t kWhiteOnBlue = 0x1F;
inline constexpr std::uint8_t kGreyOnBlue = 0x17;
inline constexpr std::uint8_t kBlink = 0x80;
inline constexpr int kMaxDots = 64;

// The seven boxes, in drawing order (a later one overwrites what it covers of an earlier one).
inline constexpr Rect kPictureBoxes[7] = {
    {1, 1, 79, 24},   {7, 7, 13, 22},   {4, 6, 16, 7},    {4, 20, 23, 22},
    {28, 17, 32, 21}, {25, 16, 35, 17}, {25, 21, 35, 22},
};

class Screen {
public:
    explicit Screen(Terminal& terminal) : terminal_(terminal) {}
    Terminal& terminal() { return terminal_; }
    Console& console() { return terminal_.console(); }

    // Clears the screen to light grey on blue, draws the seven boxes in white on blue and
    // writes one line feed to the standard output.
    void drawPicture();
    // Makes the message window current (keeping the cursor when it already is) in white on blue.
    void selectMessageWindow();
    // Writes text into the message window (wrapping at its right edge, scrolling it).
    void window(std::string_view text);
    // Status line: text, then " : '<name>'" when a name is given, then a new line ("\n\r").
    void showStatus(std::string_view text, std::optional<std::string_view> name = std::nullopt);
    // The program's standard output and standard error (into the picture when they are the
    // terminal, else to where they are redirected). out is false when the output could not be
    // written (a full disk, a closed pipe).
    bool out(std::string_view bytes) { return terminal_.writeStream(1, bytes); }
    void err(std::string_view bytes) { terminal_.writeStream(2, bytes); }
    bool outputIsConsole() const { return terminal_.streamIsTerminal(1); }

private:
    void drawBox(const Rect& box);
    Terminal& terminal_;
};

// How the standard output is named in an error report, where a listing or printed entry sent
// there could not be written.
inline constexpr std::string_view kStandardOutputName = "(standard output)";

// The number of dots for an entry of size bytes: one per 4096-byte block, at most 64.
int progressDots(std::uint32_t size);

// part as thousandths of whole, rounded (0 when whole is 0). packedPercent(1, 2) = 500.
std::uint32_t packedPercent(std::uint32_t part, std::uint32_t whole);

// The progress line of one entry and its ticks; also the engine's question whether Ctrl+C (or
// SIGTERM, SIGHUP) has arrived.
class ProgressDisplay : public engine::ProgressHook {
public:
    explicit ProgressDisplay(Screen& screen) : screen_(screen) {}

    // Draws the progress line for one entry ("\n\r  <label>  :", the dots, back to the label,
    // "Please wait.." blinking) and resets ctx's progress count. With Ticks::Hidden (the n
    // switch) only "Please wait.." is shown and no tick follows.
    void begin(engine::CodecContext& ctx, std::uint32_t size, std::string_view label,
               engine::Ticks ticks);
    // One "0" on the standard error stream; after a tick in the window's last column (screen
    // column 74, the cursor then "in column 75") first to column 32 of the next row.
    void showTick() override;
    bool interrupted() override;

private:
    static constexpr int kTickLastColumn = 74;     // the message window's right edge
    static constexpr int kTickRestartColumn = 32;  // where ticks go on in the next row
    Screen& screen_;
    bool hidden_ = false;
    bool pastEdge_ = false;  // the last tick filled the last column, at (edgeX_, edgeY_)
    int edgeX_ = 0, edgeY_ = 0;
};

}  // namespace tb::archiver
