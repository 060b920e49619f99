/*
 * Collects settings and table rows in memory through chained calls, then writes them as the three
 * XML files of a configuration folder. The constructor fills in a full set of settings, so a test
 * changes just what it is about. Tests can also skip the writing and hand the three members
 * straight to a loader.
 */
#pragma once

#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include <QString>

#include <vector>

// A configuration folder written for a test: the communication settings with loopback
// defaults (mode 0, converter slave 1, 1000 ms), and the rows the test adds.
struct TestConfiguration {
    project::ParGen parGen;
    // Cells are kept as text in column order, and the position of a row in the list gives it its
    // number when loaded, starting at 1.
    std::vector<project::TableRow> var;
    std::vector<project::TableRow> routing;

    TestConfiguration() {
        const std::pair<const char*, const char*> defaults[] = {
            {"TCP_MODE", "0"},
            {"TCP_IP1", "127"},
            {"TCP_IP2", "0"},
            {"TCP_IP3", "0"},
            {"TCP_IP4", "1"},
            {"TCP_SUB1", "255"},
            {"TCP_SUB2", "0"},
            {"TCP_SUB3", "0"},
            {"TCP_SUB4", "0"},
            {"TCP_GAT1", "127"},
            {"TCP_GAT2", "0"},
            {"TCP_GAT3", "0"},
            {"TCP_GAT4", "1"},
            {"TCP_PORT", "502"},
            {"GATEWAY_ENABLE", "0"},
            {"TIME_OUT", "1000"},
            {"TCP_NO_DIS", "1"},
            {"TCP_FIX1_1", "127"},
            {"TCP_FIX1_2", "0"},
            {"TCP_FIX1_3", "0"},
            {"TCP_FIX1_4", "2"},
            {"SEL_SERIAL", "1"},
            {"BAUD", "4"},
            {"PARITY", "2"},
            {"STOPBITS", "0"},
            {"ADDRESS_RTU", "1"},
            {"ENABLE_BROADCAST", "0"},
            {"ENABLE_NOEXCEPTION", "0"},
        };
        for (const auto& [name, value] : defaults)
            parGen.set(QLatin1String(name), QLatin1String(value));
    }

    // Returns the object itself so that calls can be chained; write returns nothing and so has to
    // end a chain.
    TestConfiguration& set(const char* name, const QString& value) {
        parGen.set(QLatin1String(name), value);
        return *this;
    }
    TestConfiguration& set(const char* name, int value) { return set(name, QString::number(value)); }

    // A translate row: DATA_TYPE, Address, IP Address TCP, Address TCP, NPoint, Mnemonic.
    TestConfiguration& translate(int type, int rtuAddress, const QString& ip, int tcpAddress, int points,
                                 const QString& mnemonic = {}) {
        // value() yields an empty string for a part that is not there, so a short address leaves
        // empty cells instead of failing here.
        const QStringList o = ip.split(QLatin1Char('.'));
        var.push_back({QString::number(type), QString::number(rtuAddress), o.value(0), o.value(1), o.value(2),
                       o.value(3), QString::number(tcpAddress), QString::number(points), mnemonic});
        return *this;
    }

    // A routing row: Slave ID, IP Address TCP, Slave ID TCP, UDP, Broadcast, Mnemonic.
    TestConfiguration& route(int slave, const QString& ip, int tcpSlave, bool udp = false,
                             bool broadcast = false, const QString& mnemonic = {}) {
        const QStringList o = ip.split(QLatin1Char('.'));
        // Two cells, "N" and an empty one, sit between the TCP slave and the UDP switch. They must
        // stay, or UDP, broadcast and mnemonic would slide into the wrong columns.
        routing.push_back({QString::number(slave), o.value(0), o.value(1), o.value(2), o.value(3),
                           QString::number(tcpSlave), QStringLiteral("N"), QString(),
                           QLatin1String(udp ? "Y" : "N"), QLatin1String(broadcast ? "Y" : "N"), mnemonic});
        return *this;
    }

    // The file names are the ones the tests pass on to the compiler. Writing leaves the object
    // unchanged, so it can be altered and written again.
    void write(const QString& dir) const {
        project::writeParGen(dir + QStringLiteral("/ParGen.xml"), parGen);
        project::writeTable(dir + QStringLiteral("/var.xml"), project::varFormat(), var);
        project::writeTable(dir + QStringLiteral("/Routing.xml"), project::routingFormat(), routing);
    }
};
