/*
 * Compares two configurations by the text a user would see, so that values stored differently but
 * shown alike do not count as different. Settings run through a table that gives each one a
 * display rule, and table rows run through column lists that turn a cell into text; both feed one
 * list of differences, which can then be put into words in the user's language. A configuration to
 * compare comes either straight from the project files of a folder or from compiling that folder
 * in memory and decoding the image, which leaves only what the image holds.
 */
#include "configurator/compiler/ConfigurationComparison.h"

#include "configurator/compiler/ConfigurationCompiler.h"
#include "configurator/lang/MessageIds.h"
#include "configurator/lang/MessageTable.h"
#include "configurator/project/CommunicationTypes.h"
#include "configurator/project/DecimalInteger.h"
#include "configurator/project/ElementNames.h"

#include <QDir>

#include <functional>

namespace compiler {

namespace {

using project::ParGen;

// A check box as the dialog reads it: on for an integer equal to 1 (or, for the
// two that compare text, exactly "1").
enum class Shown { Text, Switch, SwitchExact, Octets, Mode, Serial, Baud, Parity, StopBits, Gateway };

// One row of the settings table: `shown` decides which of `element` and `octets` is read. The
// address kinds read `octets` and leave `element` null, so a row of another kind must name its
// element.
struct Setting {
    int name; // message number
    Shown shown;
    const char* element;             // the element; nullptr for an address
    project::OctetNames octets = {}; // the address's four elements
};

namespace pargen = project::pargen;
namespace vartable = project::vartable;
namespace routingtable = project::routingtable;
using namespace MessageId;

// The settings in the dialog's order: panel 1, 2, 3.
constexpr Setting kSettings[] = {
    {OperationModeLabel, Shown::Mode, pargen::kMode},
    {CommSerial, Shown::Serial, pargen::kSerial},
    {CommBaudRate, Shown::Baud, pargen::kBaud},
    {CommParity, Shown::Parity, pargen::kParity},
    {CommStopBits, Shown::StopBits, pargen::kStopBits},
    {CommDeviceId, Shown::Text, pargen::kSlaveAddress},
    {CommEnableBroadcast, Shown::Switch, pargen::kEnableBroadcast},
    {CommNoException, Shown::Switch, pargen::kNoException},
    {CommIpAddress, Shown::Octets, nullptr, pargen::kIp},
    {CommSubnetMask, Shown::Octets, nullptr, pargen::kSubnet},
    {CommGateway, Shown::Gateway, nullptr, pargen::kGateway},
    {CommPort, Shown::Text, pargen::kPort},
    {CommTimeOut, Shown::Text, pargen::kTimeOut},
    {CommDontDisconnect, Shown::SwitchExact, pargen::kNoDisconnect},
    {CommFixedIp, Shown::Octets, nullptr, pargen::kFixedIp},
};

// A missing element reads as an empty string, so missing and empty compare as equal.
QString element(const ParGen& p, const QString& name) {
    return p.value(name).value_or(QString());
}

// Empty when the text does not parse as an integer; each caller below picks its own fallback for
// that.
std::optional<int> integer(const ParGen& p, const char* name) {
    return project::parseDecimalInteger(element(p, QLatin1String(name)));
}

// Switches are compared as "on"/"off" and shown in the user's language.
QString onOff(bool on) {
    // These two words are also what describeDifference looks for when it translates a value, so
    // the two places must stay in step.
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// A missing octet leaves its place empty but keeps the dots: 192, 168, missing, 10 gives
// "192.168..10".
QString octets(const ParGen& p, const project::OctetNames& names) {
    QStringList parts;
    for (const char* name : names)
        parts << element(p, QLatin1String(name));
    return parts.join(QLatin1Char('.'));
}

// The value as the communication settings dialog shows it.
QString shownSetting(const Setting& s, const ParGen& p) {
    switch (s.shown) {
    case Shown::Text:
        return element(p, QLatin1String(s.element));
    case Shown::Switch:
        // An empty optional never equals 1, so a missing or unreadable value counts as off.
        return onOff(integer(p, s.element) == 1);
    case Shown::SwitchExact:
        // Compared as text, so "01" is off here.
        return onOff(element(p, QLatin1String(s.element)) == QLatin1String("1"));
    case Shown::Octets:
        return octets(p, s.octets);
    case Shown::Mode: {
        // A missing or unknown mode code is shown as the normal mode, so it does not differ from a
        // stored normal mode.
        const auto mode =
            project::operationModeFromCode(integer(p, s.element)).value_or(project::OperationMode::Normal);
        // The mode names are found by adding the mode's code to the first message number, so these
        // messages must stay consecutive and in code order.
        return MessageTable::defaultText(CommModeNormal + project::operationModeCode(mode));
    }
    case Shown::Serial: {
        // A missing or unreadable value counts as RS485, as 1 does; any other number is RS232.
        const auto v = integer(p, s.element);
        return QLatin1String(!v || *v == 1 ? "RS485" : "RS232");
    }
    case Shown::Baud: {
        // The file holds an index into the list of rates, not the rate itself; without a readable
        // index, 7 is used.
        const int index = integer(p, s.element).value_or(7);
        const QList<int>& rates = project::baudRates();
        // An index outside the list is shown as the bare number, so two different bad indexes
        // still show up as a difference.
        return index >= 0 && index < rates.size() ? QString::number(rates.at(index)) : QString::number(index);
    }
    case Shown::Parity:
        return project::parityName(project::parityFromFileCode(integer(p, s.element)));
    case Shown::StopBits:
        // Only code 1 means two stop bits; 0, a missing value and any other code all show "1".
        return integer(p, s.element).value_or(0) == 1 ? QStringLiteral("2") : QStringLiteral("1");
    case Shown::Gateway:
        // While the gateway is off its address is not used: it makes no difference.
        return integer(p, pargen::kGatewayEnable) == 1 ? octets(p, s.octets) : onOff(false);
    }
    return {};
}

// One compared column: the message number of its heading and the function that turns a row into
// the text shown for it.
struct Column {
    int name;
    std::function<QString(const project::TableRow&, const project::TableFormat&)> shown;
};

// Empty text when the format lacks the attribute, the row is too short to reach the column, or the
// cell has no value. The sign test comes before the cast, since a negative column would turn into
// a huge index.
QString cell(const project::TableRow& row, const project::TableFormat& f, const char* attribute) {
    const int column = f.column(QLatin1String(attribute));
    return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[column].value_or(QString())
                                                                        : QString();
}

// The lambda keeps only the pointer to the attribute name, so the name must live as long as the
// column; the column lists below are static and last until the program ends.
Column text(int name, const char* attribute) {
    return {name, [attribute](const auto& row, const auto& f) { return cell(row, f, attribute); }};
}

// Joins four cells into one dotted column, so a row whose address differs in several octets yields
// one difference and not several.
Column address(int name, const project::OctetNames& attributes) {
    return {name, [attributes](const auto& row, const auto& f) {
                QStringList parts;
                for (const char* a : attributes)
                    parts << cell(row, f, a);
                return parts.join(QLatin1Char('.'));
            }};
}

Column tick(int name, const char* attribute) {
    // The routing editor ticks a cell holding exactly "Y".
    return {name, [attribute](const auto& row, const auto& f) {
                // Everything but "Y" becomes "N", so an empty cell and an "N" cell are equal.
                return cell(row, f, attribute) == QLatin1String("Y") ? QStringLiteral("Y")
                                                                     : QStringLiteral("N");
            }};
}

// Built on the first call and then shared, so the returned reference stays valid. The order here
// is the order in which the differences of a row are reported.
const std::vector<Column>& translateColumns() {
    static const std::vector<Column> columns = {
        {TranslateDataType,
         [](const auto& row, const auto& f) {
             const QString code = cell(row, f, vartable::kDataType);
             const char* const names[] = {"Coil Status", "Input Status", "Holding Register",
                                          "Input Register"};
             const auto v = project::parseDecimalInteger(code);
             // Codes count from 1 and the array from 0: code 3 gives names[2], "Holding Register".
             // A code outside 1 to 4 is shown as it stands.
             return v && *v >= 1 && *v <= 4 ? QString::fromLatin1(names[*v - 1]) : code;
         }},
        text(TranslateAddress, vartable::kRtuAddress),
        address(TranslateIpAddressTcp, vartable::kDeviceIp),
        text(TranslateAddressTcp, vartable::kTcpAddress),
        text(TranslatePoints, vartable::kPoints),
        text(TranslateMnemonic, vartable::kMnemonic),
    };
    return columns;
}

const std::vector<Column>& routingColumns() {
    static const std::vector<Column> columns = {
        text(RoutingSlaveId, routingtable::kSlaveId),
        address(RoutingIpAddressTcp, routingtable::kIp),
        text(RoutingSlaveIdTcp, routingtable::kSlaveIdTcp),
        tick(RoutingReservedSocket, routingtable::kReservedSocket),
        text(RoutingSocketErrors, routingtable::kSocketErrors),
        tick(RoutingUdp, routingtable::kUdp),
        tick(RoutingBroadcast, routingtable::kBroadcast),
        text(RoutingMnemonic, routingtable::kMnemonic),
    };
    return columns;
}

// Rows are paired by position, not by content, so a row inserted near the top makes the rows after
// it compare against shifted neighbours. `translate` picks the format and the columns, and is
// stored in each difference so that the text can name the table.
void compareTable(bool translate, const std::vector<project::TableRow>& left,
                  const std::vector<project::TableRow>& right, std::vector<Difference>& out) {
    const auto& format = translate ? project::varFormat() : project::routingFormat();
    const auto& columns = translate ? translateColumns() : routingColumns();
    const std::size_t common = std::min(left.size(), right.size());
    // With 5 rows on the left and 3 on the right, rows 1 to 3 are compared cell by cell, and rows
    // 4 and 5 are then reported as only on the left.
    for (std::size_t i = 0; i < common; ++i) {
        for (const Column& c : columns) {
            const QString l = c.shown(left[i], format);
            const QString r = c.shown(right[i], format);
            if (l != r)
                out.push_back({Difference::Kind::Cell, c.name, translate, static_cast<int>(i + 1), l, r});
        }
    }
    // At most one of these two loops runs, as `common` equals the shorter length.
    for (std::size_t i = common; i < left.size(); ++i)
        out.push_back({Difference::Kind::OnlyLeft, 0, translate, static_cast<int>(i + 1), {}, {}});
    for (std::size_t i = common; i < right.size(); ++i)
        out.push_back({Difference::Kind::OnlyRight, 0, translate, static_cast<int>(i + 1), {}, {}});
}

} // namespace

std::vector<Difference> compareConfigurations(const DecodedConfiguration& left,
                                              const DecodedConfiguration& right) {
    std::vector<Difference> out;
    for (const Setting& s : kSettings) {
        const QString l = shownSetting(s, left.parGen);
        const QString r = shownSetting(s, right.parGen);
        // A setting belongs to no row or table: row 0 and the table flag are fillers that the
        // Setting text does not use.
        if (l != r)
            out.push_back({Difference::Kind::Setting, s.name, true, 0, l, r});
    }
    compareTable(true, left.var, right.var, out);
    compareTable(false, left.routing, right.routing, out);
    return out;
}

// Meaningful for settings and cells only; the row kinds carry 0 as their name.
QString differenceName(const Difference& d, const MessageTable& texts) {
    return texts.text(d.name);
}

QString describeDifference(const Difference& d, const MessageTable& texts, const QString& leftName,
                           const QString& rightName) {
    // Turns the neutral "on" and "off" into the user's language and gives an empty value a visible
    // wording, so the sentence has no gap.
    auto shown = [&](const QString& value) {
        if (value.isEmpty())
            return texts.text(MessageId::EmptyValue);
        if (value == QLatin1String("on"))
            return texts.text(MessageId::On);
        if (value == QLatin1String("off"))
            return texts.text(MessageId::Off);
        return value;
    };
    const QString table = texts.text(d.translateTable ? MessageId::TranslateTable : MessageId::RoutingTable);
    switch (d.kind) {
    case Difference::Kind::Setting:
        // All values go into a single arg call, which fills the places in one pass; with chained
        // calls, a value containing "%1" would be taken for a place to fill.
        return texts.text(MessageId::SettingDiffers)
            .arg(differenceName(d, texts), shown(d.left), leftName, shown(d.right), rightName);
    case Difference::Kind::Cell:
        return texts.text(MessageId::CellDiffers)
            .arg(table, QString::number(d.row), differenceName(d, texts), shown(d.left), leftName,
                 shown(d.right), rightName);
    case Difference::Kind::OnlyLeft:
        return texts.text(MessageId::RowOnlyIn).arg(table, QString::number(d.row), leftName);
    case Difference::Kind::OnlyRight:
        return texts.text(MessageId::RowOnlyIn).arg(table, QString::number(d.row), rightName);
    }
    return {};
}

DecodedConfiguration readConfigurationFolder(const QString& dir) {
    const QDir d(dir);
    DecodedConfiguration out;
    // When no ParGen can be read, the settings stay as a new DecodedConfiguration has them.
    if (const auto p =
            project::readParGen(d.filePath(QStringLiteral("ParGen.xml")), project::RootLookup::FirstNode))
        out.parGen = *p;
    out.var = project::readTable(d.filePath(QStringLiteral("var.xml")), project::varFormat(),
                                 project::varFormat().maxRows);
    out.routing = project::readTable(d.filePath(QStringLiteral("Routing.xml")), project::routingFormat(),
                                     project::routingFormat().maxRows);
    // Records whether the file is there, which an empty list of rows alone does not tell.
    out.hasVar = QFile::exists(d.filePath(QStringLiteral("var.xml")));
    out.hasRouting = QFile::exists(d.filePath(QStringLiteral("Routing.xml")));
    return out;
}

DecodedConfiguration compileAndDecode(const QString& dir, ImageKind kind) {
    const QDir d(dir);
    ConfigurationCompiler c(ProjectPaths{d.filePath(QStringLiteral("ParGen.xml")),
                                         d.filePath(QStringLiteral("var.xml")),
                                         d.filePath(QStringLiteral("Routing.xml"))});
    c.compileConfiguration();
    // The span only views the array's bytes, so the array has to outlive the decoding; that is why
    // each image is held in a local first.
    auto bytes = [](const QByteArray& b) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(b.constData()),
                                             static_cast<std::size_t>(b.size()));
    };
    switch (kind) {
    case ImageKind::A: {
        const QByteArray a = c.image(BankImage::A);
        return decodeImage(bytes(a));
    }
    case ImageKind::K: {
        const QByteArray k = c.image(BankImage::K);
        return decodeImage(bytes(k));
    }
    // Either kind needs both images: the pair is decoded together, so asking for parameters or for
    // tables gives the same result.
    case ImageKind::Parameters:
    case ImageKind::Tables: {
        const QByteArray p = c.image(BankImage::Parameters);
        const QByteArray t = c.image(BankImage::Tables);
        return decodeParameterImage(bytes(p), bytes(t));
    }
    case ImageKind::Esp32Parameters: {
        const QByteArray p = c.image(BankImage::Esp32Parameters);
        const QByteArray t = c.image(BankImage::Esp32Tables);
        return decodeParameterImage(bytes(p), bytes(t));
    }
    }
    return {};
}

} // namespace compiler
