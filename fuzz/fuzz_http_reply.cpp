// A hostile web server: the reply to the version query and the version text in it.
#include "platform/HttpClient.h"
#include "configurator/state/VersionCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray body = TcpHttpClient::bodyOfReply(reply);
    Conv_Version(QString::fromLatin1(body));
    Conv_Version(QString::fromUtf8(reply));
    return 0;
}
