// The coder with its match search spread over finder threads. Each finder thread keeps the
// trees of some of the hash slots and finds the matches at their positions, one chunk of the
// text ahead of the token coding, which stays on the calling thread. The trees of different
// slots never meet, so every tree sees the same insertions and removals in the same order as in
// the single-threaded coder, and the coded bytes are the same.
#pragma once

#include <cstdint>
#include <memory>

#include "archiver/engine/coder_steps.h"

namespace tb::engine {

// Positions a finder thread handles between two meetings with the coding thread (the first
// round starts 60 positions early, with the initial ring's last positions). Longer rounds mean
// fewer meetings, each of which may wake every thread.
inline constexpr std::uint64_t kFinderRound = 65536;

// How many finder threads to use for the current entry: none with fewer than three cores or
// for an entry under 64 KB, else one fewer than the cores, at most five; ctx.coder_threads
// other than 0 asks for a number instead.
unsigned finderThreadsFor(const CodecContext& ctx);

// What encodeWithFinders did: coded the entry (result says how that ended), or left it to the
// single-threaded coder, with the first `primed` bytes of the source read into ws.block.
struct FinderOutcome {
    bool coded = false;
    CodecResult result;
    std::size_t primed = 0;
};

// Codes the entry with `finders` finder threads (model and writer reset). Leaves it uncoded
// (coded false) when the source ends within its first block, or when the threads or their
// tables cannot be had; the caller then codes it on its own thread from `primed` on.
FinderOutcome encodeWithFinders(CodecContext& ctx, CodecWorkspace& ws, SourceBlocks& blocks,
                                unsigned finders);

// The finder threads' tables, made on the first entry that uses them and kept for the run.
struct FinderTables;
struct FinderTablesDeleter {
    void operator()(FinderTables* tables) const;
};
using FinderTablesPtr = std::unique_ptr<FinderTables, FinderTablesDeleter>;

}  // namespace tb::engine
