/*
 * Turns the command line into an Options value and holds the constant memory maps and answer texts
 * of the variants. Two tables declare the options; describe() feeds them to a Qt parser, which
 * serves both the help text and the parsing, so the two agree on what exists. parseOptions() lets
 * that parser check the syntax, then walks the options in the order given and converts their
 * values with small strict parsers that return std::nullopt for unusable text. Rules that span
 * several options are checked after the walk. A new option therefore needs a table row and a
 * branch in parseOptions().
 */
#include "tools/bootsim/Options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "program/CommandLineHelp.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace bootsim {

namespace {

// Acknowledgements as this device sends them: variant A echoes a prompt before "O.K.",
// variant K answers with "O.K." at once.
const VariantMap kVariantA{'A',
                           {"firmware", 0x04000, 0x23FFF},
                           {"project", 0x24000, 0x3BFFF},
                           0x3F000,
                           86,
                           false,
                           0,
                           "\r\n>O.K.\r\n",
                           "\r\n>ERR.\r\n",
                           "O.K.\r\n"};
// Region ends are inclusive, so 0x08000 to 0x4FFFF is 0x48000 bytes. In the texts the position of
// "O.K." matters: it starts at offset 0 in the acknowledgement here and at offset 3 in the wrong
// one, which is variant A's own acknowledgement. Variant A has the two the other way round, so a
// change to one map's text has to be carried over to the other.
const VariantMap kVariantK{'K',
                           {"firmware", 0x08000, 0x4FFFF},
                           {"project", 0x68000, 0x77FFF},
                           0x78000,
                           161,
                           true,
                           0x78100,
                           "O.K.\r\n",
                           "ERR.\r\n",
                           "\r\n>O.K.\r\n"};
#ifdef BOOTSIM_TEST_VARIANT_Z
// Test builds only: a third variant, written down here apart from the updater's table,
// with its own map, word, descriptor and an acknowledgement prompt of one character.
const VariantMap kVariantZ{'Z',
                           {"firmware", 0x80000, 0x9FFFF},
                           {"project", 0xA0000, 0xAFFFF},
                           0xB0000,
                           0x5A,
                           true,
                           0xB0100,
                           ">O.K.\r\n",
                           ">ERR.\r\n",
                           "O.K.\r\n"};
#endif

// Decimal, or hexadecimal with a 0x prefix; the whole text must be the number.
std::optional<std::uint64_t> parseNumber(const std::string& text, std::uint64_t max) {
    if (text.empty())
        return std::nullopt;
    // The base is fixed here instead of left to strtoull, so a leading zero does not mean octal:
    // "010" is ten.
    int base = 10;
    const char* digits = text.c_str();
    // A bare "0x" is too short for this branch; it is then read as decimal, stops at the 'x' and
    // is refused below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits += 2;
    }
    // strtoull itself would skip leading blanks and accept a sign, turning "-1" into a huge value.
    // Requiring a digit first shuts both out. A letter that passes here in a decimal number is
    // caught by the check of the end pointer.
    if (!std::isxdigit(static_cast<unsigned char>(*digits)))
        return std::nullopt;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a failure of this call.
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(digits, &end, base);
    if (errno != 0 || *end != '\0' || value > max)
        return std::nullopt;
    return value;
}

// Accepts what strtod reads, such as "1.5e3" for 1500, provided the whole text is used up. "inf"
// and "nan" parse without an error and need the isfinite test. The upper limit is 3,600,000, one
// hour when the unit is milliseconds.
std::optional<double> parseMs(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0 || value > 3600e3)
        return std::nullopt;
    return value;
}

// Splits off the region prefix and parses the rest as a number: "fw+0x10" gives base Firmware and
// value 16, plain "0x10" stays Absolute. The 24-bit limit applies to the number as written, not to
// its sum with the region's start. A prefix with nothing after it is refused because parseNumber
// rejects empty text.
std::optional<CorruptAddress> parseCorrupt(const std::string& text) {
    CorruptAddress result;
    std::string number = text;
    if (text.rfind("fw+", 0) == 0) {
        result.base = CorruptAddress::Firmware;
        number = text.substr(3);
    } else if (text.rfind("proj+", 0) == 0) {
        result.base = CorruptAddress::Project;
        number = text.substr(5);
    }
    auto value = parseNumber(number, 0xFFFFFF);
    if (!value)
        return std::nullopt;
    result.value = static_cast<std::uint32_t>(*value);
    return result;
}

} // namespace

// An id that matches no other map gets variant A's, so this cannot be used to check an id;
// parseOptions() does that before. The reference is to a constant that lives as long as the
// program.
const VariantMap& variantMap(char id) {
#ifdef BOOTSIM_TEST_VARIANT_Z
    if (id == 'Z')
        return kVariantZ;
#endif
    return id == 'K' ? kVariantK : kVariantA;
}

// Turns each comma-separated item into one inclusive range: "1,3-5,9+" becomes 1 to 1, 3 to 5, and
// 9 to the largest 64-bit value. Ranges are neither sorted nor merged, as overlaps do not change
// what contains() answers. One bad item rejects the whole text. Counts start at 1, so a 0 is an
// error.
std::optional<CountSet> CountSet::parse(const std::string& text) {
    CountSet set;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::size_t pos = 0;
    // The comparison includes pos == size so that a trailing comma still yields an item. For "2,"
    // the second round starts at 2, gets an empty item and fails in parseNumber; empty text fails
    // the same way.
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (item == "all") {
            set.m_ranges.push_back({1, kMax});
        } else if (!item.empty() && item.back() == '+') {
            auto first = parseNumber(item.substr(0, item.size() - 1), kMax);
            if (!first || *first == 0)
                return std::nullopt;
            set.m_ranges.push_back({*first, kMax});
        } else if (std::size_t dash = item.find('-'); dash != std::string::npos) {
            auto first = parseNumber(item.substr(0, dash), kMax);
            auto last = parseNumber(item.substr(dash + 1), kMax);
            // A reversed range such as "5-2" is an error, while "3-3" is the same as "3". An item
            // that starts with a dash fails because its first half is empty.
            if (!first || !last || *first == 0 || *last < *first)
                return std::nullopt;
            set.m_ranges.push_back({*first, *last});
        } else {
            auto n = parseNumber(item, kMax);
            if (!n || *n == 0)
                return std::nullopt;
            set.m_ranges.push_back({*n, *n});
        }
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return set;
}

// Both ends count as inside. A set that was never filled contains nothing, so the options built on
// it have no effect by default.
bool CountSet::contains(std::uint64_t n) const {
    for (const Range& r : m_ranges)
        if (n >= r.first && n <= r.last)
            return true;
    return false;
}

namespace {

// One option with a value. The name is stored without dashes; parseOptions() adds them when it
// compares.
struct ValueOption {
    const char* name;
    const char* valueName;
    const char* description;
};

// Every option that takes a value, in the order the help lists them.
const ValueOption kValueOptions[] = {
    {"variant", "A|K", "the variant the device plays (required)"},
    {"baud", "N", "emulate the line rate (10 bits per character); 0 = off"},
    {"write-time", "MS", "device time per data frame before its answer"},
    {"read-time", "MS", "device time per read request before its block reply"},
    {"slow-read", "SET", "these read requests take --slow-read-time instead"},
    {"slow-read-time", "MS", "device time before the block reply to a slow read"},
    {"protection-word", "N", "word at the variant's protection address (default A 86, K 161)"},
    {"fill", "BYTE", "content of memory never written (default 0xFF)"},
    {"drop-ack", "SET", "no answer to these data frames (data is stored)"},
    {"wrong-ack", "SET", "answer these data frames with O.K. at the other variant's offset"},
    {"nak", "SET", "refuse these data frames (answer without O.K., nothing stored)"},
    {"bad-check", "SET", "wrong check byte in the block replies to these read requests"},
    {"garble", "SET",
     "the block replies to these read requests arrive garbled: every character turned into one that is no "
     "hex digit, length kept"},
    {"noise", "SET", "garbage characters before the answer to these frames"},
    {"noise-len", "N", "number of garbage characters (default 3)"},
    {"line-end", "END", "what ends an acknowledgement or refusal: CRLF (default), CR, LF or none"},
    {"silent-after", "N", "answer N frames, then never again"},
    {"adapter-latency", "MS",
     "a USB adapter's latency timer: an answer's rest shorter than 62 characters reaches the host MS after "
     "it crossed the line"},
    {"latency-timer-file", "F",
     "the adapter's timer as its driver shows it: written at the start, read again before every answer"},
    {"corrupt", "ADDR", "this byte reads back complemented (ADDR: number, fw+N or proj+N); repeatable"},
    {"project-image", "FILE", "the project region begins with FILE's bytes (configured before)"},
    {"dump", "DIR", "on exit write firmware.bin, project.bin, summary.json, frames.log"},
    {"exit-after-idle", "S", "exit after S seconds without a character from the line"},
};

struct FlagOption {
    const char* name;
    const char* description;
};

const FlagOption kFlags[] = {
    {"refuse-protection", "protection word 0x12345678 (accepted by no variant)"},
    {"noise-hex", "garbage made of hexadecimal digits (default: non-hex characters)"},
    {"exit-on-close", "exit when the slave side is closed after it had been opened"},
    {"verbose", "one line per frame on stderr"},
    {"help", "show this text and exit"},
    {"version", "show the version and exit"},
};

// The tables hold plain char strings, while Qt's parser wants QString.
QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The options in the order the help lists them.
void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("A simulated converter boot loader on a pseudo-terminal; it "
                       "prints the pseudo-terminal's path."));
    for (const ValueOption& o : kValueOptions)
        parser.addOption(QCommandLineOption(text(o.name), text(o.description), text(o.valueName)));
    for (const FlagOption& o : kFlags) {
        QStringList names{text(o.name)};
        // Gives help the short form -h. parseOptions() asks for it by its long name, which covers
        // both spellings, and returns before its loop, where "h" would match no branch.
        if (std::strcmp(o.name, "help") == 0)
            names.prepend(QStringLiteral("h"));
        parser.addOption(QCommandLineOption(names, text(o.description)));
    }
}

const char kEpilogue[] = "SET: N, N-M, N+, all, or a comma list of these (1-based counts)\n";

} // namespace

std::string usageText() {
    QCommandLineParser parser;
    describe(parser);
    return program::helpText(parser, QStringLiteral("bootsim"), QLatin1String(kEpilogue)).toStdString();
}

// Returns std::nullopt for help and version too, with `error` left untouched, so the caller has to
// test those flags before it treats an empty result as a failure.
std::optional<Options> parseOptions(const QStringList& arguments, std::string& error, bool& help,
                                    bool& version) {
    Options o;
    help = false;
    version = false;
    QCommandLineParser parser;
    describe(parser);
    // parse() only reports a problem, where process() would print it and end the program; the
    // caller keeps control of the message and the exit code.
    if (!parser.parse(arguments)) {
        // The callback tells parseProblem which options take a value; for others it returns an
        // empty string.
        error = program::parseProblem(parser, arguments, [](const QString& option) {
                    for (const ValueOption& v : kValueOptions)
                        if (option == QLatin1String("--") + text(v.name))
                            return QStringLiteral("a value");
                    return QString();
                }).toStdString();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        help = true;
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        version = true;
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = "unknown argument " + parser.positionalArguments().first().toStdString();
        return std::nullopt;
    }
    // In the order given: a later option overrides an earlier one (--protection-word after
    // --refuse-protection, say), and --corrupt adds one address each time.
    std::map<QString, qsizetype> used;
    // optionNames() repeats a name for each time it was given, which is what lets the order and
    // the repetitions count.
    for (const QString& optionName : parser.optionNames()) {
        std::string name = "--" + optionName.toStdString();
        std::string value;
        const QStringList values = parser.values(optionName);
        // values() lists all values of one option, so `used` remembers how many were taken. With
        // "--corrupt 1 --baud 9600 --corrupt 2" the first --corrupt takes index 0 and the second
        // index 1. Flags have no values and keep an empty string.
        if (!values.isEmpty())
            value = values.value(used[optionName]++).toStdString();
        // Returns std::nullopt so that a branch can set the message and leave parseOptions() in
        // one statement, as in: --fill: expected a byte (got "300").
        auto bad = [&](const char* what) {
            error = name + ": " + what + " (got \"" + value + "\")";
            return std::nullopt;
        };
        // Replaces the target instead of adding to it, and only on success: "--nak 2 --nak 5"
        // leaves just 5.
        auto countSet = [&](CountSet& target) -> bool {
            auto s = CountSet::parse(value);
            if (!s)
                return false;
            target = *s;
            return true;
        };
        if (name == "--variant") {
            if (value == "A" || value == "a")
                o.variant = 'A';
            else if (value == "K" || value == "k")
                o.variant = 'K';
#ifdef BOOTSIM_TEST_VARIANT_Z
            else if (value == "Z" || value == "z")
                o.variant = 'Z';
#endif
            else
                return bad("expected A or K");
        } else if (name == "--baud") {
            auto n = parseNumber(value, 10'000'000);
            if (!n)
                return bad("expected a rate up to 10000000");
            o.baud = static_cast<std::uint32_t>(*n);
        } else if (name == "--write-time" || name == "--read-time" || name == "--slow-read-time") {
            // One branch for three options: the conditional expression below selects the field
            // that is assigned to.
            auto ms = parseMs(value);
            if (!ms)
                return bad("expected milliseconds");
            (name == "--write-time"  ? o.writeTimeMs
             : name == "--read-time" ? o.readTimeMs
                                     : o.slowReadTimeMs) = *ms;
        } else if (name == "--slow-read") {
            if (!countSet(o.slowReads))
                return bad("expected a set of counts");
        } else if (name == "--protection-word") {
            auto n = parseNumber(value, 0xFFFFFFFF);
            if (!n)
                return bad("expected a 32-bit number");
            // Stays unset when the option is absent, which keeps an explicit 0 apart from the
            // variant's default.
            o.protectionWord = static_cast<std::uint32_t>(*n);
        } else if (name == "--refuse-protection") {
            o.protectionWord = 0x12345678;
        } else if (name == "--fill") {
            auto n = parseNumber(value, 0xFF);
            if (!n)
                return bad("expected a byte");
            o.fill = static_cast<std::uint8_t>(*n);
        } else if (name == "--drop-ack") {
            if (!countSet(o.dropAck))
                return bad("expected a set of counts");
        } else if (name == "--wrong-ack") {
            if (!countSet(o.wrongAck))
                return bad("expected a set of counts");
        } else if (name == "--nak") {
            if (!countSet(o.nak))
                return bad("expected a set of counts");
        } else if (name == "--bad-check") {
            if (!countSet(o.badCheck))
                return bad("expected a set of counts");
        } else if (name == "--garble") {
            if (!countSet(o.garble))
                return bad("expected a set of counts");
        } else if (name == "--noise") {
            if (!countSet(o.noise))
                return bad("expected a set of counts");
        } else if (name == "--noise-len") {
            auto n = parseNumber(value, 4096);
            if (!n || *n == 0)
                return bad("expected 1 to 4096");
            o.noiseLength = static_cast<unsigned>(*n);
        } else if (name == "--line-end") {
            if (value == "CRLF" || value == "crlf")
                o.lineEnd = "\r\n";
            else if (value == "CR" || value == "cr")
                o.lineEnd = "\r";
            else if (value == "LF" || value == "lf")
                o.lineEnd = "\n";
            else if (value == "none")
                o.lineEnd.clear();
            else
                return bad("expected CRLF, CR, LF or none");
        } else if (name == "--noise-hex") {
            o.noiseHex = true;
        } else if (name == "--silent-after") {
            // Unlike in a count set, 0 is allowed here; the optional field distinguishes it from
            // an option that was not given.
            auto n = parseNumber(value, std::numeric_limits<std::uint64_t>::max());
            if (!n)
                return bad("expected a count");
            o.silentAfter = *n;
        } else if (name == "--corrupt") {
            auto c = parseCorrupt(value);
            if (!c)
                return bad("expected an address, fw+N or proj+N");
            // Kept relative to its region, because --variant may come later on the command line
            // and decides where the region starts.
            o.corrupt.push_back(*c);
        } else if (name == "--project-image") {
            if (value.empty())
                return bad("expected a file");
            // Only the path is stored; main reads the file and checks its size against the
            // variant's project region.
            o.projectImagePath = value;
        } else if (name == "--dump") {
            if (value.empty())
                return bad("expected a folder");
            o.dumpDir = value;
        } else if (name == "--exit-after-idle") {
            // parseMs serves only as a number parser here: the value is in seconds and is stored
            // unscaled. Zero is refused on the command line, although the field's default of 0
            // stands for no limit.
            auto ms = parseMs(value);
            if (!ms || *ms <= 0)
                return bad("expected seconds above 0");
            o.exitAfterIdleS = *ms;
        } else if (name == "--adapter-latency") {
            auto ms = parseMs(value);
            if (!ms || *ms > 255)
                return bad("expected milliseconds up to 255");
            o.adapterLatencyMs = *ms;
        } else if (name == "--latency-timer-file") {
            if (value.empty())
                return bad("expected a file");
            o.latencyTimerFile = value;
        } else if (name == "--exit-on-close") {
            o.exitOnClose = true;
        } else if (name == "--verbose") {
            o.verbose = true;
        } else {
            // The parser has already refused names missing from the tables, so this is reached
            // when a table row has no branch above.
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // Zero is the initial value, so this means --variant was not given.
    if (o.variant == 0) {
        error = "--variant A|K is required";
        return std::nullopt;
    }
    // Checked after the loop since the two options may come in either order. An explicit latency
    // of 0 means no adapter and is refused here as well.
    if (!o.latencyTimerFile.empty() && o.adapterLatencyMs <= 0) {
        error = "--latency-timer-file needs --adapter-latency";
        return std::nullopt;
    }
    return o;
}

} // namespace bootsim
