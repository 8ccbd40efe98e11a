// The coding of "-lh5-" entries: a 4096-byte sliding window with matches of 3 to 60 bytes,
// whose tokens travel through an adaptive Huffman code. encodeStream packs one source,
// decodeStream expands one entry; both are bit-exact with every archive this system wrote.
#pragma once

#include "archiver/engine/codec_context.h"

namespace tb::engine {

// Packs one source. Expects ctx.in at the start of the source, ctx.out where the coded data go,
// ctx.crc = 0, ctx.packed_size = 0 and ctx.remaining = the file size. When remaining is 0 it
// returns at once without reading or writing. Otherwise it reads in up to its end in blocks of
// 4096 bytes (not merely remaining bytes; a short read is the end of the source), passes every
// block through crc16Update (one progress tick each), writes the coded bytes and counts them in
// packed_size. It never stops early and never compares the coded size with the file size: the
// driver stores the file raw when packed_size >= the file size.
// Errors: WriteFailed with output_name when a write fails, NoMemory when the tables cannot be
// had, Interrupted on Ctrl-Break. Memory: the fixed tables of ctx.workspace (a few hundred KB,
// made once per run).
CodecResult encodeStream(CodecContext& ctx);

// Expands one "-lh5-" entry. Expects ctx.in at the entry's first data byte, ctx.out opened,
// ctx.remaining = the entry's file size and ctx.crc = 0. When remaining is 0 nothing is read or
// written. Otherwise it produces bytes until remaining (taken as a signed 32-bit count) is no
// longer above 0, or until the coded data run out: once in has ended and the reader has made
// up more than a few bytes of padding it stops, leaving remaining above 0, so that the work is
// bounded by the size of the coded data. Damaged data may give up to 59 bytes more than the
// file size. Every produced byte passes crc16Update once, in order (per 4096-byte block, or per
// byte with OutputBuffering::PerByte) and is written to out unless test_only is set. All bytes are
// written before it returns; the driver then flushes its stream and compares ctx.crc with the
// header's. Reads past the end of the coded data deliver whatever in holds next (the next
// entry, unless the driver limits in to the entry) and beyond the end of in count as padding;
// the driver seeks to the next header itself.
// Errors: WriteFailed with output_name when a write fails, NoMemory when the tables cannot be
// had, Interrupted on Ctrl-Break.
CodecResult decodeStream(CodecContext& ctx);

}  // namespace tb::engine
