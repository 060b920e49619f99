// A hostile web server: the reply to the version query and the version text in it.
#include "configurator/state/VersionCheck.h"
#include "platform/HttpClient.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray body = TcpHttpClient::bodyOfReply(reply);
    versionNumber(QString::fromLatin1(body));
    versionNumber(QString::fromUtf8(reply));
    return 0;
}
