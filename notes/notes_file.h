// The notes file format: reading a file into the text store part by part, and writing lines
// back with carriage return and line feed.
//
// Reading: CR LF, a lone LF and a zero byte end a line, a lone CR is an ordinary character, a byte
// 26 ends the text (what follows it is kept unread, to be copied back unchanged), and a tab becomes
// blanks up to the next tab stop (columns 1, 1 + width, ...). Writing: every line gets CR LF; with
// the tabs rule, trailing blanks go and runs of two or more blanks that end at a tab stop become
// one tab.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/text_store.h"
#include "platform/fd.h"

namespace tb::notes {

// A file read byte by byte through a buffer; it can go back to an earlier offset.
class InputFile {
public:
    // Opens the DOS path for reading; 0 or errno (nothing is open then).
    int open(std::string_view dosPath);
    bool isOpen() const { return fd_.valid(); }
    void close() { fd_.reset(); }
    // The next byte, or -1 at the end of the file or after a read error (see error()).
    int peek();
    int get() {
        const int c = peek();
        if (c >= 0) ++pos_;
        return c;
    }
    // The offset in the file of the next byte get() gives.
    std::uint64_t offset() const { return start_ + pos_; }
    // Goes back (or on) to an offset reported by offset(); 0 or errno.
    int seek(std::uint64_t offset);
    int error() const { return error_; }

private:
    fd::UniqueFd fd_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0, length_ = 0;
    std::uint64_t start_ = 0;  // file offset of buffer_[0]
    int error_ = 0;
};

// Writes bytes to a descriptor through a 64 KB buffer. Errors are errno values (0 = success);
// the first one sticks.
class TextWriter {
public:
    TextWriter() = default;
    explicit TextWriter(fd::UniqueFd fd) : fd_(std::move(fd)) {}
    bool isOpen() const { return fd_.valid(); }
    int put(std::uint8_t c) {
        if (buffer_.size() >= kBufferSize) flush();
        buffer_.push_back(c);
        return error_;
    }
    int write(const std::uint8_t* data, std::size_t n);
    int flush();
    // Bytes handed over so far (buffered ones included).
    std::uint64_t length() const { return written_ + buffer_.size(); }
    // Drops what is buffered and cuts the file back to length (an earlier length()).
    int cutBackTo(std::uint64_t length);
    // Flushes, syncs to the disk and closes; 0 or the first errno.
    int finish();
    // Closes without flushing (for a file about to be deleted).
    void abandon();
    int error() const { return error_; }

private:
    static constexpr std::size_t kBufferSize = 65536;
    fd::UniqueFd fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
    int error_ = 0;
};

enum class PartEnd {
    FileEnd,    // the file has been read to its end
    TextEnd,    // a byte 26 ended the text; the input stands at it, the rest is not text
    LineLimit,  // stopped after a line at kPartLimit; more parts follow
    StoreFull,  // stopped inside a line that did not fit; the line goes on in the next part
    ReadError,  // reading failed (input.error())
};

// Reads one part into the store (cleared first): up to the end of the file, or the first line
// end at which E reaches kPartLimit, or the last byte that fits. A tab sets tabsSeen.
PartEnd readPart(InputFile& input, TextStore& store, int tabWidth, bool& tabsSeen);

// Copies what is left of the input (from a byte 26 on) to out unchanged. Returns the read or
// write error (0 = success).
int copyRest(InputFile& input, TextWriter& out);

struct WriteRule {
    bool tabs = false;  // apply the tab rule
    int tabWidth = 8;
    bool openLastLine = false;  // the text's last line goes on in the next part: no line end
};

// Writes the lines that start at position from, each up to its line end and followed by CR LF,
// while the next line's start lies before position to. The first line is always written (an
// empty text gives one line end). Returns the writer's error (0 = success).
int writeLines(TextWriter& out, const TextStore& store, int from, int to, const WriteRule& rule);

// The temporary file a save writes first: created exclusively in a folder under the first free
// name of "YEAA.AAA", "YEAA.AAB", ... "YEZZ.ZZZ", and deleted by the destructor unless it has
// been renamed over its target.
class TempNotesFile {
public:
    TempNotesFile() = default;
    ~TempNotesFile() { discard(); }
    TempNotesFile(const TempNotesFile&) = delete;
    TempNotesFile& operator=(const TempNotesFile&) = delete;

    // folder is "" for the current folder, else it ends with '/' or '\'. 0 or errno.
    int create(const std::string& folder);
    bool isOpen() const { return writer_.isOpen(); }
    TextWriter& writer() { return writer_; }
    const std::string& path() const { return path_; }
    // Flushes, syncs and closes the file (which stays); 0 or errno.
    int finish() { return writer_.finish(); }
    // Renames the finished file over target in one step (replaceFile); 0 or errno. Afterwards
    // the file is no longer this object's.
    int renameOver(std::string_view target);
    // Opens the file again and cuts it back to length, to be written on from there; 0 or errno.
    int reopenAt(std::uint64_t length);
    // Closes and deletes the file (nothing when there is none).
    void discard();
    bool exists() const { return !path_.empty(); }

private:
    TextWriter writer_;
    std::string path_;
};

// The folder part of a path ("" when it has none), ending with its separator.
std::string folderOf(std::string_view path);

// Why notes cannot be edited under a path. tbnotes only edits what it can save back under the
// same name, and never replaces a file it has not read whole.
struct Refusal {
    std::string reason;  // short enough for the status line: "it has more than one dot"
    bool nameRule;       // the name itself breaks the rule of kNamesThatWork
};
inline constexpr std::string_view kNamesThatWork =
    "Names that work are DOS names: 1 to 8 characters, then if wanted a dot and\n"
    "1 to 3 more (logofile, notes.txt, NOTES.TXT), without blanks, control\n"
    "characters or any of \"*+,/:;<=>?[\\]|; a folder may come first\n"
    "(sub/notes.txt, /home/me/notes).";
// Nothing when the path can be edited: at most 79 characters; its last component a DOS name as
// it stands (dosfs::fitsEightThree), other than the null device; its folder part, if any, an
// existing folder; and the name either missing (a new file) or a regular file that can be
// opened for reading. The folder part is taken as platform/dosfs resolves it. An empty path
// is refused too ("no file name").
std::optional<Refusal> refusalOf(std::string_view path);

}  // namespace tb::notes
