// The files of a folder that match a DOS pattern at one moment, so that a tidy-up deletes only
// the files made since (the disk images the suite's own children wrote, partial ones included),
// never one that the user keeps there.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class NewFiles {
public:
    // Notes the files matching the pattern ("*.img") now, as a search with mask 0 finds them.
    explicit NewFiles(std::string pattern);

    // Deletes the matching files that were not there when this was made. Returns the names
    // that could not be deleted (empty when all went).
    std::vector<std::string> deleteNew() const;

    // The matching files that were not there when this was made (upper-case 8.3 names).
    std::vector<std::string> made() const;

private:
    std::string pattern_;
    std::set<std::string> before_;
};

}  // namespace tb
