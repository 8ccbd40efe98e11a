// The sorted list of files collected for an update.
#include "archiver/file_list.h"

#include <algorithm>

#include "archiver/names.h"

namespace tb::archiver {

// Keeps the records of an update sorted and free of duplicates by using one comparison both for
// the binary search and for the test of equality.
int compareArchiveOrder(std::string_view baseA, std::string_view storedA, std::string_view baseB,
                        std::string_view storedB) {
    int order = mbCompare(baseA, baseB);
    if (order != 0) return order;
    // The length decides before the text: with equal base names, Z\A.TXT (7 bytes) precedes
    // AB\A.TXT (8 bytes).
    if (storedA.size() != storedB.size()) return storedA.size() < storedB.size() ? -1 : 1;
    return mbCompare(storedA, storedB);
}

FileList::Added FileList::add(FileRecord record) {
    auto place = std::lower_bound(
        records_.begin(), records_.end(), record, [](const FileRecord& a, const FileRecord& b) {
            return compareArchiveOrder(a.baseName(), a.storedName(), b.baseName(), b.storedName()) <
                   0;
        });
    // The search stops at the first record not ordered before the new one, so an equal record can
    // stand only here.
    if (place != records_.end() &&
        compareArchiveOrder(place->baseName(), place->storedName(), record.baseName(),
                            record.storedName()) == 0) {
        return mbCompare(place->path, record.path) == 0 ? Added::AlreadyThere : Added::NameClash;
    }
    records_.insert(place, std::move(record));
    return Added::New;
}

}  // namespace tb::archiver
