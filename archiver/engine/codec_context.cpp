// The progress count of the codec context and the making of its workspace.
#include "archiver/engine/codec_context.h"

#include <new>

#include "archiver/engine/workspace.h"

namespace tb::engine {

// The delete sits here because it needs the complete type, which the context's header only
// declares.
void CodecWorkspaceDeleter::operator()(CodecWorkspace* workspace) const { delete workspace; }

CodecWorkspace* workspaceOf(CodecContext& ctx) {
    // A failed allocation leaves the pointer null, so the caller gets null and a later call tries
    // again.
    if (!ctx.workspace) ctx.workspace.reset(new (std::nothrow) CodecWorkspace);
    return ctx.workspace.get();
}

void startProgressCount(CodecContext& ctx, std::uint32_t size, Ticks ticks) {
    ctx.blocks_total = static_cast<std::uint16_t>((size + 4095u) / 4096u);
    ctx.ticks_done = 0;
    ctx.next_tick = ticks == Ticks::Shown ? 0 : 0xFFFF;
}

void progressTick(CodecContext& ctx) {
    std::uint32_t k = ctx.ticks_done;
    ctx.ticks_done = static_cast<std::uint16_t>(k + 1);
    if (k < ctx.next_tick) return;
    if (ctx.progress) ctx.progress->showTick();
    std::uint32_t total = ctx.blocks_total;
    // With 100 blocks, k = 0, 1, 3 give 1, 3, 4. A total of 0 takes the first branch, which keeps
    // it out of the division.
    std::uint32_t next = total <= 64 ? k + 1 : ((k * 64 + total - 1) / total + 1) * total / 64;
    ctx.next_tick = static_cast<std::uint16_t>(next);
}

}  // namespace tb::engine
