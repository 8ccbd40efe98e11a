// The browsers' main frame.
#include "browse/program.h"

#include <cstdio>
#include <memory>
#include <string>

#include "browse/parking.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace tb::browse {

int browserMain(std::string_view program,
                const std::function<int(Terminal&, const std::string& parkedNotes)>& flow) {
    const std::string name(program);
    installSignalFlags();
    NotesParking parking;
    if (parking.park() == NotesParking::Result::Failed) {
        std::fprintf(stderr, "%s: logofile cannot be parked (%s), so nothing was started\n",
                     name.c_str(), parking.error().c_str());
        return 1;
    }
    int code = 1;
    {
        std::string error;
        std::unique_ptr<Terminal> terminal = openTerminal(KeysNeeded::Yes, error);
        if (!terminal) {
            if (error.empty()) error = "a terminal of at least 80 x 25 is needed to run in";
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        } else {
            try {
                code = flow(*terminal, parking.parkedAs());
                terminal->shutdown();
            } catch (const ProgramEnd& end) {
                code = end.code;
            }
        }
    }
    if (!parking.giveBack())
        std::fprintf(stderr, "%s: your notes keep the name %s, as a logofile is in the way\n",
                     name.c_str(), parking.parkedAs().c_str());
    return code;
}

}  // namespace tb::browse
