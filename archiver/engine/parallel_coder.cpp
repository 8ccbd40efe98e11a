// The coder with finder threads: the text in one linear buffer, the finder threads working a
// chunk ahead of the token coding, and the two meeting at a barrier after every chunk.
#include "archiver/engine/parallel_coder.h"

#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "archiver/engine/match_finder.h"
#include "archiver/engine/workspace.h"

namespace tb::engine {

namespace {

// Positions count on from the ring's start without wrapping: the source's first byte is at
// 4036, and the 60 positions before it (the initial ring's last bytes) are in the trees first.
constexpr std::uint64_t kSourceStart = kFirstPosition;
constexpr std::uint64_t kFirstInserted = kFirstPosition - kMaxMatch;
constexpr std::uint64_t kChunk = kFinderRound;
constexpr std::size_t kResults = kChunk + kMaxMatch;
constexpr unsigned kMaxFinders = 5;
constexpr std::uint32_t kLongEntry = 65536;
// Bytes past the source's end that keys and the three bytes of a slot may read.
constexpr std::size_t kTail = 64;
// The buffer holds the chunk being coded, the one being searched, the one being read (with the
// 59 key bytes behind it), one more block that a read may bring, and the tail.
constexpr std::size_t kTextSize = 3 * kChunk + kFirstPosition + kStreamBlock + kTail;

// The start of chunk k.
constexpr std::uint64_t chunkStart(std::uint64_t k) {
    return k == 0 ? kFirstInserted : kSourceStart + k * kChunk;
}

// Which finder thread keeps a slot's tree: a multiplicative hash spreads the slots evenly.
unsigned finderOf(unsigned slot, unsigned finders) {
    std::uint32_t mixed = (slot * 0x9E3779B1u) >> 16;
    return static_cast<unsigned>((mixed * finders) >> 16);
}

// The match found at a position: length in the low byte, position code above it.
std::uint32_t packMatch(const MatchFinder& finder) {
    return finder.matchLength() | finder.matchCode() << 8;
}

}  // namespace

struct FinderTables {
    struct Finder {
        explicit Finder(const TextRing& ring) : finder(ring) {}
        MatchFinder finder;
        std::array<std::uint32_t, kRingSize + 1> held{};
    };
    // Makes the tables of the first `count` finders that are not there yet; false when the
    // memory cannot be had.
    bool makeFinders(unsigned count, const TextRing& ring) {
        for (unsigned i = 0; i < count; ++i) {
            if (!finders[i]) finders[i].reset(new (std::nothrow) Finder(ring));
            if (!finders[i]) return false;
        }
        return true;
    }
    std::array<std::uint8_t, kTextSize> text{};
    // The match found at each position of a round, by whichever finder keeps its slot: one
    // array for the round being searched, one for the round being coded.
    std::array<std::array<std::uint32_t, kResults>, 2> results{};
    std::array<std::unique_ptr<Finder>, kMaxFinders> finders;
};

void FinderTablesDeleter::operator()(FinderTables* tables) const { delete tables; }

namespace {

// What the finder threads do in one round; written by the coding thread before the barrier
// that starts the round, read by the finders after it.
struct Round {
    const std::uint8_t* text = nullptr;  // the byte of position a is text[a - base]
    std::uint64_t base = 0;
    std::uint64_t from = 0, to = 0;  // the positions to remove-and-insert
    unsigned results = 0;            // which of the two result arrays to fill
    bool stop = false;
};

// Where the coding thread and the finder threads meet between rounds. Whoever arrives early
// sleeps at once rather than spin, so that it takes no core from the threads still at work.
class MeetingPoint {
public:
    explicit MeetingPoint(unsigned threads) : count_(threads) {}

    void arriveAndWait() {
        unsigned generation = generation_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 ==
            count_.load(std::memory_order_acquire)) {
            arrived_.store(0, std::memory_order_relaxed);
            generation_.fetch_add(1, std::memory_order_release);
            generation_.notify_all();
            return;
        }
        while (generation_.load(std::memory_order_acquire) == generation)
            generation_.wait(generation, std::memory_order_acquire);
    }
    // Fewer threads meet from now on (before the first meeting completes).
    void resize(unsigned threads) { count_.store(threads, std::memory_order_release); }

private:
    std::atomic<unsigned> count_;
    std::atomic<unsigned> arrived_{0};
    std::atomic<unsigned> generation_{0};
};

struct Meeting {
    explicit Meeting(unsigned threads) : start(threads), end(threads) {}
    MeetingPoint start;
    MeetingPoint end;
    Round round;
};

// One finder thread. For every position of every round whose slot is this thread's: the
// removals the coder makes up to it (of positions 4037 back), then its insertion and the match
// found there. The trees of this thread see no other operations, so the removals of its own
// positions can wait until its next insertion. The rounds follow one another without a gap.
void runFinder(FinderTables& tables, unsigned index, unsigned finders, Meeting& meeting) {
    FinderTables::Finder& self = *tables.finders[index];
    MatchFinder& finder = self.finder;
    finder.clear();
    // This thread's positions still in a tree (or replaced), oldest first: never more than the
    // 4037 that the window holds. Kept to 32 bits: only differences of less than 2^32 are
    // taken.
    std::array<std::uint32_t, kRingSize + 1>& held = self.held;
    std::size_t oldest = 0, count = 0;
    auto hold = [&](std::uint64_t a) {
        std::size_t slot = oldest + count;
        held[slot > kRingSize ? slot - kRingSize - 1 : slot] = static_cast<std::uint32_t>(a);
        ++count;
    };
    // Removes the positions whose removal comes before position a's insertion.
    auto removeBefore = [&](std::uint64_t a) {
        while (count > 0 && static_cast<std::uint32_t>(a) - held[oldest] >= kSourceStart + 1) {
            finder.deleteNode(static_cast<unsigned>(held[oldest]) & kRingMask);
            oldest = oldest == kRingSize ? 0 : oldest + 1;
            --count;
        }
    };
    // Inside a run of one byte value, each position takes the place of the one before it in
    // the run's tree; the places are taken in one step when the run ends, or when this thread
    // next touches a tree, or at the end of the round (the text moves between rounds).
    bool inRun = false;
    std::uint64_t runStart = 0, runEnd = 0;  // the position replaced, and the newest one
    auto endRun = [&](const Round& round) {
        if (!inRun) return;
        removeBefore(runEnd);
        finder.replaceAt(runEnd, round.text + (runEnd - round.base),
                         static_cast<unsigned>(runStart) & kRingMask);
        hold(runEnd);
        inRun = false;
    };
    auto insertHere = [&](std::uint64_t a, const std::uint8_t* at, const Round& round) {
        endRun(round);
        removeBefore(a);
        finder.insertAndFindAt(a, at);
        hold(a);
    };
    // Equal neighbours ending at a + 59: when 60 or more, the 61 bytes from a - 1 are all one
    // value and a's key equals that of a - 1.
    unsigned same = 0;
    constexpr std::uint32_t kRepeatMatch = kMaxMatch;  // 60 bytes at distance 1
    constexpr std::uint64_t kLongestRun = 2048;
    for (;;) {
        meeting.start.arriveAndWait();
        const Round round = meeting.round;
        if (round.stop) return;
        auto& results = tables.results[round.results];
        std::uint64_t from = round.from;
        if (from == kFirstInserted && round.to > kSourceStart) {
            // The initial ring's last 60 positions go in first, the nearest one first.
            for (std::uint64_t a = kSourceStart; a-- > kFirstInserted;) {
                const std::uint8_t* at = round.text + (a - round.base);
                if (finderOf(MatchFinder::slotOf(at), finders) == index)
                    finder.insertAndFindAt(a, at);
            }
            // Their removals come oldest first, like those of all later positions.
            for (std::uint64_t a = kFirstInserted; a < kSourceStart; ++a)
                if (finder.contains(static_cast<unsigned>(a) & kRingMask)) hold(a);
            from = kSourceStart;
        }
        for (std::uint64_t a = from; a < round.to; ++a) {
            const std::uint8_t* at = round.text + (a - round.base);
            same = at[kMirror] == at[kMirror - 1] ? same + 1 : 0;
            if (finderOf(MatchFinder::slotOf(at), finders) != index) continue;
            if (same >= kMirror + 1) {
                // Well before a ring position comes round again, the run's newest position goes
                // into the tree and a new run starts from it.
                bool goesOn = inRun && runEnd == a - 1;
                if (goesOn && a - runStart >= kLongestRun) {
                    endRun(round);
                    goesOn = false;
                }
                if (!inRun) {
                    removeBefore(a);
                    if (finder.contains(static_cast<unsigned>(a - 1) & kRingMask)) {
                        inRun = goesOn = true;
                        runStart = a - 1;
                    }
                }
                if (goesOn) {
                    runEnd = a;
                    results[a - round.from] = kRepeatMatch;
                    continue;
                }
            }
            insertHere(a, at, round);
            results[a - round.from] = packMatch(finder);
        }
        endRun(round);
        meeting.end.arriveAndWait();
    }
}

// The coding thread's side: the text buffer, read ahead of the finders, and the token loop.
class ChunkCoder {
public:
    ChunkCoder(CodecWorkspace& ws, SourceBlocks& blocks, FinderTables& tables)
        : ws_(ws), blocks_(blocks), tables_(tables), text_(tables.text.data()) {}

    // The initial ring's bytes before the source, then the first block (read already).
    void begin(std::size_t firstBlock) {
        ws_.ring.fillPattern();
        std::memcpy(text_, ws_.ring.bytes.data(), kSourceStart);
        std::memcpy(text_ + kSourceStart, ws_.block.data(), firstBlock);
        filled_ = kSourceStart + firstBlock;
    }

    // Reads the source until the bytes before `target` are there or the source ends. False
    // when Ctrl-Break was seen.
    bool readUntil(std::uint64_t target) {
        while (!blocks_.ended() && filled_ < target) {
            std::size_t got = blocks_.readBlock(text_ + (filled_ - base_));
            filled_ += got;
            if (blocks_.interrupted()) return false;
            if (blocks_.ended()) endSource();
        }
        return true;
    }

    // Moves the buffer's start up to `base` (nothing before it is read again).
    void dropBefore(std::uint64_t base) {
        std::size_t shift = base - base_;
        std::memmove(text_, text_ + shift, filled_ + kTail - base);
        base_ = base;
    }

    // Where the source ends, as far as known now.
    std::uint64_t end() const {
        return blocks_.ended() ? filled_ : std::numeric_limits<std::uint64_t>::max();
    }

    // Codes the tokens that begin before `until`, with the matches the finders found in the
    // round that covered the positions from `from` on, into result array `results`.
    void codeTokens(std::uint64_t until, std::uint64_t from, unsigned results) {
        AdaptiveHuffman& model = ws_.model;
        BitWriter& writer = ws_.writer;
        std::uint64_t end = this->end();
        while (next_ < until) {
            const std::uint8_t* at = text_ + (next_ - base_);
            std::uint32_t match = tables_.results[results][next_ - from];
            unsigned length = match & 0xFF;
            std::uint64_t lookahead = std::min<std::uint64_t>(kMaxMatch, end - next_);
            if (length > lookahead) length = static_cast<unsigned>(lookahead);
            codeToken(model, writer, length, match >> 8, *at);
            next_ += length < kMinMatch ? 1 : length;
        }
    }
    std::uint64_t next() const { return next_; }
    const std::uint8_t* text() const { return text_; }
    std::uint64_t base() const { return base_; }

private:
    // At the source's end: the bytes a key reads past it are what the ring would still hold
    // there, those of 4096 positions before; and the ring's mirror bytes are left as the
    // single-threaded coder leaves them, for the next entry of the run.
    void endSource() {
        for (std::uint64_t x = filled_; x < filled_ + kTail; ++x)
            text_[x - base_] = text_[x - kRingSize - base_];
        for (unsigned m = 0; m < kMirror; ++m) {
            std::uint64_t last = m + kRingSize * ((filled_ - 1 - m) / kRingSize);
            ws_.ring.bytes[kRingSize + m] = text_[last - base_];
        }
    }

    CodecWorkspace& ws_;
    SourceBlocks& blocks_;
    FinderTables& tables_;
    std::uint8_t* text_;
    std::uint64_t base_ = 0;             // the position of text_[0]
    std::uint64_t filled_ = 0;           // positions before this one have their source byte
    std::uint64_t next_ = kSourceStart;  // the next token's position
};

FinderTables* finderTablesOf(CodecWorkspace& ws, unsigned finders) {
    if (!ws.finderTables) ws.finderTables.reset(new (std::nothrow) FinderTables);
    if (!ws.finderTables || !ws.finderTables->makeFinders(finders, ws.ring)) return nullptr;
    return ws.finderTables.get();
}

}  // namespace

unsigned finderThreadsFor(const CodecContext& ctx) {
    if (ctx.coder_threads == 1) return 0;
    if (ctx.coder_threads > 1) return std::min(ctx.coder_threads - 1, kMaxFinders);
    unsigned cores = ctx.cores != 0 ? ctx.cores : std::thread::hardware_concurrency();
    if (cores < 3 || ctx.remaining < kLongEntry) return 0;
    return std::min(cores - 1, kMaxFinders);
}

FinderOutcome encodeWithFinders(CodecContext& ctx, CodecWorkspace& ws, SourceBlocks& blocks,
                                unsigned finders) {
    // Linear positions stand for the ring only when the source fills the first block: a
    // shorter one leaves mirror bytes of the previous entry in some keys.
    std::size_t first = blocks.readBlock(ws.block.data());
    if (blocks.interrupted()) return {true, {EngineError::Interrupted, {}}, first};
    const FinderOutcome uncoded{false, {}, first};
    FinderTables* tables = first == kStreamBlock ? finderTablesOf(ws, finders) : nullptr;
    if (!tables) return uncoded;

    Meeting meeting(finders + 1);
    std::array<std::jthread, kMaxFinders> threads;
    unsigned started = 0;
    try {
        for (; started < finders; ++started)
            threads[started] =
                std::jthread(runFinder, std::ref(*tables), started, finders, std::ref(meeting));
    } catch (const std::exception&) {
        // Those that started leave at once; the entry is coded without them.
        meeting.start.resize(started + 1);
        meeting.round.stop = true;
        meeting.start.arriveAndWait();
        for (auto& t : threads)
            if (t.joinable()) t.join();
        return uncoded;
    }

    ChunkCoder coder(ws, blocks, *tables);
    coder.begin(first);
    bool going = coder.readUntil(chunkStart(1) + kMaxMatch);
    for (std::uint64_t k = 0; going; ++k) {
        if (k >= 1) coder.dropBefore(chunkStart(k - 1));
        Round& round = meeting.round;
        round.text = coder.text();
        round.base = coder.base();
        round.from = std::min(chunkStart(k), coder.end());
        round.to = std::min(chunkStart(k + 1), coder.end());
        round.results = static_cast<unsigned>(k % 2);
        meeting.start.arriveAndWait();
        if (k >= 1)
            coder.codeTokens(std::min(chunkStart(k), coder.end()), chunkStart(k - 1),
                             static_cast<unsigned>((k - 1) % 2));
        going = coder.readUntil(chunkStart(k + 2) + kMaxMatch);
        meeting.end.arriveAndWait();
        if (!going) break;
        if (ws.writer.failed() || coder.next() >= coder.end()) break;
    }
    meeting.round.stop = true;
    meeting.start.arriveAndWait();
    for (auto& t : threads)
        if (t.joinable()) t.join();
    if (!going) return {true, {EngineError::Interrupted, {}}, first};
    return {true, finishCoding(ctx, ws.writer), first};
}

}  // namespace tb::engine
