#pragma once

#include "configurator/ui/DialogFrame.h"
#include "configurator/ui/LangAware.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProcess;
class QPushButton;
class QTableWidget;
class QTemporaryDir;
class QTimer;
struct AppContext;

namespace platform {
class SerialPortLister;
}

// "Test on the Desk": runs the active configuration in lumaro-gateway, a child process,
// on a serial port or a virtual port (a pseudo-terminal whose path a SCADA program on
// this computer opens), with the redirects of the table, and lists the requests of its
// trace as they come. Not modal: the user works in the SCADA program meanwhile. Stop and
// closing the window end the child (SIGTERM, then a wait).
class DeskTestDialog : public DialogFrame, public LangAware {
    Q_OBJECT
public:
    struct Counters {
        int requests = 0;
        int answered = 0; // the device's data went back
        int exceptions = 0;
        int noAnswer = 0; // nothing went back (or the master had given up)
    };
    enum Column { TimeColumn, SlaveColumn, FunctionColumn, AddressColumn, RowColumn, TargetColumn,
                  ResultColumn, MsColumn, ColumnCount };

    explicit DeskTestDialog(AppContext& ctx, QWidget* parent = nullptr);
    ~DeskTestDialog() override;

    void retranslate() override;
    void prepareToShow() override;

    // Where the port list comes from; nullptr restores the machine's serial devices. Not owned.
    void setPortLister(platform::SerialPortLister* lister);
    void fillPortList();
    // The virtual port is the list's first entry; a device path selects that port.
    void choosePort(const QString& devicePath);
    // Where the virtual port's link goes.
    void setLinkPath(const QString& path);
    QString linkPath() const;
    // The emulator to run; empty (the default) looks for lumaro-gateway beside the
    // configurator, then in the workspace.
    void setGatewayProgram(const QString& path) { m_program = path; }

    void addRedirect(const QString& from, const QString& to);
    // "--redirect FROM=TO" for each complete row; the first incomplete row's number in `badRow`.
    QStringList redirectArguments(int* badRow = nullptr) const;

    void start();
    void stop();
    bool isRunning() const;
    qint64 processId() const;

    QTableWidget* requestTable() const { return m_requests; }
    const Counters& counters() const { return m_counters; }
    QString statusText() const;

    // Reads what the trace has gained since the last call (the dialog polls it while running).
    void readTrace();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape and Close end the child as the close box does.
    void done(int result) override;

private:
    void addRequest(const QJsonObject& record);
    void showCounters();
    void showStatus(const QString& text, bool error);
    void finished();
    void setRunningLook(bool running);

    AppContext& m_ctx;
    std::unique_ptr<platform::SerialPortLister> m_realLister;
    platform::SerialPortLister* m_lister;
    QString m_program;

    QLabel* m_portLabel;
    QComboBox* m_portCombo;
    QLabel* m_linkLabel;
    QLineEdit* m_linkEdit;
    QLabel* m_redirectsLabel;
    QTableWidget* m_redirects;
    QPushButton* m_addRedirect;
    QPushButton* m_removeRedirect;
    QPushButton* m_startButton;
    QPushButton* m_stopButton;
    QPushButton* m_closeButton;
    QLabel* m_status;
    QTableWidget* m_requests;
    QLabel* m_countersLabel;

    QProcess* m_process;
    QTimer* m_tracePoll;
    std::unique_ptr<QTemporaryDir> m_runDir;
    QString m_tracePath;
    qint64 m_traceOffset = 0;
    QByteArray m_tracePartial;
    Counters m_counters;
    bool m_stopping = false;
    QString m_statusText;
};
