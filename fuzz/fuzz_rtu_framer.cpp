// What the serial master's line brings the emulator: any bytes, read in any pieces, with
// silences anywhere. The input is a sequence of [control byte][chunk]: the control byte's
// low four bits give the chunk's length, bit 4 a silence after it.
#include "tools/lumaro-gateway/ModbusCrc.h"
#include "tools/lumaro-gateway/RtuFramer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using gateway::RtuFrame;

void check(bool ok) {
    if (!ok)
        std::abort();
}

// Every frame is whole and well formed; every byte is accounted for.
std::size_t checkFrames(const std::vector<RtuFrame>& frames) {
    std::size_t bytes = 0;
    for (const RtuFrame& f : frames) {
        const auto size = static_cast<std::size_t>(f.bytes.size());
        bytes += size;
        check(size > 0);
        if (f.kind == RtuFrame::Kind::Dropped) {
            check(size <= static_cast<std::size_t>(gateway::RtuFramer::kMaxFrame));
            continue;
        }
        check(size >= gateway::RtuFramer::kMinFrame && size <= gateway::RtuFramer::kMaxFrame);
        check(gateway::hasValidCrc(f.bytes.constData(), size));
        if (f.kind != RtuFrame::Kind::Unknown)
            check(gateway::rtuFrameLength(f.bytes.constData(), size, f.kind == RtuFrame::Kind::Request) ==
                  static_cast<int>(size));
    }
    return bytes;
}

bool same(const std::vector<RtuFrame>& a, const std::vector<RtuFrame>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].bytes != b[i].bytes)
            return false;
    }
    return true;
}

void append(std::vector<RtuFrame>& to, std::vector<RtuFrame>&& from) {
    for (RtuFrame& f : from)
        to.push_back(std::move(f));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gateway::RtuFramer chunked;
    gateway::RtuFramer whole;
    std::vector<RtuFrame> fromChunks;
    std::vector<RtuFrame> fromWhole;
    QByteArray segment;
    std::size_t fed = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        const std::size_t length = std::min<std::size_t>(control & 0x0F, size - at);
        const char* chunk = reinterpret_cast<const char*>(data + at);
        at += length;
        fed += length;
        append(fromChunks, chunked.feed(chunk, length));
        segment.append(chunk, static_cast<qsizetype>(length));
        if (control & 0x10) {
            append(fromChunks, chunked.silence());
            append(fromWhole, whole.feed(segment));
            append(fromWhole, whole.silence());
            segment.clear();
        }
    }
    append(fromChunks, chunked.silence());
    append(fromWhole, whole.feed(segment));
    append(fromWhole, whole.silence());

    check(!chunked.waiting() && !whole.waiting());
    check(same(fromChunks, fromWhole));
    check(checkFrames(fromChunks) == fed);
    return 0;
}
