#pragma once

// Runs the simulated boot loader and the headless updater as child processes of a test.
// Both are ended by their own process ids (QProcess), never by name.

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

QString builtProgram(const QString& name);

class Bootsim {
public:
    // `program`: a build of the simulator in the folder of the built programs.
    explicit Bootsim(QString program = QStringLiteral("bootsim")) : m_program(std::move(program)) {}
    ~Bootsim();
    // Starts `bootsim --variant V args... --dump DIR --exit-on-close`; false when no slave path came.
    // Without `exitOnClose` it serves one updater after another until it is ended.
    bool start(char variant, const QStringList& args = {}, bool exitOnClose = true);
    QString slave() const { return m_slave; }
    // Before start(): the simulator runs at a higher priority than other work, as a device
    // does not wait for the host's processors. Needs root; false when it cannot be had.
    bool runAheadOfTheHost();
    // Ends the simulator (it exits by itself once the updater closed the port) and reads its dump.
    QJsonObject finish();
    // Waits up to `ms` for the simulator to end by itself (its client closed the port).
    bool waitClosed(int ms);
    QByteArray firmware() const;
    QByteArray project() const;

private:
    QString m_program;
    QProcess m_process;
    QTemporaryDir m_dump;
    QString m_slave;
};

struct UpdaterRun {
    int exitCode = -1;
    QStringList lines; // stdout
    QString errors;    // stderr
    qint64 elapsedMs = 0;
    // The last text shown for a label ("INIT", "FIRMWARE", "PROJECT"), empty when never shown.
    QString last(const QString& caption) const;
};

UpdaterRun runHeadless(const QStringList& arguments, int timeoutMs = 120000);
// The same with these variables added to the updater's environment.
UpdaterRun runHeadless(const QStringList& arguments, const QProcessEnvironment& extra,
                       int timeoutMs = 120000);
// The same with another build of the updater, `program` in the folder of the built programs.
UpdaterRun runHeadlessProgram(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& extra = {}, int timeoutMs = 120000);

// Bytes of a stand-in image of `size` bytes (no zero bytes, so padding shows).
QByteArray imageBytes(int size, int seed);
void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray padded(const QByteArray& bytes); // to whole 128-byte blocks, one block when empty
