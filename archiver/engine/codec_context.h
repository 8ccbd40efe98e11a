// The state that the archiver's driver and its coding engine share for one entry: byte streams,
// counters, the running CRC-16, names for error reports, and the progress count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tb::engine {

// Where the engine reads bytes from. The driver plugs in a file, an archive positioned at an
// entry, or memory. read() may be asked for any count (up to 40960 at once) and returns how many
// bytes it delivered; fewer than asked means the end of the data or a failed read (the engine
// treats both the same way: see each operation).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(std::uint8_t* data, std::size_t count) = 0;
};

// Where the engine writes bytes. write() returns true only when all count bytes were written.
// A sink that must never fail (the standard output, whose failures are not reported) simply
// returns true. cutHere() cuts the output off at its current position (the driver's ftruncate);
// copyBlock calls it after a copy so that a stored entry that overwrote longer coded bytes leaves
// no trace of them. It returns false when the cut failed.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const std::uint8_t* data, std::size_t count) = 0;
    virtual bool cutHere() { return true; }
};

// The driver's side of the progress display and of Ctrl-Break.
class ProgressHook {
public:
    virtual ~ProgressHook() = default;
    // Shows one tick (column check and the "0" on the standard error stream). Called by
    // progressTick only when a tick is due.
    virtual void showTick() = 0;
    // Asked once per block (every crc16Update with bytes, every copyBlock chunk). True stops the
    // operation at once with EngineError::Interrupted; the driver then runs its cleanup.
    virtual bool interrupted() { return false; }
};

// Why an engine operation failed. The driver decides how each is shown (tbcrush: by the
// numbers of its message table).
enum class EngineError {
    None,         // success
    ShortRead,    // copyBlock read fewer bytes than asked (name: input_name)
    WriteFailed,  // a write, or the cut after a copy, failed (name: output_name)
    NoMemory,     // the coder's tables could not be had (no name)
    Interrupted,  // ProgressHook::interrupted() answered true (no name)
};

// What an engine operation returns: the failure, if any, and the name that goes with it
// (empty: none).
struct CodecResult {
    EngineError error = EngineError::None;
    std::string name;
    bool ok() const { return error == EngineError::None; }
};

// How decodeStream hands produced bytes to out: in blocks of 4096 (a file, the null device, a
// pager file), or one byte at a time (the console, which has no buffer; each byte then passes
// crc16Update, and progressTick, by itself).
enum class OutputBuffering { Blocks, PerByte };

// The engine's fixed tables: the text ring (whose 59 mirror bytes outlive an entry), the match
// finder's trees, the adaptive Huffman model and the stream buffers. Opaque to the driver; made
// on first use by encodeStream or decodeStream and kept for the rest of the run.
struct CodecWorkspace;
struct CodecWorkspaceDeleter {
    void operator()(CodecWorkspace* workspace) const;
};

// One per run. The driver sets in, out, remaining, crc, packed_size, the names and the flags
// before each call of encodeStream, decodeStream or copyBlock; the engine updates remaining,
// packed_size, crc and the progress counters. The streams and the hook are not owned.
struct CodecContext {
    ByteSource* in = nullptr;       // what the engine or copyBlock reads
    ByteSink* out = nullptr;        // what the engine or copyBlock writes
    std::uint32_t remaining = 0;    // bytes still to read (packing) or to produce (expanding)
    std::uint32_t packed_size = 0;  // bytes the compressor wrote for the current entry
    std::uint16_t crc = 0;          // running CRC-16 (see crc16Update)
    std::string input_name;         // given with error 13
    std::string output_name;        // given with error 14
    bool test_only = false;         // T: decodeStream and copyBlock write nothing
    bool copy_with_crc = false;     // copyBlock takes the CRC and uses 4096-byte chunks
    OutputBuffering out_buffering = OutputBuffering::Blocks;
    // Threads encodeStream may use: 0 lets it choose (finderThreadsFor), 1 keeps it on the
    // calling thread, n > 1 uses n - 1 finder threads (at most five) whatever the entry's size.
    // The bytes are the same; decodeStream always runs on the calling thread.
    unsigned coder_threads = 0;
    // Cores the process may run on (the driver reads its affinity mask); 0 takes
    // std::thread::hardware_concurrency(), which counts every core of the machine.
    unsigned cores = 0;

    // Progress count (see startProgressCount and progressTick).
    std::uint16_t blocks_total = 0;    // 4096-byte blocks of the current entry
    std::uint16_t ticks_done = 0;      // blocks seen so far
    std::uint16_t next_tick = 0;       // block count at which the next tick is due; 0xFFFF: none
    ProgressHook* progress = nullptr;  // may be null: no ticks shown, never interrupted

    std::unique_ptr<CodecWorkspace, CodecWorkspaceDeleter> workspace;
};

enum class Ticks { Shown, Hidden };

// Resets the progress count for one entry of the given uncompressed size: blocks_total =
// (size + 4095) / 4096 (32-bit arithmetic, kept to 16 bits), ticks_done = 0, next_tick = 0, or
// 0xFFFF with Ticks::Hidden (the n switch). The driver's beginProgress draws the label and the
// dots (min(blocks_total, 64) of them) and calls this.
void startProgressCount(CodecContext& ctx, std::uint32_t size, Ticks ticks);

// One block has passed: ticks_done grows by one; when its old value k has reached next_tick,
// ctx.progress->showTick() runs and next_tick becomes k + 1 (at most 64 blocks) or
// ((k * 64 + blocks_total - 1) / blocks_total + 1) * blocks_total / 64, so that an entry of more
// than 64 blocks gets exactly 64 ticks. Called by crc16Update.
void progressTick(CodecContext& ctx);

}  // namespace tb::engine
