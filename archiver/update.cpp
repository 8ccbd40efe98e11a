// Writing archives: collecting files, merging them with the old archive's entries, packing each
// one, and the swap of the new archive for the old one.
#include "archiver/update.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "archiver/names.h"
#include "platform/beneath.h"
#include "platform/dosfs.h"
#include "platform/durable.h"
#include "platform/fd.h"

namespace tb::archiver {

namespace {

constexpr std::size_t kMaxSearchPath = 80;
constexpr std::string_view kTemporaryFile = "moxen.)2(";

// State of one collection: the search attribute, where the list goes, and the files never
// collected (by device and inode, whatever name, link or case reaches them).
struct Collector {
    Run& run;
    FileList& files;
    std::uint8_t attributes;
    std::set<std::pair<std::uint64_t, std::uint64_t>> excluded;
};

// Adds one found file to the list; false when it is one of the excluded files, which then
// counts as not found.
bool addFile(Collector& c, const std::string& path, std::size_t storedStart,
             const std::string& found) {
    if (found.find("MOXEN.)1(") != std::string::npos ||
        found.find("MOXEN.)2(") != std::string::npos)
        return true;
    if (!c.excluded.empty()) {
        std::optional<durable::FileStamp> stamp = durable::stampOfPath(path + found);
        if (stamp && c.excluded.contains({stamp->device, stamp->inode})) return false;
    }
    FileRecord record;
    record.path = path + found;
    record.baseOffset = path.size();
    record.storedOffset =
        c.run.switches().withPaths() ? std::min(storedStart, path.size()) : path.size();
    std::string stored(record.storedName());
    if (stored.size() > engine::kMaxStoredName) c.run.fatalError(Message::PathTooLong, stored);
    if (c.files.add(std::move(record)) == FileList::Added::NameClash)
        c.run.fatalError(Message::NameStoredTwice, stored);
    return true;
}

// Adds the files below path (and, with r, its subdirectories); pattern empty: every file.
std::uint32_t searchTree(Collector& c, std::string path, std::size_t storedStart,
                         const std::string& pattern) {
    if (c.run.switches().recursion() == Recursion::Subdirectories ||
        (!path.empty() && path.back() == '\\'))
        path += "*.*";
    std::string search = path;
    cutToDirectory(path);
    std::uint32_t found = 0;
    dosfs::Finder finder;
    dosfs::FindEntry entry;
    for (bool more = finder.first(search, c.attributes, entry); more; more = finder.next(entry)) {
        c.run.checkBreak();
        if (entry.attributes & dosfs::attr::Directory) {
            if (entry.name.empty() || entry.name[0] == '.') continue;
            // A link to a folder is not entered: it may lead out of the tree (whose files M
            // would then delete) or round in a loop.
            if (beneath::isSymbolicLink(path + entry.name)) continue;
            std::string below = path + entry.name + "\\";
            if (below.size() > kMaxSearchPath) c.run.fatalError(Message::PathTooLong, below);
            found += searchTree(c, below, storedStart, pattern);
            continue;
        }
        std::string name = entry.name;
        if (!pattern.empty() && !patternMatches(pattern, makePattern(name))) continue;
        if (addFile(c, path, storedStart, entry.name)) ++found;
    }
    return found;
}

}  // namespace

std::uint32_t collectFiles(Run& run, FileList& files) {
    SwitchSet& sw = run.switches();
    Collector c{run, files, static_cast<std::uint8_t>(sw.everyAttribute() ? 7 : 0), {}};
    // The archive being updated would be stored inside itself, and M would delete it.
    if (run.archive.isOpen()) {
        if (std::optional<durable::FileStamp> archive = durable::stampOf(run.archive.descriptor()))
            c.excluded.insert({archive->device, archive->inode});
    }
    if (sw.recursion() != Recursion::NamedDirectoryOnly) c.attributes |= dosfs::attr::Directory;
    const std::string base = run.line.baseDirectory.value_or("");
    std::uint32_t total = 0;
    for (SelectionEntry& selected : run.line.selection) {
        std::string path;
        std::size_t storedStart = 0;
        const std::string& dir = selected.directory;
        bool drive = dir.size() >= 2 && dir[1] == ':' &&
                     ((dir[0] >= 'A' && dir[0] <= 'Z') || (dir[0] >= 'a' && dir[0] <= 'z'));
        if (drive) {
            path = dir;
            storedStart = 2;
        } else {
            path = base + dir;
            storedStart = base.size();
        }
        std::uint32_t found = 0;
        if (sw.recursion() == Recursion::Subdirectories) {
            found = searchTree(c, path, storedStart, selected.pattern);
        } else {
            patternToName(path, selected.pattern);
            if (sw.recursion() == Recursion::WholeSubtrees) {
                found = searchTree(c, path, storedStart, "");
            } else {
                std::string search = path;
                cutToDirectory(path);
                dosfs::Finder finder;
                dosfs::FindEntry entry;
                for (bool more = finder.first(search, c.attributes, entry); more;
                     more = finder.next(entry)) {
                    run.checkBreak();
                    if (addFile(c, path, storedStart, entry.name)) ++found;
                }
            }
        }
        selected.matches = found;
        total += found;
    }
    return total;
}

namespace {

// The merge of the old archive's entries with the collected files.
struct Merge {
    Merge(Run& r, const FileList& f, bool old) : run(r), files(f), oldArchive(old) {}
    Run& run;
    const FileList& files;
    bool oldArchive;
    std::size_t nextRecord = 0;
    const FileRecord* record = nullptr;  // the current file, its source open
    std::optional<engine::EntryHeader> fileHeader;
    durable::FileStamp sourceStamp;          // the source as it was opened
    std::vector<durable::FileStamp> opened;  // every record's source as it was opened
    std::uint32_t fileDateTime = 0;
    engine::EntryHeader oldHeader;
    std::optional<engine::HeaderNames> oldNames;  // the current old entry, if any
    std::uint32_t newest = 0;
    std::uint32_t packed = 0;
};

// Reads the next header of the old archive. A header that cannot be accepted where neither the
// end mark nor the end of the file stands means a damaged archive: error 11, nothing changed.
// So does an end mark with more bytes after it: the entries there would be dropped.
void readOldHeader(Merge& m) {
    Run& run = m.run;
    m.run.checkBreak();
    std::uint64_t start = run.archive.position();
    m.oldNames = engine::readHeader(run.archive, m.oldHeader);
    if (m.oldNames) return;
    std::uint8_t first[2] = {0, 0};
    if (!run.archive.seek(start)) run.fatalError(Message::ShortRead, run.archiveName);
    std::size_t got = run.archive.read(first, 2);
    // A failed read is no end of the archive: the entries after it would be lost.
    if (run.archive.failed()) run.fatalError(Message::ShortRead, run.archiveName);
    if (got >= 1 && (first[0] != 0 || got == 2))
        run.fatalError(Message::NothingFound, run.archiveName);
}

void closeSource(Merge& m) {
    m.run.working.discard();
    m.record = nullptr;
}

// Takes the next record and opens its source; prepares the header for writing it.
void openNextSource(Merge& m) {
    Run& run = m.run;
    if (m.nextRecord >= m.files.size()) {
        m.record = nullptr;
        return;
    }
    run.checkBreak();
    m.record = &m.files.records()[m.nextRecord++];
    const std::string& path = m.record->path;
    std::uint8_t attributes = 0;
    dosfs::getAttributes(path, attributes);
    run.working.attach(run.openOrFail(path, OpenMode::Read, Message::ShortRead));
    run.workingIsOutput = false;
    std::optional<durable::FileStamp> stamp = durable::stampOf(run.working.descriptor());
    if (!stamp) run.fatalError(Message::ShortRead, path);
    // An entry's sizes are 32-bit: a larger file cannot be stored (message 13 alone would say
    // that it could not be read).
    if (stamp->size > UINT32_MAX) {
        run.screen.err("Too large for an archive entry (4 GB at most) : '" + path + "'\n");
        run.fatalError(Message::ShortRead, path);
    }
    // The date of the file opened, not of what the name may lead to a moment later.
    std::uint16_t date = 0, time = 0;
    dosfs::packDateTime(static_cast<std::time_t>(stamp->modifiedNs / 1000000000), date, time);
    m.sourceStamp = *stamp;
    m.opened.resize(m.files.size());
    m.opened[m.nextRecord - 1] = *stamp;
    std::uint64_t size = stamp->size;
    m.fileHeader = engine::EntryHeader::forFile(
        m.record->storedName(), static_cast<std::uint32_t>(size), time, date, attributes);
    if (!m.fileHeader) run.fatalError(Message::PathTooLong, m.record->storedName());
    m.fileDateTime = m.fileHeader->dateTime();
    run.codec.remaining = static_cast<std::uint32_t>(size);
    run.codec.packed_size = 0;
}

void packEntry(Merge& m) {
    Run& run = m.run;
    engine::EntryHeader& header = *m.fileHeader;
    m.newest = std::max(m.newest, header.dateTime());
    std::uint32_t fileSize = header.fileSize();
    run.progress.begin(run.codec, fileSize, "Packing ",
                       run.switches().ticksHidden() ? engine::Ticks::Hidden : engine::Ticks::Shown);
    std::uint64_t headerAt = run.temporary.position();
    run.check(engine::writeHeader(run.temporary, header, run.temporaryName));
    run.codec.in = &run.working;
    run.codec.out = &run.temporary;
    run.codec.input_name = m.record->path;
    run.codec.output_name = run.temporaryName;
    run.codec.crc = 0;
    run.codec.packed_size = 0;
    run.codec.remaining = fileSize;
    run.codec.copy_with_crc = false;
    run.codec.test_only = false;
    run.check(engine::encodeStream(run.codec));
    // The coder takes a failed read for the end of the file: the entry would be cut short. A
    // source that grew or shrank while it was read would give an entry whose CRC fails.
    if (run.working.failed() || run.working.position() != fileSize)
        run.fatalError(Message::ShortRead, m.record->path);
    std::uint32_t packedSize = run.codec.packed_size;
    header.setPackedSize(packedSize);
    header.setCrc(run.codec.crc);
    bool stored = fileSize <= packedSize;
    if (stored) {
        header.setMethod(engine::kMethodStored);
        header.setPackedSize(fileSize);
    }
    header.seal();
    std::uint64_t end = run.temporary.position();
    if (!run.temporary.seek(headerAt)) run.fatalError(Message::WriteFailed, run.temporaryName);
    run.check(engine::writeHeader(run.temporary, header, run.temporaryName));
    if (stored) {
        if (!run.working.seek(0)) run.fatalError(Message::ShortRead, m.record->path);
        run.codec.in = &run.working;
        run.codec.out = &run.temporary;
        run.check(engine::copyBlock(run.codec, fileSize));
        // An empty file leaves the coded bytes (none) behind; cut after the header anyway.
        if (fileSize == 0 && !run.temporary.cutHere())
            run.fatalError(Message::WriteFailed, run.temporaryName);
    } else if (!run.temporary.seek(end)) {
        run.fatalError(Message::WriteFailed, run.temporaryName);
    }
    // Changed while it was packed (written to in place, same size or not, its modification
    // time put back or not): the entry may hold a mixture of old and new bytes. A new
    // status-change time that comes with a new count of names is the name going (a file
    // renamed over it, a delete), which leaves the bytes read as they were.
    std::optional<durable::FileStamp> after = durable::stampOf(run.working.descriptor());
    const durable::FileStamp& before = m.sourceStamp;
    if (!after || after->size != before.size || after->modifiedNs != before.modifiedNs ||
        (after->changedNs != before.changedNs && after->links == before.links))
        run.fatalError(Message::ShortRead, m.record->path);
    char line[32];
    std::snprintf(line, sizeof line, "Packed(%3u%%)\n\r",
                  packedPercent(header.packedSize(), fileSize) / 10);
    run.screen.window("\n\r");
    run.screen.window(line);
}

void copyOldEntry(Merge& m) {
    Run& run = m.run;
    m.newest = std::max(m.newest, m.oldHeader.dateTime());
    run.check(engine::writeHeader(run.temporary, m.oldHeader, run.temporaryName));
    run.codec.in = &run.archive;
    run.codec.out = &run.temporary;
    run.codec.input_name = run.archiveName;
    run.codec.output_name = run.temporaryName;
    run.codec.copy_with_crc = false;
    run.codec.test_only = false;
    run.check(engine::copyBlock(run.codec, m.oldHeader.packedSize()));
}

std::uint32_t mergeUpdate(Merge& m) {
    if (m.oldArchive) readOldHeader(m);
    openNextSource(m);
    while (m.record || m.oldNames) {
        int order = 0;
        if (!m.record) {
            order = 1;
        } else if (!m.oldNames) {
            order = -1;
        } else {
            order = compareArchiveOrder(m.record->baseName(), m.record->storedName(),
                                        m.oldNames->baseName, m.oldNames->fullName);
        }
        bool replace = order == 0 &&
                       (m.run.switches().ignoreDates() || m.fileDateTime > m.oldHeader.dateTime());
        if (order < 0 || replace) {
            if (replace) {
                if (!m.run.archive.skip(m.oldHeader.packedSize()))
                    m.run.fatalError(Message::ShortRead, m.run.archiveName);
                readOldHeader(m);
            }
            packEntry(m);
            closeSource(m);
            ++m.packed;
            openNextSource(m);
        } else {
            if (order == 0) {
                closeSource(m);
                openNextSource(m);
            }
            copyOldEntry(m);
            readOldHeader(m);
        }
    }
    return m.packed;
}

void setNewestTime(Run& run, const std::string& path, std::uint32_t newest) {
    if (dosfs::setDateTime(path, static_cast<std::uint16_t>(newest >> 16),
                           static_cast<std::uint16_t>(newest & 0xFFFF)) != 0)
        run.screen.showStatus("Date not set", path);
}

// Gives the finished file at from the archive's name in one rename: over the old archive, or,
// when there was none, only if the name is still free. The folder is on the disk afterwards.
void installArchive(Run& run, const std::string& from, bool oldArchive) {
    int error = 0;
    if (oldArchive) {
        error = durable::replaceByRename(from, run.archiveFile);
    } else {
        error = dosfs::rename(from, run.archiveFile);
        if (error == 0) error = durable::syncFolderOf(run.archiveFile);
    }
    if (error != 0) run.fatalError(Message::ArchiveNotReplaced, run.archiveName);
}

// Writes out a finished archive file and flushes it to the disk; error 14 with its name.
void closeDurably(Run& run, FileStream& stream, const std::string& name, bool stamp,
                  std::uint32_t newest) {
    if (!stream.flush()) run.fatalError(Message::WriteFailed, name);
    if (stamp) setNewestTime(run, name, newest);
    if (fd::syncToDisk(stream.descriptor()) != 0 || !stream.close())
        run.fatalError(Message::WriteFailed, name);
}

// Puts the new archive in place: the end mark, the file flushed to the disk, then one rename
// over the old archive (with w and a work directory elsewhere, a copy beside the archive is
// made first and renamed). The archive's name holds a complete archive at every moment.
void finishUpdate(Run& run, std::uint32_t packed, std::uint32_t newest, bool oldArchive,
                  bool workElsewhere) {
    SwitchSet& sw = run.switches();
    run.archive.discard();
    run.reportUnmatched();
    if (packed == 0) {
        run.temporary.discard();
        dosfs::remove(run.temporaryName);
        run.temporaryExists = false;
        if (sw.datesTheArchive() && oldArchive) setNewestTime(run, run.archiveFile, newest);
        return;
    }
    const std::uint8_t endMark = 0;
    if (!run.temporary.write(&endMark, 1) || !run.temporary.flush())
        run.fatalError(Message::WriteFailed, run.temporaryName);
    std::uint64_t length = run.temporary.position();
    if (workElsewhere) {
        if (fd::syncToDisk(run.temporary.descriptor()) != 0 || !run.temporary.seek(0))
            run.fatalError(Message::WriteFailed, run.temporaryName);
        run.copyBack = true;
        run.codec.input_name = run.temporaryName;
        run.codec.output_name = run.archiveName;
        std::string directory = run.archiveFile;
        cutToDirectory(directory);
        run.copyName = directory + std::string(kTemporaryFile);
        run.archive.attach(
            run.openOrFail(run.copyName, OpenMode::Exclusive, Message::ArchiveNotReplaced));
        run.copyExists = true;
        std::optional<durable::FileStamp> mode = durable::stampOf(run.temporary.descriptor());
        if (!mode || durable::setMode(run.archive.descriptor(), mode->mode) != 0)
            run.fatalError(Message::WriteFailed, run.archiveName);
        run.screen.out("Copying Temp to Archive ...");
        run.codec.in = &run.temporary;
        run.codec.out = &run.archive;
        run.codec.copy_with_crc = false;
        run.check(engine::copyBlock(run.codec, static_cast<std::uint32_t>(length)));
        run.screen.out("\n");
        closeDurably(run, run.archive, run.copyName, sw.datesTheArchive(), newest);
        installArchive(run, run.copyName, oldArchive);
        run.copyExists = false;
        run.copyBack = false;
        run.temporary.discard();
        dosfs::remove(run.temporaryName);
        run.temporaryExists = false;
    } else {
        closeDurably(run, run.temporary, run.temporaryName, sw.datesTheArchive(), newest);
        installArchive(run, run.temporaryName, oldArchive);
        run.temporaryExists = false;
    }
}

// True when the file at path is a work file an update left: a regular file (no link), empty
// (made, and killed before its first bytes were written out), or beginning with an entry
// header as an update writes it (a name, the CRC field, a method of ours; the checksum and the
// packed size are filled in only once the entry is packed).
bool isLeftWorkFile(const std::string& path) {
    if (beneath::isSymbolicLink(path)) return false;
    std::optional<dosfs::FileInfo> info = dosfs::stat(path);
    if (!info || info->directory) return false;
    if (info->size == 0) return true;
    FileStream file;
    int fd = dosfs::openRead(path);
    if (fd < 0) return false;
    file.attach(fd);
    std::uint8_t bytes[engine::kHeaderBufferSize] = {};
    std::size_t got = file.read(bytes, sizeof bytes);
    file.discard();
    const std::size_t size = bytes[0];
    if (got < 7 || size + 2 > got || size > engine::kMaxHeaderSize || size < 23) return false;
    const std::size_t nameLength = bytes[21];
    const std::string_view method(reinterpret_cast<const char*>(&bytes[2]), 5);
    return nameLength > 0 && size - nameLength == 22 &&
           (method == engine::kMethodCoded || method == engine::kMethodStored);
}

// Waits for the locks of the archive's folder and, with w, of the work folder (in the order
// of their identities, so that two updates never wait for each other), then removes what a
// killed run left there. Returns true when the work folder is another folder.
bool lockFolders(Run& run, const std::string& directory) {
    SwitchSet& sw = run.switches();
    // A folder that cannot be opened cannot take the temporary archive either.
    auto openFailed = [&](int error, const std::string& folder) {
        if (isAccessRefused(error)) run.fatalError(Message::AccessRefused, run.archiveName);
        run.fatalError(Message::TemporaryNotCreated, folder + std::string(kTemporaryFile));
    };
    if (int error = run.archiveLock.open(directory)) openFailed(error, directory);
    bool workElsewhere = false;
    if (sw.inWorkDirectory()) {
        if (int error = run.workLock.open(sw.workDirectory)) openFailed(error, sw.workDirectory);
        workElsewhere = run.workLock.device() != run.archiveLock.device() ||
                        run.workLock.inode() != run.archiveLock.inode();
        if (!workElsewhere) run.workLock.unlock();
    }
    durable::FolderLock* order[2] = {&run.archiveLock, &run.workLock};
    if (workElsewhere && std::make_pair(run.workLock.device(), run.workLock.inode()) <
                             std::make_pair(run.archiveLock.device(), run.archiveLock.inode()))
        std::swap(order[0], order[1]);
    for (durable::FolderLock* lock : order) {
        if (!lock->isOpen()) continue;
        int error = 0;
        while ((error = lock->wait()) == EINTR) run.checkBreak();
        if (error != 0) run.fatalError(Message::AccessRefused, run.archiveName);
    }
    // With the locks held no other update can be using these work files: what a run that was
    // killed left behind goes (the archive under its name is whole without it). Anything else
    // under a work name is somebody's file: it stays, and the update does not start.
    std::vector<std::string> leftovers{directory + std::string(kTemporaryFile)};
    if (workElsewhere) leftovers.push_back(sw.workDirectory + std::string(kTemporaryFile));
    for (const std::string& leftover : leftovers) {
        if (!beneath::isSymbolicLink(leftover) && !dosfs::stat(leftover)) continue;
        if (!isLeftWorkFile(leftover)) {
            run.screen.err("Not a work file of tbcrush, kept : '" + leftover + "'\n");
            run.fatalError(Message::TemporaryNotCreated, leftover);
        }
        run.screen.err("Leftover work file removed : '" + leftover + "'\n");
        dosfs::remove(leftover);
    }
    return workElsewhere;
}

}  // namespace

namespace {

// The file the update works on: the archive's name, or where it leads when it is a symbolic
// link, found once here, so that the link stays a link and the file it names is the one read,
// locked and replaced. A link that leads where no archive can be made refuses the run.
void resolveArchiveFile(Run& run) {
    std::string target;
    if (beneath::linkTarget(run.archiveName, target) != 0) {
        run.screen.err("The link leads to no folder or name an archive can have : '" +
                       run.archiveName + "'\n");
        run.fatalError(Message::ArchiveNotOpened, run.archiveName);
    }
    run.archiveFile = target.empty() ? run.archiveName : target;
}

// M: deletes each collected file, but only while its name still leads to the very file that
// was opened for packing, unchanged since; a file put in its place or changed meanwhile is
// kept, and so is one that cannot be deleted (read-only, or in a folder that is): each is named
// on the standard error stream, and the exit status becomes 1. Two collected names of one file
// (hard links) are both deleted: the status-change time that deleting the first one gives the
// file, with one name fewer, is no change of its bytes.
void deleteSources(Run& run, const FileList& files, const std::vector<durable::FileStamp>& opened) {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> namesDeleted;
    for (std::size_t i = 0; i < files.size(); ++i) {
        run.checkBreak();
        const std::string& path = files.records()[i].path;
        std::optional<durable::FileStamp> now = durable::stampOfPath(path);
        if (!now || i >= opened.size()) {
            // A name already gone (deleted by someone else meanwhile) leaves nothing to do; one
            // that is there but cannot be looked at (a link whose file went, no permission)
            // cannot be told to be the file packed, so it is kept.
            if (!beneath::isSymbolicLink(path) && !dosfs::exists(path)) continue;
            run.screen.err("Cannot be checked, not deleted : '" + path + "'\n");
            run.exitStatus = 1;
            continue;
        }
        const durable::FileStamp& was = opened[i];
        auto deleted = namesDeleted.find({was.device, was.inode});
        durable::FileStamp expected = *now;
        if (deleted != namesDeleted.end() && now->links + deleted->second == was.links)
            expected.changedNs = was.changedNs;  // the names deleted here changed it
        if (!expected.sameFileUnchanged(was)) {
            run.screen.err("Changed since it was packed, not deleted : '" + path + "'\n");
            run.exitStatus = 1;
            continue;
        }
        const bool link = beneath::isSymbolicLink(path);
        // A name already gone (deleted by someone else meanwhile) leaves nothing to do.
        if (int error = dosfs::remove(path); error != 0 && error != ENOENT) {
            run.screen.err("Cannot be deleted (" + std::string(std::strerror(error)) +
                           "), kept : '" + path + "'\n");
            run.exitStatus = 1;
            continue;
        }
        if (!link) ++namesDeleted[{now->device, now->inode}];
    }
}

}  // namespace

void updateArchive(Run& run) {
    SwitchSet& sw = run.switches();
    resolveArchiveFile(run);
    std::string directory = run.archiveFile;
    cutToDirectory(directory);
    bool workElsewhere = lockFolders(run, directory);
    int fd = dosfs::openReadWrite(run.archiveFile);
    bool oldArchive = fd >= 0;
    unsigned oldMode = 0;
    if (oldArchive) {
        fd::UniqueFd writable(fd);  // opened only to see that the archive may be replaced
        writable.reset();
        run.archive.attach(run.openOrFail(run.archiveFile, OpenMode::Read,
                                          Message::ArchiveNotOpened, run.archiveName));
        run.codec.input_name = run.archiveName;
        std::optional<durable::FileStamp> stamp = durable::stampOf(run.archive.descriptor());
        if (!stamp) run.fatalError(Message::ArchiveNotOpened, run.archiveName);
        oldMode = stamp->mode;
    } else if (isAccessRefused(-fd) || -fd == EISDIR) {
        run.fatalError(Message::AccessRefused, run.archiveName);
    }
    FileList files;
    if (collectFiles(run, files) == 0) run.fatalError(Message::NothingFound);
    run.screen.showStatus(oldArchive ? "Updating   " : "Creating   ", run.archiveName);
    run.temporaryName =
        (sw.inWorkDirectory() ? sw.workDirectory : directory) + std::string(kTemporaryFile);
    run.temporary.attach(
        run.openOrFail(run.temporaryName, OpenMode::Exclusive, Message::TemporaryNotCreated));
    run.temporaryExists = true;
    // The new archive keeps the old one's permissions; a new one follows the umask.
    if (oldArchive && durable::setMode(run.temporary.descriptor(), oldMode) != 0)
        run.fatalError(Message::WriteFailed, run.temporaryName);
    run.codec.output_name = run.temporaryName;
    Merge merge(run, files, oldArchive);
    std::uint32_t packed = mergeUpdate(merge);
    finishUpdate(run, packed, merge.newest, oldArchive, workElsewhere);
    // The new archive, and the folder that names it, are on the disk: only now may a source
    // whose only other copy is in it go.
    if (run.line.command == Command::Move) deleteSources(run, files, merge.opened);
    run.workLock.unlock();
    run.archiveLock.unlock();
}

}  // namespace tb::archiver
