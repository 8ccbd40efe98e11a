#include "notes/notes_file.h"

#include <errno.h>

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/replace_file.h"

namespace tb::notes {

namespace {
constexpr std::size_t kReadSize = 65536;
constexpr std::size_t kLongestPath = 79;  // the name field holds 80 bytes with its zero
constexpr std::string_view kRefusedCharacters = "\"*+,/:;<=>?[\\]|";

// Why one name is not a DOS name as it stands; "" when it is.
std::string nameProblem(std::string_view name) {
    if (name.empty()) return "no file name after the folder";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ') return "it holds a blank";
        if (u < 0x20 || u == 0x7F) return "it holds a control character";
        if (kRefusedCharacters.find(c) != std::string_view::npos)
            return std::string("it holds the character ") + c;
    }
    if (name.front() == '.') return "it begins with a dot";
    if (std::count(name.begin(), name.end(), '.') > 1) return "it has more than one dot";
    if (!dosfs::fitsEightThree(name))
        return "longer than 8.3: it would become " + asciiLower(dosfs::mapComponent(name));
    if (dosfs::isNullDevice(name)) return "it is the null device, which keeps nothing";
    return {};
}
}  // namespace

int InputFile::open(std::string_view dosPath) {
    close();
    const int fd = dosfs::openRead(dosPath);
    if (fd < 0) return -fd;
    fd_.reset(fd);
    buffer_.resize(kReadSize);
    pos_ = length_ = 0;
    start_ = 0;
    error_ = 0;
    return 0;
}

int InputFile::peek() {
    if (pos_ < length_) return buffer_[pos_];
    if (!fd_.valid() || error_) return -1;
    start_ += length_;
    pos_ = length_ = 0;
    std::size_t got = 0;
    error_ = fd::readUpTo(fd_.get(), buffer_.data(), buffer_.size(), got);
    length_ = got;
    return pos_ < length_ ? buffer_[pos_] : -1;
}

int InputFile::seek(std::uint64_t offset) {
    error_ = 0;
    if (offset >= start_ && offset <= start_ + length_) {
        pos_ = static_cast<std::size_t>(offset - start_);
        return 0;
    }
    if (const int err = fd::seekTo(fd_.get(), offset)) return err;
    start_ = offset;
    pos_ = length_ = 0;
    return 0;
}

int TextWriter::write(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        if (buffer_.size() >= kBufferSize) flush();
        const std::size_t take = std::min(n, kBufferSize - buffer_.size());
        buffer_.insert(buffer_.end(), data, data + take);
        data += take;
        n -= take;
    }
    return error_;
}

int TextWriter::flush() {
    if (!buffer_.empty() && error_ == 0) {
        error_ = fd::writeAll(fd_.get(), buffer_.data(), buffer_.size());
        if (error_ == 0) written_ += buffer_.size();
    }
    buffer_.clear();
    return error_;
}

int TextWriter::cutBackTo(std::uint64_t length) {
    buffer_.clear();
    error_ = fd::truncateAt(fd_.get(), length);
    if (error_ == 0) error_ = fd::seekTo(fd_.get(), length);
    if (error_ == 0) written_ = length;
    return error_;
}

int TextWriter::finish() {
    flush();
    if (error_ == 0) error_ = fd::syncToDisk(fd_.get());
    const int closed = fd_.close();
    if (error_ == 0) error_ = closed;
    return error_;
}

void TextWriter::abandon() {
    buffer_.clear();
    fd_.reset();
}

PartEnd readPart(InputFile& input, TextStore& store, int tabWidth, bool& tabsSeen) {
    store.clear();
    std::uint8_t* text = store.bytes.data();
    int end = 1;
    int lineFirst = 1;  // position of the first character of the line being read
    PartEnd result = PartEnd::FileEnd;
    for (;;) {
        int c = input.peek();
        if (c < 0) {
            result = input.error() ? PartEnd::ReadError : PartEnd::FileEnd;
            break;
        }
        if (c == 26) {
            result = PartEnd::TextEnd;
            break;
        }
        if (end >= kMaxEnd) {
            result = PartEnd::StoreFull;
            break;
        }
        if (c == '\t') {
            const int blanks = tabWidth - (end - lineFirst) % tabWidth;
            if (end + blanks > kMaxEnd) {
                result = PartEnd::StoreFull;
                break;
            }
            input.get();
            tabsSeen = true;
            std::fill(text + end, text + end + blanks, ' ');
            end += blanks;
            continue;
        }
        input.get();
        if (c == '\r' && input.peek() == '\n') c = input.get();
        if (c == '\n' || c == 0) {
            // A zero byte is the store's line end, so it ends a line like a line feed does
            // and is counted as one; saved, it comes back as a line end.
            text[end++] = 0;
            ++store.lastLine;
            lineFirst = end;
            if (c == '\n' && end >= kPartLimit) {
                result = PartEnd::LineLimit;
                break;
            }
            continue;
        }
        text[end++] = static_cast<std::uint8_t>(c);
    }
    store.end = end;
    text[end] = 0;
    return result;
}

int copyRest(InputFile& input, TextWriter& out) {
    for (int c = input.get(); c >= 0; c = input.get()) {
        if (const int err = out.put(static_cast<std::uint8_t>(c))) return err;
    }
    return input.error() ? input.error() : out.error();
}

namespace {

// One line (its bytes, no line end) under the tabs rule.
void writeTabbed(TextWriter& out, const std::uint8_t* line, int length, int tabWidth) {
    while (length > 0 && line[length - 1] == ' ') --length;
    int pending = 0;  // blanks not yet written
    for (int i = 0; i < length; ++i) {
        const int column = i + 1;
        if (line[i] == ' ') {
            ++pending;
            if (column % tabWidth == 0) {
                out.put(pending >= 2 ? '\t' : ' ');
                pending = 0;
            }
            continue;
        }
        for (; pending > 0; --pending) out.put(' ');
        out.put(line[i]);
    }
}

}  // namespace

int writeLines(TextWriter& out, const TextStore& store, int from, int to, const WriteRule& rule) {
    const std::uint8_t* text = store.bytes.data();
    int start = from;
    do {
        const int zero = store.lineEnd(start - 1);
        const int length = zero - start;
        if (rule.tabs) {
            writeTabbed(out, text + start, length, rule.tabWidth);
        } else {
            out.write(text + start, static_cast<std::size_t>(length));
        }
        const bool last = zero + 1 >= to;
        if (!(last && rule.openLastLine && zero == store.end)) {
            out.put('\r');
            out.put('\n');
        }
        start = zero + 1;
        if (out.error()) return out.error();
    } while (start < to);
    return out.error();
}

int TempNotesFile::create(const std::string& folder) {
    discard();
    std::string name = "YEAA.AAA";
    for (;;) {
        const std::string path = folder + name;
        const int fd = dosfs::createExclusive(path);
        if (fd >= 0) {
            writer_ = TextWriter(fd::UniqueFd(fd));
            path_ = path;
            return 0;
        }
        if (fd != -EEXIST) return -fd;
        // The next name, the last letter changing fastest; the dot at place 4 stays.
        std::size_t place = 7;
        while (place >= 2) {
            if (place == 4) {
                --place;
                continue;
            }
            if (name[place] < 'Z') {
                ++name[place];
                break;
            }
            name[place] = 'A';
            --place;
        }
        if (place < 2) return EEXIST;  // every name is taken
    }
}

int TempNotesFile::renameOver(std::string_view target) {
    const int err = replaceFile(path_, target);
    if (err == 0) path_.clear();
    return err;
}

int TempNotesFile::reopenAt(std::uint64_t length) {
    if (!writer_.isOpen()) {
        const int fd = dosfs::openReadWrite(path_);
        if (fd < 0) return -fd;
        writer_ = TextWriter(fd::UniqueFd(fd));
    }
    return writer_.cutBackTo(length);
}

void TempNotesFile::discard() {
    writer_.abandon();
    if (!path_.empty()) dosfs::remove(path_);
    path_.clear();
}

std::optional<Refusal> refusalOf(std::string_view path) {
    if (path.empty()) return Refusal{"no file name", true};
    if (path.size() > kLongestPath) return Refusal{"it is longer than 79 characters", true};
    const std::string folder = folderOf(path);
    const std::string problem = nameProblem(path.substr(folder.size()));
    if (!problem.empty()) return Refusal{problem, true};
    if (!folder.empty()) {
        const std::optional<dosfs::FileInfo> info = dosfs::stat(folder);
        if (!info) return Refusal{"there is no folder " + folder, false};
        if (!info->directory) return Refusal{folder + " is not a folder", false};
    }
    const int fd = dosfs::openRead(path);
    if (fd >= 0) {
        fd::UniqueFd opened(fd);
        return std::nullopt;
    }
    switch (-fd) {
        case ENOENT:
            return std::nullopt;  // a new file
        case EISDIR:
            return Refusal{"it is a folder, not a file", false};
        case EINVAL:
            return Refusal{"it is not a regular file", false};
        default:
            return Refusal{"it cannot be read (" + std::string(std::strerror(-fd)) + ")", false};
    }
}

std::string folderOf(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

}  // namespace tb::notes
