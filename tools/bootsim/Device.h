// The boot loader's answers to the frames it receives, its memory and what it counted.
// Knows nothing of time or of the line: the line side (LineLoop) feeds it whole frames.
#pragma once

#include "tools/bootsim/Options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bootsim {

// What the line side knows and the dump reports beside the device's own counts.
struct LineStats {
    std::uint32_t baud = 0;
    std::uint64_t charsIn = 0;
    std::uint64_t charsOut = 0;
    double processingMs = 0;
    // The emulated USB adapter (--adapter-latency): its timer now, and the answers whose
    // rest it held with the time held in all.
    double adapterTimerMs = 0;
    std::uint64_t heldAnswers = 0;
    double heldMs = 0;
};

struct Answer {
    enum Kind { Write, Read } kind;
    std::string bytes;
    // The device's time before this answer, where it differs from its kind's usual time.
    std::optional<double> workMs;
};

class Device {
public:
    explicit Device(const Options& options);

    // One frame as received, without its carriage return. Returns what the device sends back:
    // nothing for garbage or once the device has fallen silent, empty bytes for an answer that
    // a fault drops (the device still spent its time on the frame).
    std::optional<Answer> handleFrame(std::string_view frame);

    // A line that grew past any frame's length before its carriage return: counted, not judged.
    void noteOverlongLine();

    // Writes the dump files into `dir` (created when missing). Returns an error text or "".
    std::string writeDump(const std::string& dir, const LineStats& line) const;

    const VariantMap& map() const { return m_map; }

private:
    struct RegionStats {
        std::uint64_t blocksWritten = 0;
        std::uint64_t rewrittenBlocks = 0;
        std::uint64_t blocksRead = 0;
    };
    struct Counters {
        std::uint64_t frames = 0;     // every line ended by a carriage return (empty ones aside)
        std::uint64_t wellFormed = 0; // frames with a readable header
        std::uint64_t malformed = 0;
        std::uint64_t readRequests = 0;
        std::uint64_t dataFrames = 0;
        std::uint64_t acknowledged = 0;
        std::uint64_t refused = 0;  // answered without "O.K."
        std::uint64_t badCheck = 0; // data frames whose check byte was wrong
        std::uint64_t outOfRegion = 0;
        std::uint64_t unsupported = 0;
        std::uint64_t unanswered = 0; // dropped by a fault or after falling silent
        std::uint64_t resent = 0;     // data frame for the same command and address as the one before
    };
    struct Faults {
        std::uint64_t acksDropped = 0, wrongAcks = 0, naks = 0, badChecks = 0, noise = 0, corrupted = 0,
                      silenced = 0, garbled = 0;
    };
    struct Descriptor {
        std::uint64_t received = 0;
        std::uint32_t start = 0, end = 0, sum = 0;
    };

    std::optional<Answer> handleRead(std::uint64_t n, std::uint32_t memType, std::uint32_t address,
                                     std::uint32_t length, std::string_view frame);
    std::optional<Answer> handleData(std::uint64_t n, std::uint32_t memType, std::uint32_t address,
                                     std::uint32_t command, std::uint32_t length, std::string_view frame);
    std::uint8_t readByte(std::uint32_t address);
    std::uint32_t corruptAddress(const CorruptAddress& c) const;
    RegionStats* statsFor(std::uint32_t address);
    void log(std::uint64_t n, std::string_view kind, std::uint32_t address, std::uint32_t command,
             std::uint32_t length, std::string_view outcome);

    Options m_options;
    const VariantMap& m_map;
    std::uint32_t m_protectionWord;
    std::vector<std::uint8_t> m_memory;
    std::vector<bool> m_written;
    std::vector<std::uint16_t> m_blockWrites; // per 128-byte block of memory
    RegionStats m_firmwareStats, m_projectStats;
    Counters m_counters;
    Faults m_faults;
    Descriptor m_descriptor;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> m_lastData; // command, address
    std::vector<std::string> m_log;
    std::uint64_t m_logDropped = 0;
};

} // namespace bootsim
