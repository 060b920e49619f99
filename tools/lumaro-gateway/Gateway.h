#pragma once

#include "configurator/routing/RequestRouter.h"
#include "tools/lumaro-gateway/ModbusTcpClient.h"
#include "tools/lumaro-gateway/RtuFramer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace gateway {

class SerialSide;
class TraceLog;

// --redirect IP[:PORT]=HOST:PORT: what goes to a table's address (and port) goes elsewhere.
struct Redirect {
    quint32 ip = 0;
    std::optional<int> port; // unset: every port of that address
    QHostAddress host;
    quint16 hostPort = 0;
    QString hostText; // as given, for the trace
};

// The line's silence that ends a frame of unknown length (3.5 characters, 1.75 ms above
// 19200 baud), but never less than kSilenceFloorMs.
int silenceIntervalMs(int baud, char parity, int stopBits);
// A USB serial adapter hands the PC what it received in bursts, up to its latency timer
// apart (16 ms by default): a gap shorter than that says nothing about where a frame ends.
inline constexpr int kSilenceFloorMs = 20;

// The converter on the desk: a Modbus RTU slave on `serial` that serves requests as the
// configuration's tables say, over Modbus TCP to the devices.
//
// Only the newest request is answered: a frame that comes while an answer is awaited
// (the master gave up and went on) makes that answer "abandoned" when it comes.
class Gateway : public QObject {
    Q_OBJECT
public:
    Gateway(routing::ConverterConfiguration config, routing::RouterOptions options,
            std::vector<Redirect> redirects, SerialSide& serial, TraceLog& trace, QObject* parent = nullptr);
    ~Gateway() override;

    const routing::RequestRouter& router() const { return m_router; }
    // Where a target is reached, redirects applied.
    Endpoint endpointOf(const routing::RouteTarget& target, QString* redirectedTo) const;

Q_SIGNALS:
    // The serial port failed (an adapter unplugged): the emulator cannot go on.
    void lineFailed(const QString& reason);

private:
    struct Transaction;
    using TransactionPtr = std::shared_ptr<Transaction>;

    void readLine();
    void silence();
    void take(const std::vector<RtuFrame>& frames);
    void serve(const RtuFrame& frame);
    void forward(const TransactionPtr& t);
    void broadcast(const TransactionPtr& t);
    void answer(const TransactionPtr& t, const QByteArray& pdu, const char* from);
    void finish(const TransactionPtr& t, const QString& result);

    routing::RequestRouter m_router;
    std::vector<Redirect> m_redirects;
    SerialSide& m_serial;
    TraceLog& m_trace;
    ModbusTcpClient m_client;
    RtuFramer m_framer;
    QSocketNotifier m_notifier;
    QTimer m_silence;
    TransactionPtr m_current; // the request whose answer the master waits for
};

} // namespace gateway
