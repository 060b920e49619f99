#include "configurator/project/ParGenFile.h"

#include "configurator/project/AtomicFile.h"
#include "configurator/project/XmlDocument.h"

#include <QXmlStreamWriter>

namespace project {

const QStringList& parGenElementNames() {
    static const QStringList names = [] {
        using namespace pargen;
        QStringList all{QLatin1String(kMode)};
        for (const OctetNames* octets : {&kIp, &kSubnet, &kGateway})
            for (const char* name : *octets)
                all << QLatin1String(name);
        all << QLatin1String(kPort) << QLatin1String(kGatewayEnable) << QLatin1String(kTimeOut)
            << QLatin1String(kNoDisconnect);
        for (const char* name : kFixedIp)
            all << QLatin1String(name);
        for (const char* name :
             {kSerial, kBaud, kParity, kStopBits, kSlaveAddress, kEnableBroadcast, kNoException})
            all << QLatin1String(name);
        return all;
    }();
    return names;
}

const QList<int>& baudRates() {
    static const QList<int> rates = {1200,   2400,   4800,   9600,    19200,   38400,   57600,   115200,
                                     230400, 460800, 921600, 1000000, 1500000, 3000000, 6000000, 12000000};
    return rates;
}

std::optional<QString> ParGen::value(const QString& name) const {
    const auto it = values.constFind(name);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

ParGen parGenFromDocument(const QDomDocument& doc, RootLookup lookup) {
    const QDomElement root = lookup == RootLookup::FirstNode
                                 ? firstNodeElement(doc)
                                 : doc.firstChildElement(QString::fromLatin1(pargen::kRoot));
    ParGen result;
    if (root.isNull())
        return result;
    for (const QString& name : parGenElementNames()) {
        if (auto text = childText(root, name))
            result.set(name, *text);
    }
    return result;
}

std::optional<ParGen> readParGen(const QString& path, RootLookup lookup) {
    const auto doc = loadXmlDocument(path);
    if (!doc)
        return std::nullopt;
    return parGenFromDocument(*doc, lookup);
}

QByteArray serialiseParGen(const ParGen& values) {
    return writeProjectDocument([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QString::fromLatin1(pargen::kRoot));
        for (const QString& name : parGenElementNames())
            writeExactTextElement(xml, name, values.value(name).value_or(QString()));
        xml.writeEndElement();
    });
}

void writeParGen(const QString& path, const ParGen& values) {
    writeFileAtomically(path, withFileName(path, [&] { return serialiseParGen(values); }));
}

} // namespace project
