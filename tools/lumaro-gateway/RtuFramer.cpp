#include "tools/lumaro-gateway/RtuFramer.h"

#include "tools/lumaro-gateway/ModbusCrc.h"

namespace gateway {

namespace {

// How the length of one kind of frame follows from its bytes (address and function
// code counted, CRC included).
struct Shape {
    enum Rule : std::uint8_t { None, Fixed, Count8, Count16 };
    Rule rule;
    std::uint8_t value; // Fixed: the length; Count8/Count16: where the byte count stands
};

struct FunctionShapes {
    std::uint8_t code;
    Shape request;
    Shape response;
};

// Every function whose frames have a length the bytes tell; the others wait for silence.
// 8 (diagnostics) is taken with its usual two data bytes.
constexpr FunctionShapes kShapes[] = {
    {1, {Shape::Fixed, 8}, {Shape::Count8, 2}},    {2, {Shape::Fixed, 8}, {Shape::Count8, 2}},
    {3, {Shape::Fixed, 8}, {Shape::Count8, 2}},    {4, {Shape::Fixed, 8}, {Shape::Count8, 2}},
    {5, {Shape::Fixed, 8}, {Shape::Fixed, 8}},     {6, {Shape::Fixed, 8}, {Shape::Fixed, 8}},
    {7, {Shape::Fixed, 4}, {Shape::Fixed, 5}},     {8, {Shape::Fixed, 8}, {Shape::Fixed, 8}},
    {11, {Shape::Fixed, 4}, {Shape::Fixed, 8}},    {12, {Shape::Fixed, 4}, {Shape::Count8, 2}},
    {15, {Shape::Count8, 6}, {Shape::Fixed, 8}},   {16, {Shape::Count8, 6}, {Shape::Fixed, 8}},
    {17, {Shape::Fixed, 4}, {Shape::Count8, 2}},   {20, {Shape::Count8, 2}, {Shape::Count8, 2}},
    {21, {Shape::Count8, 2}, {Shape::Count8, 2}},  {22, {Shape::Fixed, 10}, {Shape::Fixed, 10}},
    {23, {Shape::Count8, 10}, {Shape::Count8, 2}}, {24, {Shape::Fixed, 6}, {Shape::Count16, 2}},
};

// An exception answer: address, function | 0x80, code, CRC.
constexpr FunctionShapes kExceptionShapes = {0, {Shape::None, 0}, {Shape::Fixed, 5}};

const FunctionShapes* shapesOf(std::uint8_t function) {
    if (function & 0x80)
        return &kExceptionShapes;
    for (const FunctionShapes& s : kShapes) {
        if (s.code == function)
            return &s;
    }
    return nullptr;
}

int byteAt(const char* bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// As rtuFrameLength, for one shape.
int lengthOf(const Shape& shape, const char* bytes, std::size_t size) {
    int length = -1;
    switch (shape.rule) {
    case Shape::None:
        return -1;
    case Shape::Fixed:
        length = shape.value;
        break;
    case Shape::Count8:
        if (size <= shape.value)
            return 0;
        length = shape.value + 1 + byteAt(bytes, shape.value) + 2;
        break;
    case Shape::Count16:
        if (size <= static_cast<std::size_t>(shape.value) + 1)
            return 0;
        length = shape.value + 2 + ((byteAt(bytes, shape.value) << 8) | byteAt(bytes, shape.value + 1u)) + 2;
        break;
    }
    return length > RtuFramer::kMaxFrame ? -1 : length;
}

} // namespace

int rtuFrameLength(const char* bytes, std::size_t size, bool request) {
    if (size < 2)
        return 0;
    const FunctionShapes* s = shapesOf(static_cast<std::uint8_t>(bytes[1]));
    if (!s)
        return -1;
    return lengthOf(request ? s->request : s->response, bytes, size);
}

void RtuFramer::take(RtuFrame::Kind kind, int length, std::vector<RtuFrame>& out) {
    endDropping(out);
    out.push_back(RtuFrame{kind, m_buffer.left(length)});
    m_buffer.remove(0, length);
}

void RtuFramer::endDropping(std::vector<RtuFrame>& out) {
    if (m_dropping.isEmpty())
        return;
    ++m_droppedFrames;
    m_droppedBytes += static_cast<std::uint64_t>(m_dropping.size());
    out.push_back(RtuFrame{RtuFrame::Kind::Dropped, m_dropping});
    m_dropping.clear();
}

void RtuFramer::scan(bool atSilence, std::vector<RtuFrame>& out) {
    while (!m_buffer.isEmpty()) {
        const char* bytes = m_buffer.constData();
        const auto size = static_cast<std::size_t>(m_buffer.size());
        bool pending = size < 2;
        if (!pending) {
            const FunctionShapes* shapes = shapesOf(static_cast<std::uint8_t>(bytes[1]));
            if (!shapes) {
                // A function of unknown length: the bytes up to a silence, when their CRC holds.
                if (atSilence && size >= kMinFrame && size <= kMaxFrame && hasValidCrc(bytes, size)) {
                    take(RtuFrame::Kind::Unknown, static_cast<int>(size), out);
                    continue;
                }
                pending = !atSilence && size <= kMaxFrame;
            } else {
                const std::pair<const Shape*, RtuFrame::Kind> candidates[] = {
                    {&shapes->request, RtuFrame::Kind::Request},
                    {&shapes->response, RtuFrame::Kind::Response},
                };
                bool found = false;
                for (const auto& [shape, kind] : candidates) {
                    const int length = lengthOf(*shape, bytes, size);
                    if (length < 0 || (length > 0 && length < kMinFrame))
                        continue;
                    if (length == 0 || static_cast<std::size_t>(length) > size) {
                        pending = true;
                        continue;
                    }
                    if (hasValidCrc(bytes, static_cast<std::size_t>(length))) {
                        take(kind, length, out);
                        found = true;
                        break;
                    }
                }
                if (found)
                    continue;
            }
        }
        if (pending && !atSilence)
            return;
        // No frame starts here: this byte goes, and the next one may start one.
        m_dropping.append(m_buffer.front());
        m_buffer.remove(0, 1);
        if (m_dropping.size() >= kMaxFrame)
            endDropping(out); // a long run of noise is told in pieces, never kept whole
    }
    if (atSilence)
        endDropping(out);
}

std::vector<RtuFrame> RtuFramer::feed(const char* data, std::size_t size) {
    std::vector<RtuFrame> out;
    m_buffer.append(data, static_cast<qsizetype>(size));
    scan(false, out);
    return out;
}

std::vector<RtuFrame> RtuFramer::silence() {
    std::vector<RtuFrame> out;
    scan(true, out);
    return out;
}

} // namespace gateway
