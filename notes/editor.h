// tbnotes, the notes editor: a full-screen editor driven by control keys, over the text store
// of notes/text_store.h and the file format of notes/notes_file.h.
//
// The screen: a cyan frame over the whole screen; inside it (columns 2..79, rows 2..24 of the
// screen) the status line on window row 1 (row 12 while the window is split) and the text area
// on the rows below it. One Editor is the whole program state; run() is the program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/notes_file.h"
#include "notes/text_store.h"
#include "platform/fd.h"
#include "platform/shell.h"

namespace tb {
class Terminal;
}

namespace tb::notes {

// The command line: options (every argument starting with '-', up to the first one that does
// not), then the file name, whole (refusalOf of notes_file.h says whether it can be edited).
// -+N starts on line N, -tN sets the tab width (below 2 it is 2); other options are ignored.
// Without a name the file is "Notes"; an empty name makes run() ask for one first.
struct Options {
    std::string fileName = "Notes";
    int startLine = 0;  // 0: none given
    int tabWidth = 8;
};
Options parseCommandLine(const std::vector<std::string>& args);

// The seven flags, shown on the status line by the letters of "|foctp~".
enum Flag { Changed, Wrap, Overwrite, CaseSensitive, Tabs, Position, Prefix, kFlagCount };
inline constexpr std::string_view kFlagLetters = "|foctp~";

// A prompt field: a text of at most size - 1 characters, kept between uses.
struct Field {
    std::string_view label;
    std::size_t size;
    std::string text;
};

class Editor {
public:
    // runCommand runs the user's own commands (Ctrl+C, prefix C). On the real terminal it is
    // called with the terminal already handed over (and a null terminal); the key after the
    // command is read before the editor takes the terminal back.
    Editor(Terminal& terminal, Options options, CommandRunner runCommand = runUserCommand);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // The program: the screen set up, edit cycles until one ends the program, the screen
    // attribute of the start restored. Returns the exit code (0). The name is one refusalOf
    // accepts, or empty: then "File name" is asked first, and Esc or an empty answer there
    // ends the program with nothing written.
    int run();

    // The pieces of run(), for tests that look between keys.
    void start();       // the frame, the colours, the cursor and the status line
    void beginCycle();  // the status line, the file opened and its first part read
    // showScreen(), then reads one key and runs it; false once the cycle has ended (the text
    // saved or given up).
    bool step();
    // Brings the screen up to date with the text and the cursor, as before every key.
    void showScreen();
    bool leaveRequested() const { return leave_; }
    // What run() does between cycles: split, or ask for a file name. False when a name was
    // needed and none was given.
    bool endCycle();

    // --- the state, for tests ---
    std::string text() const;  // the lines, each followed by '\n' but the last
    std::string currentLine() const;
    int lineIndex() const { return lineIndex_; }
    int lastLine() const { return store_.lastLine; }
    int column() const { return column_; }
    int screenRow() const { return screenRow_; }
    int screenColumn() const { return screenColumn_; }
    int rows() const { return rows_; }
    int rightMargin() const { return rightMargin_; }
    int tabWidth() const { return tabWidth_; }
    int mark() const { return mark_; }
    int cursorPos() const { return cursorPos_; }
    int end() const { return store_.end; }
    int blockLength() const { return blockLength_; }
    bool blockInFile() const { return blockFile_.valid(); }
    bool flag(Flag f) const { return flags_[f]; }
    const std::string& fileName() const { return nameField_.text; }
    const std::string& macro() const { return macro_; }
    bool inputOpen() const { return input_.isOpen(); }

    // --- the text model (the primitives every command is built on) ---
    void computeCursorPos();
    void lineUp();
    void lineDown();
    void cursorLeft();
    void cursorRight();
    void gotoColumn(int c);
    void gotoLine(int n);
    void gotoPosition(int p);
    // Moves the text from `from` to E so that it starts at `to` (making room or deleting);
    // false, with "Main buffer full" shown and nothing changed, when E would pass 53,247.
    bool shiftText(int from, int to);
    // Copies length bytes from position from into the block (memory, or the block's file from
    // 1,024 bytes on); false when the block's file cannot be made (the reason is shown).
    bool storeBlock(int from, int length);
    // Copies the block into the room made at position at; false when it cannot be read.
    bool pasteBlock(int at);
    // Loads text for tests and tools: the bytes of "a\nb" as lines, cursor on line 0, column 1.
    void setText(std::string_view lines);

    // --- keys and commands ---
    int readKey();
    void dispatchKey(int code);
    // Reads a line into the field on the status line; true when accepted.
    bool promptField(Field& field);

private:
    enum class Next { Nothing, Split, AskName };
    enum class Direction { Forward, Backward };
    enum class Scope { Once, Everywhere };
    enum class Blanks { Skip, Insert };
    enum class Leave { No, Yes };
    enum class Extent { TextInMemory, WholeFile };

    // typing and editing
    void typeChar(std::uint8_t c);
    std::optional<int> wrapAtMargin();
    void newLine();
    void deleteLeft();
    void deleteAtCursor();
    void joinLines(int p);
    void deleteWord();
    void deleteToLineEnd();
    void deleteLine();
    void reformatParagraph();
    void switchFlag();
    void tabRight(Blanks blanks);
    void controlCommand(int code);
    void prefixCommand(int letter);
    void askRightMargin();
    bool deleteRange(int from, int to) { return shiftText(to, from); }
    int lineLength() const { return store_.lineLength(lineStart_); }

    // search, blocks, macros, commands
    bool matchAt(int p) const;
    std::optional<int> findText(int p, Direction direction);
    void search(Direction direction);
    void replace(Scope scope);
    void setMark();
    bool copyBlock();
    void cutBlock();
    void pasteCommand();
    void writeBlock();
    void recordMacro();
    void replayMacro();
    void runCommand(std::string command);
    void showHelp();

    // files and screen
    bool askFileName();
    void readNextPart();
    void saveText(Leave leave, Next next);
    bool writeOut(Extent extent);
    void nextPart();
    void splitWindow();
    void endSplit();
    void showPosition();
    void drawStatusLine();
    void drawFlags();
    void writeStatusText();
    void showMessage(std::string_view text);
    void drawTextArea();
    void settleScreen();
    void textColours();
    int statusRow() const { return rows_ == 22 ? 1 : 12; }

    Terminal& terminal_;
    CommandRunner runCommand_;
    TextStore store_;
    int lineStart_ = 0, lineIndex_ = 0, column_ = 1, cursorPos_ = 1;
    int mark_ = 1, blockLength_ = 0;
    std::array<std::uint8_t, kBlockBufferSize> block_{};
    fd::UniqueFd blockFile_;
    int rows_ = 22, screenRow_ = 0, screenColumn_ = 1;
    bool redrawAll_ = true;
    int rightMargin_ = 76, tabWidth_ = 8;
    std::array<bool, kFlagCount> flags_{};
    std::array<bool, kFlagCount> shownFlags_{};
    bool statusTextDue_ = false;
    bool replaying_ = false;

    Field gotoLineField_{"Goto line", 6, ""};
    Field gotoColumnField_{"Goto Column", 6, ""};
    Field marginField_{"Right margin", 8, "68"};
    Field searchField_{"Search for", 80, ""};
    Field replaceField_{"Replace with", 81, ""};
    Field writeField_{"Write to file", 20, "tmp.tmp"};
    Field commandField_{"Cmd", 40, ""};
    Field nameField_{"File name", 80, ""};
    std::string macro_;  // up to 59 key codes

    // the edit cycle
    int startLine_ = 0;
    InputFile input_;
    // The file from the byte 26 that ended its text on: not edited, and written back unchanged
    // after the text by a save, so that nothing behind it is lost.
    InputFile tail_;
    TempNotesFile output_;
    std::uint64_t outputCommitted_ = 0;  // bytes of the parts already passed
    bool partOpenAtEnd_ = false;         // the part in memory ends inside a line
    bool readFailed_ = false;
    bool newFile_ = false;
    bool cycleEnded_ = false;
    bool leave_ = false;
    Next next_ = Next::Nothing;
    int lastShownLine_ = -1, lastShownColumn_ = -1;
};

}  // namespace tb::notes
