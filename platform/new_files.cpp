/*
 * Takes a snapshot of the matching names at construction and later subtracts it from a fresh
 * search of the same pattern. Names alone are compared, so a file rewritten since under an old
 * name does not count as new.
 */
#include "platform/new_files.h"

#include "platform/dosfs.h"

namespace tb {

namespace {

std::set<std::string> matching(std::string_view pattern) {
    std::set<std::string> names;
    dosfs::Finder finder;
    dosfs::FindEntry e;
    for (bool more = finder.first(pattern, 0, e); more; more = finder.next(e)) names.insert(e.name);
    return names;
}

}  // namespace

NewFiles::NewFiles(std::string pattern)
    : pattern_(std::move(pattern)), before_(matching(pattern_)) {}

std::vector<std::string> NewFiles::made() const {
    std::vector<std::string> out;
    for (const std::string& name : matching(pattern_))
        if (!before_.count(name)) out.push_back(name);
    return out;
}

std::vector<std::string> NewFiles::deleteNew() const {
    std::vector<std::string> failed;
    // The search inside made() has finished before the first removal.
    for (const std::string& name : made())
        if (dosfs::remove(name) != 0) failed.push_back(name);
    return failed;
}

}  // namespace tb
