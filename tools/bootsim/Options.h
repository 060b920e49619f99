// Command-line options of the simulated boot loader and the memory map of the two variants.
#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bootsim {

// A region of device memory; `end` is the region's last byte.
struct Region {
    const char* name;
    std::uint32_t start;
    std::uint32_t end;
    bool contains(std::uint32_t first, std::uint32_t count) const {
        return count > 0 && first >= start && first <= end && count - 1 <= end - first;
    }
};

struct VariantMap {
    char id; // 'A' or 'K'
    Region firmware;
    Region project;
    std::uint32_t protectionAddress; // the first four bytes of this block, most significant first
    std::uint32_t defaultProtection;
    bool hasDescriptor;
    std::uint32_t descriptorAddress;
    const char* ack;      // "O.K." at the offset the updater looks at for this variant
    const char* nak;      // same shape, without "O.K."
    const char* wrongAck; // "O.K." at the other variant's offset
};

const VariantMap& variantMap(char id);

// A set of 1-based counts: "3", "2-5", "7+", "all", or a comma list of those.
class CountSet {
public:
    static std::optional<CountSet> parse(const std::string& text);
    bool contains(std::uint64_t n) const;
    bool empty() const { return m_ranges.empty(); }

private:
    struct Range {
        std::uint64_t first;
        std::uint64_t last;
    };
    std::vector<Range> m_ranges;
};

// An address given as a number or relative to a region ("fw+N", "proj+N").
struct CorruptAddress {
    enum Base { Absolute, Firmware, Project } base = Absolute;
    std::uint32_t value = 0;
};

struct Options {
    char variant = 0;
    std::uint32_t baud = 0; // 0: no line-rate emulation
    double writeTimeMs = 0; // device time per data frame before its answer
    double readTimeMs = 0;  // device time per read request before its reply
    CountSet slowReads;     // read requests (by number) that take slowReadTimeMs instead
    double slowReadTimeMs = 0;
    std::optional<std::uint32_t> protectionWord;
    std::uint8_t fill = 0xFF;        // content of memory never written (erased flash)
    CountSet dropAck, wrongAck, nak; // by data frame number
    CountSet badCheck;               // by read request number
    CountSet garble;                 // by read request number
    CountSet noise;                  // by frame number
    unsigned noiseLength = 3;
    bool noiseHex = false;
    std::string lineEnd = "\r\n";             // what ends each acknowledgement or refusal
    std::optional<std::uint64_t> silentAfter; // frames answered before falling silent
    // A USB adapter between line and host: each full 62 characters of an answer reach the
    // host as soon as they have crossed the line, a shorter rest only after the adapter's
    // latency timer (ms; 0: no adapter).
    double adapterLatencyMs = 0;
    // The adapter's timer as its driver shows it (like sysfs latency_timer): written at the
    // start, read again before every answer, so that whatever plays the driver may change it.
    std::string latencyTimerFile;
    std::vector<CorruptAddress> corrupt;
    std::string dumpDir;
    // A device configured before: the project region begins with these bytes (not
    // counted as written). Read from --project-image FILE by main.
    std::string projectImagePath;
    std::vector<std::uint8_t> projectImage;
    double exitAfterIdleS = 0; // 0: never
    bool exitOnClose = false;
    bool verbose = false;
};

// Parses the command line (the program's name first); on error returns std::nullopt and
// sets `error`. `help` is set for --help, `version` for --version.
std::optional<Options> parseOptions(const QStringList& arguments, std::string& error, bool& help,
                                    bool& version);

// The help: every option (a QCoreApplication must exist).
std::string usageText();

} // namespace bootsim
