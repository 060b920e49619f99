#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

// An IPv4 address as its four octets in dotted order. The one reader of dotted
// addresses: the echo client, the Ethernet updater's file and the table cells
// all go through parse, each with what it allows around it.
class Ipv4Address {
public:
    using Octets = std::array<std::uint8_t, 4>;

    Ipv4Address() = default;
    explicit Ipv4Address(const Octets& octets) : m_octets(octets) {}

    // "a.b.c.d" and nothing else: exactly four parts, each of one to three ASCII
    // decimal digits with a value up to 255. Leading zeros are decimal ("010" is
    // 10, never octal); blanks, signs and any other character make it no address.
    static std::optional<Ipv4Address> parse(QStringView text);
    // One part of such an address, by the same rule.
    static std::optional<std::uint8_t> parseOctet(QStringView text);
    // The text without the blanks at its ends and around each dot, for readers
    // that take an address as a user may type it (" 10 . 0 .0. 9 ").
    static QString withoutBlanksAroundDots(QStringView text);

    const Octets& octets() const { return m_octets; }
    std::uint8_t octet(int index) const { return m_octets[static_cast<std::size_t>(index)]; }
    // Host byte order: the first octet in the top byte.
    std::uint32_t toUInt32() const;
    // "a.b.c.d" without leading zeros; parse reads it back to the same address.
    QString toString() const;

    friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;

private:
    Octets m_octets{};
};

} // namespace platform
