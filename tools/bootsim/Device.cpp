/*
 * Simulates the receiving end of a serial boot loader: text frames of hexadecimal digits go in,
 * and answer bytes go out together with a record of what happened. handleFrame splits the header
 * and passes the rest to handleRead or handleData, which work on one memory image and update the
 * shared counters, fault tallies and log. Faults chosen in the options are keyed by running counts
 * of frames, so the order in which those counts advance decides which frame a fault hits.
 * writeDump turns the collected state into files and changes none of it.
 */
#include "tools/bootsim/Device.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bootsim {

namespace {

constexpr std::uint32_t kMemorySize = 0x100000; // covers both variants' maps
// Granularity of the rewrite counters: 0x100000 / 128 gives 8192 of them.
constexpr std::uint32_t kBlock = 128;
constexpr std::uint32_t kCmdWrite = 0x02;
constexpr std::uint32_t kCmdRead = 0x03;
constexpr std::uint32_t kCmdDescriptor = 0x0B;
constexpr std::uint32_t kDescriptorLength = 12;
// Also the size of the buffer handleData decodes into, so a length field must be checked against
// it before any byte is stored.
constexpr std::uint32_t kMaxData = 128;
// Two digits of memory type, six of address, two of command and four of length: "00001000030080"
// reads 128 bytes at 0x1000.
constexpr std::size_t kHeaderLength = 14;
constexpr std::size_t kMaxLogLines = 200000;

// The device reads only upper-case hexadecimal digits, as the frames are defined.
int upperHexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Accumulates four bits per digit, so "1F" becomes 1, then 1 << 4 | 15 = 31. One bad digit voids
// the whole field. Empty text gives 0, and beyond eight digits the oldest would be shifted out;
// the callers here pass at most six.
std::optional<std::uint32_t> hexField(std::string_view text) {
    std::uint32_t value = 0;
    for (char c : text) {
        int v = upperHexValue(c);
        if (v < 0)
            return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(v);
    }
    return value;
}

void appendHexByte(std::string& out, std::uint8_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
}

// The width is a minimum, with zeros in front: hex(0x42, 5) gives "0x00042". Eight digits, the
// most a 32-bit value needs, still fit the buffer.
std::string hex(std::uint32_t value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", width, value);
    return buf;
}

// Lowest byte first: 00 10 00 00 reads as 0x1000. Each byte is widened before its shift, so a high
// bit in p[3] never lands in the sign bit of an int.
std::uint32_t readLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Written whole or not at all: a test that reads the dump never sees half a file.
std::string writeFileAtomically(const std::filesystem::path& path, const std::string& data) {
    // The temporary file sits beside its target, so the rename stays within one directory and
    // replaces an older dump in one step.
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return "cannot create " + tmp.string() + ": " + std::strerror(errno);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Pushes buffered data out now, so that a failed write shows in the stream state before
        // the rename.
        out.flush();
        if (!out)
            return "cannot write " + tmp.string();
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec)
        return "cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message();
    return {};
}

// The variant's answer texts end with CR LF; the device may be set to end them otherwise.
// Only the end changes, so "O.K." keeps its offset.
std::string withLineEnd(const char* text, const std::string& lineEnd) {
    // With a line end of a lone CR, "O.K." CR LF becomes "O.K." CR. A text without CR LF at its
    // end is kept whole and gets the line end appended.
    std::string answer = text;
    if (answer.size() >= 2 && answer.compare(answer.size() - 2, 2, "\r\n") == 0)
        answer.resize(answer.size() - 2);
    return answer + lineEnd;
}

} // namespace

Device::Device(const Options& options)
    : m_options(options), m_map(variantMap(options.variant)),
      m_protectionWord(options.protectionWord.value_or(m_map.defaultProtection)),
      m_memory(kMemorySize, options.fill), m_written(kMemorySize, false),
      m_blockWrites(kMemorySize / kBlock, 0) {
    // The protection word lies in memory highest byte first, unlike the descriptor's fields:
    // 0x11223344 is stored as 11 22 33 44. Neither it nor the project image is marked in
    // m_written, so the dump counts just what frames have stored.
    const std::uint32_t p = m_map.protectionAddress;
    m_memory[p] = static_cast<std::uint8_t>(m_protectionWord >> 24);
    m_memory[p + 1] = static_cast<std::uint8_t>(m_protectionWord >> 16);
    m_memory[p + 2] = static_cast<std::uint8_t>(m_protectionWord >> 8);
    m_memory[p + 3] = static_cast<std::uint8_t>(m_protectionWord);
    // main has checked that the image fits the region.
    std::copy(options.projectImage.begin(), options.projectImage.end(),
              m_memory.begin() + m_map.project.start);
}

std::optional<Answer> Device::handleFrame(std::string_view frame) {
    if (frame.empty())
        return std::nullopt; // a lone carriage return carries nothing to judge
    // Numbers the log lines and counts malformed frames too; the silence and noise faults below go
    // by the well-formed count instead.
    const std::uint64_t n = ++m_counters.frames;
    // The size test comes before each substr, so a short frame ends as a missing field and not as
    // an out_of_range exception.
    auto memType = frame.size() >= kHeaderLength ? hexField(frame.substr(0, 2)) : std::nullopt;
    auto address = frame.size() >= kHeaderLength ? hexField(frame.substr(2, 6)) : std::nullopt;
    auto command = frame.size() >= kHeaderLength ? hexField(frame.substr(8, 2)) : std::nullopt;
    auto length = frame.size() >= kHeaderLength ? hexField(frame.substr(10, 4)) : std::nullopt;
    if (!memType || !address || !command || !length) {
        ++m_counters.malformed;
        log(n, "garbage", 0, 0, static_cast<std::uint32_t>(frame.size()), "ignored");
        return std::nullopt;
    }
    const std::uint64_t wellFormed = ++m_counters.wellFormed;
    // With silentAfter at 5, the sixth well-formed frame is the first without an answer. Returning
    // before the handlers leaves memory and the read and data counts untouched.
    if (m_options.silentAfter && wellFormed > *m_options.silentAfter) {
        ++m_counters.unanswered;
        ++m_faults.silenced;
        log(n, "frame", *address, *command, *length, "silent");
        return std::nullopt;
    }

    std::optional<Answer> answer;
    // Whatever is not a read goes to handleData, unknown commands included, because there a
    // refusal is answered with a text while a refused read gets no answer.
    if (*command == kCmdRead)
        answer = handleRead(n, *memType, *address, *length, frame);
    else
        answer = handleData(n, *memType, *address, *command, *length, frame);

    // An answer emptied by dropAck must stay empty, since noise in front of it would put bytes on
    // the line again.
    if (answer && !answer->bytes.empty() && m_options.noise.contains(wellFormed)) {
        static const char kText[] = {'\0', '\xFF', '?', '\n', 'z', '\x7F', ' ', 'x'};
        static const char kHex[] = "7A3E9C15";
        std::string prefix;
        // The eight characters repeat as needed: ten of the hexadecimal kind are "7A3E9C157A".
        // These could pass for reply data, whereas kText holds no hexadecimal digit. The modulus
        // also keeps the terminator of kHex out.
        for (unsigned i = 0; i < m_options.noiseLength; ++i)
            prefix.push_back(m_options.noiseHex ? kHex[i % 8] : kText[i % 8]);
        answer->bytes.insert(0, prefix);
        ++m_faults.noise;
    }
    return answer;
}

void Device::noteOverlongLine() {
    // Takes a frame number as well, so the log numbering stays in step with the total.
    const std::uint64_t n = ++m_counters.frames;
    ++m_counters.malformed;
    log(n, "garbage", 0, 0, 0, "overlong line, ignored");
}

std::optional<Answer> Device::handleRead(std::uint64_t n, std::uint32_t memType, std::uint32_t address,
                                         std::uint32_t length, std::string_view frame) {
    // Counted before any check, so refused reads also use up a position in slowReads, badCheck and
    // garble.
    const std::uint64_t r = ++m_counters.readRequests;
    if (frame.size() != kHeaderLength) {
        ++m_counters.malformed;
        log(n, "read", address, kCmdRead, length, "bad length of frame, ignored");
        return std::nullopt;
    }
    if (memType != 0 || length == 0 || length > kMaxData) {
        ++m_counters.unsupported;
        log(n, "read", address, kCmdRead, length, "unsupported, ignored");
        return std::nullopt;
    }
    Answer answer{Answer::Read, {}, {}};
    if (m_options.slowReads.contains(r))
        answer.workMs = m_options.slowReadTimeMs;
    // Two digits per data byte and two for the check byte: a 128-byte block makes 258 characters.
    answer.bytes.reserve(2 * length + 2);
    std::uint8_t check = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        // The check byte is built from what readByte returns, so a deliberately corrupted byte
        // still arrives with a matching check and shows up just by comparing contents.
        std::uint8_t b = readByte(address + i);
        check ^= b;
        appendHexByte(answer.bytes, b);
    }
    // The whole block is credited to the region of its first address; a read that starts outside
    // both regions is answered but not counted here.
    if (RegionStats* s = statsFor(address))
        ++s->blocksRead;
    std::string outcome = "block";
    if (m_options.badCheck.contains(r)) {
        // XOR with a nonzero constant changes any value, so the check is certain to be wrong.
        check ^= 0x5A;
        ++m_faults.badChecks;
        outcome = "block, wrong check byte";
    }
    appendHexByte(answer.bytes, check);
    if (m_options.garble.contains(r)) {
        // Line trouble, as an updater meets it: a reply of the right length of which no
        // digit survived, so nothing decodes and the check byte is unreadable.
        static constexpr char kGarbage[] = "?z.x";
        for (std::size_t i = 0; i < answer.bytes.size(); ++i)
            answer.bytes[i] = kGarbage[i % 4];
        ++m_faults.garbled;
        outcome = "block, garbled";
    }
    log(n, "read", address, kCmdRead, length, outcome);
    return answer;
}

std::optional<Answer> Device::handleData(std::uint64_t n, std::uint32_t memType, std::uint32_t address,
                                         std::uint32_t command, std::uint32_t length,
                                         std::string_view frame) {
    // Advances for refused frames too; the nak, wrongAck and dropAck options refer to this count.
    const std::uint64_t d = ++m_counters.dataFrames;
    // Compares with the previous data frame alone, whether or not that one was accepted, so a
    // retry after a refusal counts as resent. Reads in between do not matter, and the data bytes
    // are not compared.
    const bool resent = m_lastData && m_lastData->first == command && m_lastData->second == address;
    m_lastData = std::make_pair(command, address);
    if (resent)
        ++m_counters.resent;

    // The refusal text is the default, so each refusing branch below needs to set just its counter
    // and outcome.
    Answer answer{Answer::Write, withLineEnd(m_map.nak, m_options.lineEnd), {}};
    std::string outcome;
    bool store = false;
    std::uint8_t data[kMaxData] = {};
    if (command != kCmdWrite && !(command == kCmdDescriptor && m_map.hasDescriptor)) {
        ++m_counters.unsupported;
        outcome = "unknown command, refused";
    } else if (memType != 0 || length == 0 || length > kMaxData ||
               (command == kCmdDescriptor &&
                (length != kDescriptorLength || address != m_map.descriptorAddress))) {
        ++m_counters.unsupported;
        outcome = "unsupported memory type, length or address, refused";
    } else if (frame.size() != kHeaderLength + 2 * length + 2) {
        // Reached once length is known to be 1 to 128, so the sum stays small: 128 bytes need 14 +
        // 256 + 2 = 272 characters.
        ++m_counters.malformed;
        outcome = "frame length does not match its length field, refused";
    } else {
        std::uint8_t x = 0;
        bool digits = true;
        // Decodes into the local buffer and stops at the first bad digit. Memory is touched only
        // after all checks have passed, so a refused frame leaves no partial block.
        for (std::uint32_t i = 0; i < length && digits; ++i) {
            auto b = hexField(frame.substr(kHeaderLength + 2 * i, 2));
            digits = b.has_value();
            data[i] = static_cast<std::uint8_t>(b.value_or(0));
            x ^= data[i];
        }
        auto check = hexField(frame.substr(kHeaderLength + 2 * length, 2));
        if (!digits || !check) {
            ++m_counters.malformed;
            outcome = "not hexadecimal, refused";
        } else if (*check != x) {
            ++m_counters.badCheck;
            outcome = "wrong check byte, refused";
        } else if (command == kCmdWrite && !m_map.firmware.contains(address, length) &&
                   !m_map.project.contains(address, length)) {
            ++m_counters.outOfRegion;
            outcome = "outside the firmware and project regions, refused";
        } else if (m_options.nak.contains(d)) {
            // Comes last in the chain: a frame refused for its own errors is not tallied as a
            // fault, even if its number is listed.
            ++m_faults.naks;
            outcome = "refused by fault";
        } else {
            store = true;
        }
    }

    if (store) {
        for (std::uint32_t i = 0; i < length; ++i) {
            m_memory[address + i] = data[i];
            m_written[address + i] = true;
        }
        if (command == kCmdDescriptor) {
            ++m_descriptor.received;
            m_descriptor.start = readLe32(data);
            m_descriptor.end = readLe32(data + 4);
            m_descriptor.sum = readLe32(data + 8);
            outcome = "descriptor stored";
        } else {
            // Not null here, because the region check above let the address through.
            RegionStats* s = statsFor(address);
            ++s->blocksWritten;
            // Only the block holding the start address is counted: 0x4080 / 128 is block 129, even
            // if the data runs on into the next.
            std::uint16_t& writes = m_blockWrites[address / kBlock];
            if (writes > 0)
                ++s->rewrittenBlocks;
            // Stops at 0xFFFF, since wrapping to 0 would make a much-written block look new.
            if (writes < 0xFFFF)
                ++writes;
            outcome = "stored";
        }
        answer.bytes = withLineEnd(m_map.ack, m_options.lineEnd);
        // The data has already been stored; only the answer misleads. Such a frame counts neither
        // as acknowledged nor as refused.
        if (m_options.wrongAck.contains(d)) {
            answer.bytes = withLineEnd(m_map.wrongAck, m_options.lineEnd);
            ++m_faults.wrongAcks;
            outcome += ", O.K. at the wrong offset";
        } else {
            ++m_counters.acknowledged;
        }
    } else {
        ++m_counters.refused;
    }
    if (m_options.dropAck.contains(d)) {
        ++m_faults.acksDropped;
        ++m_counters.unanswered;
        log(n, command == kCmdDescriptor ? "descriptor" : "write", address, command, length,
            outcome + ", answer dropped");
        // Empty bytes rather than no answer at all let the line side still charge the write time.
        return Answer{Answer::Write, {}, {}}; // the device did its work; only the answer is lost
    }
    log(n, command == kCmdDescriptor ? "descriptor" : "write", address, command, length, outcome);
    return answer;
}

std::uint8_t Device::readByte(std::uint32_t address) {
    // A six-digit address can reach 0xFFFFFF, far past the memory; there the fill value is read.
    std::uint8_t b = address < kMemorySize ? m_memory[address] : m_options.fill;
    for (const CorruptAddress& c : m_options.corrupt) {
        if (corruptAddress(c) == address) {
            ++m_faults.corrupted;
            // Flips all bits, 0x3C becoming 0xC3, so the byte sent always differs. Memory keeps
            // the true value, and each time the byte is sent it is tallied again.
            return static_cast<std::uint8_t>(~b);
        }
    }
    return b;
}

std::uint32_t Device::corruptAddress(const CorruptAddress& c) const {
    switch (c.base) {
    case CorruptAddress::Firmware:
        return m_map.firmware.start + c.value;
    case CorruptAddress::Project:
        return m_map.project.start + c.value;
    default:
        return c.value;
    }
}

// Null means that the address lies in neither region, which callers must allow for unless they
// have checked it.
Device::RegionStats* Device::statsFor(std::uint32_t address) {
    if (m_map.firmware.contains(address, 1))
        return &m_firmwareStats;
    if (m_map.project.contains(address, 1))
        return &m_projectStats;
    return nullptr;
}

void Device::log(std::uint64_t n, std::string_view kind, std::uint32_t address, std::uint32_t command,
                 std::uint32_t length, std::string_view outcome) {
    char head[96];
    // The kind is a view without a promised terminator, hence the explicit length. The outcome is
    // appended afterwards, so its length is not bound by this buffer.
    std::snprintf(head, sizeof head, "%llu %.*s addr=%s cmd=%s len=%u ", static_cast<unsigned long long>(n),
                  static_cast<int>(kind.size()), kind.data(), hex(address, 5).c_str(),
                  hex(command, 2).c_str(), length);
    std::string line = head;
    line += outcome;
    if (m_options.verbose)
        std::fprintf(stderr, "bootsim: %s\n", line.c_str());
    // Past the limit, lines are just counted, and the dump reports how many were lost.
    if (m_log.size() < kMaxLogLines)
        m_log.push_back(std::move(line));
    else
        ++m_logDropped;
}

std::string Device::writeDump(const std::string& dir, const LineStats& line) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return "cannot create " + dir + ": " + ec.message();

    std::ostringstream json;
    json << "{\n  \"variant\": \"" << m_map.id << "\",\n";
    json << "  \"protection_word\": " << m_protectionWord << ",\n";
    json << "  \"line\": {\"baud\": " << line.baud << ", \"chars_in\": " << line.charsIn
         << ", \"chars_out\": " << line.charsOut << ", \"processing_ms\": " << line.processingMs << "},\n";
    json << "  \"adapter\": {\"latency_ms\": " << m_options.adapterLatencyMs
         << ", \"timer_ms\": " << line.adapterTimerMs << ", \"held_answers\": " << line.heldAnswers
         << ", \"held_ms\": " << line.heldMs << "},\n";
    const Counters& c = m_counters;
    json << "  \"frames\": {\"total\": " << c.frames << ", \"well_formed\": " << c.wellFormed
         << ", \"malformed\": " << c.malformed << ", \"read_requests\": " << c.readRequests
         << ", \"data_frames\": " << c.dataFrames << ", \"acknowledged\": " << c.acknowledged
         << ", \"refused\": " << c.refused << ", \"bad_check\": " << c.badCheck
         << ", \"out_of_region\": " << c.outOfRegion << ", \"unsupported\": " << c.unsupported
         << ", \"unanswered\": " << c.unanswered << "},\n";
    json << "  \"resent_blocks\": " << c.resent << ",\n";
    json << "  \"regions\": {\n";

    const struct {
        const Region& region;
        const RegionStats& stats;
        const char* file;
    } regions[] = {{m_map.firmware, m_firmwareStats, "firmware.bin"},
                   {m_map.project, m_projectStats, "project.bin"}};
    bool first = true;
    for (const auto& r : regions) {
        // The file runs from the region start to the last byte ever written in it.
        std::uint32_t extent = 0;
        std::ostringstream ranges;
        bool inRange = false, firstRange = true;
        // Runs one address past the region so that a range reaching the last byte is still closed.
        // Range ends are inclusive: writes to 0x1000 through 0x10FF give [4096, 4351] and an
        // extent of 256.
        for (std::uint32_t a = r.region.start; a <= r.region.end + 1; ++a) {
            bool w = a <= r.region.end && m_written[a];
            if (w) {
                extent = a - r.region.start + 1;
                if (!inRange) {
                    ranges << (firstRange ? "" : ", ") << "[" << a;
                    inRange = true;
                    firstRange = false;
                }
            } else if (inRange) {
                ranges << ", " << a - 1 << "]";
                inRange = false;
            }
        }
        // Gaps between written ranges carry whatever memory holds there, fill or project image. A
        // region without writes gives an empty file.
        std::string bytes(reinterpret_cast<const char*>(m_memory.data()) + r.region.start, extent);
        if (std::string err = writeFileAtomically(fs::path(dir) / r.file, bytes); !err.empty())
            return err;
        json << (first ? "" : ",\n") << "    \"" << r.region.name << "\": {\"start\": " << r.region.start
             << ", \"end\": " << r.region.end << ", \"file\": \"" << r.file << "\", \"bytes\": " << extent
             << ", \"blocks_written\": " << r.stats.blocksWritten
             << ", \"rewritten_blocks\": " << r.stats.rewrittenBlocks
             << ", \"blocks_read\": " << r.stats.blocksRead << ", \"written_ranges\": [" << ranges.str()
             << "]}";
        first = false;
    }
    json << "\n  },\n";

    if (m_map.hasDescriptor) {
        // The sum the descriptor should carry, taken from what the firmware region now holds.
        std::uint32_t memorySum = 0;
        // The end is exclusive, and start <= end is tested before the subtraction so that it
        // cannot wrap. An empty range passes with a sum of 0.
        bool inRegion = m_descriptor.received > 0 && m_descriptor.start <= m_descriptor.end &&
                        (m_descriptor.start == m_descriptor.end ||
                         m_map.firmware.contains(m_descriptor.start, m_descriptor.end - m_descriptor.start));
        if (inRegion)
            for (std::uint32_t a = m_descriptor.start; a < m_descriptor.end; ++a)
                memorySum += m_memory[a];
        json << "  \"descriptor\": {\"received\": " << m_descriptor.received
             << ", \"start\": " << m_descriptor.start << ", \"end\": " << m_descriptor.end
             << ", \"sum\": " << m_descriptor.sum << ", \"memory_sum\": " << memorySum
             << ", \"matches_memory\": " << (inRegion && memorySum == m_descriptor.sum ? "true" : "false")
             << "},\n";
    } else {
        json << "  \"descriptor\": null,\n";
    }
    const Faults& f = m_faults;
    json << "  \"faults\": {\"acks_dropped\": " << f.acksDropped << ", \"wrong_acks\": " << f.wrongAcks
         << ", \"naks\": " << f.naks << ", \"bad_checks\": " << f.badChecks << ", \"noise\": " << f.noise
         << ", \"corrupted_bytes_sent\": " << f.corrupted << ", \"silenced\": " << f.silenced
         << ", \"garbled\": " << f.garbled << "},\n";
    json << "  \"frames_log_dropped\": " << m_logDropped << "\n}\n";

    // Written after the region files it names; an error on any of them returns earlier and leaves
    // the summary unwritten.
    if (std::string err = writeFileAtomically(fs::path(dir) / "summary.json", json.str()); !err.empty())
        return err;
    std::string logText;
    for (const std::string& l : m_log)
        logText += l + "\n";
    return writeFileAtomically(fs::path(dir) / "frames.log", logText);
}

} // namespace bootsim
