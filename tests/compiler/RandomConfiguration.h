/*
 * Draws a whole project configuration, settings plus both tables, from a single seed and writes it
 * out as the three project files. The settings are filled first and the tables after them, with
 * one generator behind all the numbers, so an added, dropped or moved draw changes what follows it
 * for the same seed. The finished object is then passed to the project writers under fixed file
 * names. Numbers are held as text, the form in which settings and rows take them.
 */
#pragma once

#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"

#include <QString>

#include <random>
#include <vector>

namespace compiler_test {

// A configuration as the editors could have saved it, drawn from one seed: values
// within the editors' ranges, rows with Slave ID 0 only while broadcast is on.
struct RandomConfiguration {
    project::ParGen parGen;
    std::vector<project::TableRow> var;
    std::vector<project::TableRow> routing;

    // maxVar/maxRouting bound the row counts; `full` takes them as the counts.
    static RandomConfiguration make(unsigned seed, int maxVar = 60, int maxRouting = 30, bool full = false) {
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        auto text = [](int v) { return QString::number(v); };
        RandomConfiguration c;
        const bool broadcast = pick(0, 1) == 1;
        const char* const octets[] = {"TCP_IP", "TCP_SUB", "TCP_GAT"};
        for (const char* prefix : octets) {
            for (int i = 1; i <= 4; ++i)
                c.parGen.set(QString::fromLatin1(prefix) + text(i), text(pick(0, 255)));
        }
        for (int i = 1; i <= 4; ++i)
            c.parGen.set(QStringLiteral("TCP_FIX1_%1").arg(i), text(pick(0, 255)));
        c.parGen.set(QStringLiteral("TCP_MODE"), text(pick(0, 2)));
        c.parGen.set(QStringLiteral("TCP_PORT"), text(pick(0, 65535)));
        c.parGen.set(QStringLiteral("GATEWAY_ENABLE"), text(pick(0, 1)));
        // One time in three the value spans the full range up to 100000000, otherwise it stays
        // within 65535, so that small values come up as well.
        c.parGen.set(QStringLiteral("TIME_OUT"), text(pick(0, 2) == 0 ? pick(0, 100000000) : pick(0, 65535)));
        c.parGen.set(QStringLiteral("TCP_NO_DIS"), text(pick(0, 1)));
        c.parGen.set(QStringLiteral("SEL_SERIAL"), text(pick(0, 1)));
        c.parGen.set(QStringLiteral("BAUD"), text(pick(0, 15)));
        // The stored codes are 0, 3 and 2, so the draw picks an index into them; code 1 does not
        // come up.
        const int parities[] = {0, 3, 2};
        c.parGen.set(QStringLiteral("PARITY"), text(parities[pick(0, 2)]));
        c.parGen.set(QStringLiteral("STOPBITS"), text(pick(0, 1)));
        c.parGen.set(QStringLiteral("ADDRESS_RTU"), text(pick(1, 247)));
        c.parGen.set(QStringLiteral("ENABLE_BROADCAST"), text(broadcast ? 1 : 0));
        c.parGen.set(QStringLiteral("ENABLE_NOEXCEPTION"), text(pick(0, 1)));

        // With full set no count is drawn, so the same seed gives other rows than without it.
        // Otherwise the bound must not be negative, as the distribution needs lo <= hi.
        const int nVar = full ? maxVar : pick(0, maxVar);
        for (int i = 0; i < nVar; ++i) {
            const int type = pick(1, 4);
            // A braced list evaluates its entries left to right, which fixes the order of the
            // draws. The eighth column depends on the type: up to 255 for types 1 and 2, up to 127
            // for 3 and 4.
            c.var.push_back({text(type), text(pick(0, 65535)), text(pick(0, 255)), text(pick(0, 255)),
                             text(pick(0, 255)), text(pick(0, 255)), text(pick(0, 65535)),
                             text(type <= 2 ? pick(1, 255) : pick(1, 127)),
                             QStringLiteral("row %1").arg(i + 1)});
        }
        const int nRouting = full ? maxRouting : pick(0, maxRouting);
        int reserved = 0;
        for (int i = 0; i < nRouting; ++i) {
            // Rows other than the zero ones take i + 1, so nonzero IDs do not repeat: a zero in
            // the second of three rows gives 1, 0, 3.
            const int slave = broadcast && pick(0, 5) == 0 ? 0 : i + 1;
            // At most three rows get a socket, and none of those with ID 0; reserved counts them.
            const bool socket = slave != 0 && reserved < 3 && pick(0, 3) == 0;
            reserved += socket ? 1 : 0;
            c.routing.push_back({text(slave), text(pick(0, 255)), text(pick(0, 255)), text(pick(0, 255)),
                                 text(pick(0, 255)), text(pick(0, 255)), QLatin1String(socket ? "Y" : "N"),
                                 socket ? text(pick(0, 10000)) : (pick(0, 1) ? QString() : text(pick(0, 99))),
                                 QLatin1String(pick(0, 1) ? "Y" : "N"), QLatin1String(pick(0, 1) ? "Y" : "N"),
                                 QStringLiteral("plc %1").arg(i)});
        }
        return c;
    }

    void write(const QString& dir) const {
        project::writeParGen(dir + QStringLiteral("/ParGen.xml"), parGen);
        project::writeTable(dir + QStringLiteral("/var.xml"), project::varFormat(), var);
        project::writeTable(dir + QStringLiteral("/Routing.xml"), project::routingFormat(), routing);
    }
};

} // namespace compiler_test
