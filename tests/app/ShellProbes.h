#pragma once

#include "configurator/state/VersionCheck.h"
#include "configurator/ui/LangAware.h"
#include "tests/support/QtPrinters.h"

#include <QDialog>

#include <functional>

// Stands in for a dialog that another part of the program provides: records how
// often it was shown and how often its texts were applied.
class ProbeDialog : public QDialog, public LangAware {
public:
    int exec() override {
        ++shown;
        if (onExec)
            onExec();
        return result;
    }
    void retranslate() override { ++textsApplied; }

    int shown = 0;
    int textsApplied = 0;
    int result = QDialog::Rejected;
    std::function<void()> onExec;
};

// An HTTP client that answers every request with one fixed body.
class FixedReplyHttp : public HttpClient {
public:
    explicit FixedReplyHttp(QByteArray reply) : m_reply(std::move(reply)) {}
    QByteArray get(const QString&, quint16, const QString&) override {
        ++requests;
        return m_reply;
    }
    int requests = 0;

private:
    QByteArray m_reply;
};
