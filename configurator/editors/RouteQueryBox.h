#pragma once

#include "configurator/routing/ConverterConfiguration.h"
#include "configurator/routing/ModbusRequest.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;
class QToolButton;
struct AppContext;
struct AppState;

namespace editors {

// "Where does a request go?": a request (slave, function, address, count) and, in one
// line, what the converter would do with it under the configuration as the editor holds
// it, unsaved cells included. The words are the ones `lumaro-config explain` prints, and
// the decision is the same RequestRouter's. Folded under the grid until opened, so that
// the editor keeps its size.
class RouteQueryBox : public QWidget {
    Q_OBJECT
public:
    // The configuration as edited; throws FileError when it does not compile.
    using ConfigurationSource = std::function<routing::ConverterConfiguration()>;

    RouteQueryBox(AppContext& ctx, ConfigurationSource source, QWidget* parent = nullptr);

    void retranslate();

    // The editor's cells changed: the next answer compiles them again (after a pause,
    // so that typing costs no compile per key).
    void configurationChanged();

    void setExpanded(bool expanded);
    bool isExpanded() const;

    void setRequest(const routing::ModbusRequest& request);
    routing::ModbusRequest request() const;

    // Answers for the request shown, compiling the configuration when it changed.
    void answer();
    QString answerText() const;

private:
    AppContext& m_ctx;
    ConfigurationSource m_source;
    std::optional<routing::ConverterConfiguration> m_configuration;
    QString m_compileError;

    QToolButton* m_toggle;
    QWidget* m_body;
    QLabel* m_slaveLabel;
    QSpinBox* m_slave;
    QLabel* m_functionLabel;
    QComboBox* m_function;
    QLabel* m_addressLabel;
    QSpinBox* m_address;
    QLabel* m_countLabel;
    QSpinBox* m_count;
    QLabel* m_answer;
    QTimer* m_recompile;
};

// The active configuration's settings and tables, with the tables an editor holds in
// place of their files (nullptr: the file's). Throws FileError when it does not compile.
routing::ConverterConfiguration editedConfiguration(const AppState& state, const std::vector<project::TableRow>* var,
                                                    const std::vector<project::TableRow>* routingRows);

} // namespace editors
