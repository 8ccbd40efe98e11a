// The archiver's error routine and its guarded file opens.
#include "archiver/run_state.h"

#include <cerrno>

#include "archiver/names.h"
#include "platform/cpu_count.h"
#include "platform/dosfs.h"
#include "platform/signals.h"

namespace tb::archiver {

Run::Run(Terminal& terminal, CommandLine parsed)
    : screen(terminal), progress(screen), line(std::move(parsed)) {
    codec.progress = &progress;
    codec.cores = tb::usableCores();
}

bool isAccessRefused(int error) {
    return error == EACCES || error == EPERM || error == ETXTBSY || error == EBUSY;
}

// The cleanup, in this order: the message window; a failed copy back loses its half-written
// copy (the archive under its own name is the old one, whole); the message; the working file
// (E's work file, or the pager file this run was creating); the archive stream; the temporary
// archive (kept only during a copy back, when it is the one complete new copy). The archive
// itself is never touched: it is replaced only by the one rename that ends an update.
void Run::fatalError(Message message, std::optional<std::string_view> name) {
    screen.selectMessageWindow();
    if (copyBack) {
        screen.err("\n" + std::string(messageText(Message::CopyBackFailed)) + "\n");
        archive.discard();
        if (copyExists) dosfs::remove(copyName);
        copyExists = false;
    }
    std::string text = "\n" + std::string(messageText(message));
    if (name) text += " : '" + std::string(*name) + "'";
    screen.err(text + "\n");
    // The output file goes also when its slot is already closed: a failed final flush or close
    // leaves a half-written file behind.
    working.discard();
    output.abandon();
    if (workingIsOutput) dosfs::remove(outputPath);
    workingIsOutput = false;
    archive.discard();
    if (temporary.isOpen() || temporaryExists) {
        temporary.discard();
        if (!copyBack) {
            dosfs::remove(temporaryName);
            temporaryExists = false;
        }
    }
    throw FatalExit{copyBack ? 3 : 2};
}

void Run::reportUnmatched() {
    for (const SelectionEntry& entry : line.selection) {
        if (entry.matches != 0) continue;
        std::string name = entry.directory;
        patternToName(name, entry.pattern);
        screen.err(std::string(messageText(Message::NameUnmatched)) + " : '" + name + "'\n");
        exitStatus = 1;
    }
}

void Run::checkBreak() {
    if (takeInterrupt() || terminationRequested()) fatalError(Message::Interrupted);
}

void Run::check(const engine::CodecResult& result) {
    if (result.ok()) return;
    if (result.name.empty()) fatalError(messageFor(result.error));
    fatalError(messageFor(result.error), result.name);
}

int Run::openOrFail(std::string_view path, OpenMode mode, Message error,
                    std::optional<std::string_view> shown) {
    int fd = mode == OpenMode::Read    ? dosfs::openRead(path)
             : mode == OpenMode::Write ? dosfs::openWrite(path)
                                       : dosfs::createExclusive(path);
    if (fd >= 0) return fd;
    fatalError(isAccessRefused(-fd) ? Message::AccessRefused : error, shown.value_or(path));
}

}  // namespace tb::archiver
