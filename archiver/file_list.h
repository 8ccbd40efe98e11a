// The files collected for one update (A, U, M), kept in the order the new archive stores them:
// by base name, then by the length of the stored name, then by the stored name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tb::archiver {

// One collected file: the path used to open it, where its base name starts in it and where the
// name stored in the archive starts in it.
struct FileRecord {
    std::string path;
    std::size_t baseOffset = 0;
    std::size_t storedOffset = 0;
    std::string_view baseName() const { return std::string_view(path).substr(baseOffset); }
    std::string_view storedName() const { return std::string_view(path).substr(storedOffset); }
};

// The archive order of two names: base names (mbCompare), then the lengths of the stored names,
// then the stored names (mbCompare). Negative when the first comes first, 0 when equal.
int compareArchiveOrder(std::string_view baseA, std::string_view storedA, std::string_view baseB,
                        std::string_view storedB);

class FileList {
public:
    enum class Added { New, AlreadyThere, NameClash };

    // Inserts record at its place. AlreadyThere (nothing added) when a record with the same
    // stored name and the same path exists; NameClash (nothing added) when one with the same
    // stored name has a different path.
    Added add(FileRecord record);

    const std::vector<FileRecord>& records() const { return records_; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

private:
    std::vector<FileRecord> records_;
};

}  // namespace tb::archiver
