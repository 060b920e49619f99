/*
 * Builds a foldable panel that takes a request and shows in words where the converter would route
 * it. The compiled configuration is cached in m_configuration, which configurationChanged() drops
 * and answer() refills through the source given to the constructor. User edits, opening the panel,
 * setRequest() and the pause timer all end in answer(), which reads the inputs, routes the request
 * and writes either the sentence or the compile error. The free function at the end makes such a
 * configuration from table rows held in memory, or from the files where none are given.
 */
#include "configurator/editors/RouteQueryBox.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "configurator/project/ParGenFile.h"
#include "configurator/project/TableFile.h"
#include "configurator/routing/RequestRouter.h"
#include "configurator/routing/RouteText.h"
#include "configurator/state/AppContext.h"
#include "configurator/state/AppState.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace editors {

namespace {

// The functions the converter serves, in code order.
constexpr int kServedFunctions[] = {1, 2, 3, 4, 5, 6, 15, 16};

QSpinBox* numberBox(QWidget* parent, const char* name, int minimum, int maximum, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range goes first because setValue clamps to the range in force, and a new QSpinBox only
    // spans 0 to 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

} // namespace

// The context is held by reference, so it must outlive the box, as must whatever the source
// callable refers to. The source is not called during construction; the first compile waits for
// the first answer().
RouteQueryBox::RouteQueryBox(AppContext& ctx, ConfigurationSource source, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_source(std::move(source)) {
    setObjectName(QStringLiteral("routeQueryBox"));
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("routeQueryToggle"));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setAutoRaise(true);
    m_toggle->setCheckable(true);
    m_toggle->setArrowType(Qt::RightArrow);

    m_body = new QWidget(this);
    m_slaveLabel = new QLabel(m_body);
    m_slave = numberBox(m_body, "routeQuerySlave", 0, 255, 1);
    m_functionLabel = new QLabel(m_body);
    m_function = new QComboBox(m_body);
    m_function->setObjectName(QStringLiteral("routeQueryFunction"));
    // Every code in kServedFunctions needs an entry in functionInfo, since the result is
    // dereferenced at once. The code travels as item data, so request() and setRequest() don't
    // depend on the list position.
    for (const int code : kServedFunctions)
        m_function->addItem(QStringLiteral("%1 %2").arg(code).arg(QLatin1String(routing::functionInfo(code)->name)),
                            code);
    // Index 2 is the third entry of kServedFunctions, code 3; reordering that array would change
    // the default.
    m_function->setCurrentIndex(2); // read holding registers, the request met most
    m_addressLabel = new QLabel(m_body);
    m_address = numberBox(m_body, "routeQueryAddress", 0, 65535, 0);
    m_countLabel = new QLabel(m_body);
    m_count = numberBox(m_body, "routeQueryCount", 1, 2000, 1);
    m_answer = new QLabel(m_body);
    m_answer->setObjectName(QStringLiteral("routeQueryAnswer"));
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Two lines of the sentence at most; a longer one is read in full by selecting it.
    m_answer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* inputs = new QHBoxLayout;
    inputs->setContentsMargins(0, 0, 0, 0);
    inputs->setSpacing(6);
    for (QWidget* w : std::initializer_list<QWidget*>{m_slaveLabel, m_slave, m_functionLabel, m_function,
                                                       m_addressLabel, m_address, m_countLabel, m_count})
        inputs->addWidget(w);
    inputs->addStretch(1);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(8, 0, 8, 4);
    body->setSpacing(2);
    body->addLayout(inputs);
    body->addWidget(m_answer);
    m_body->setVisible(false);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(m_toggle, 0, Qt::AlignLeft);
    whole->addWidget(m_body);

    m_recompile = new QTimer(this);
    m_recompile->setSingleShot(true);
    m_recompile->setInterval(400);
    // The box may have been folded during the pause. Then nothing is compiled, and the next
    // opening does it.
    connect(m_recompile, &QTimer::timeout, this, [this] {
        if (isExpanded())
            answer();
    });

    connect(m_toggle, &QToolButton::toggled, this, [this](bool on) { setExpanded(on); });
    // Connected only after the start values are set, so filling the controls above triggers no
    // answer.
    for (QSpinBox* box : {m_slave, m_address, m_count})
        connect(box, &QSpinBox::valueChanged, this, [this] { answer(); });
    connect(m_function, &QComboBox::currentIndexChanged, this, [this] { answer(); });
    retranslate();
}

void RouteQueryBox::retranslate() {
    m_toggle->setText(m_ctx.msg(MessageId::RouteBoxTitle));
    m_slaveLabel->setText(m_ctx.msg(MessageId::RouteBoxSlave));
    m_functionLabel->setText(m_ctx.msg(MessageId::RouteBoxFunction));
    m_addressLabel->setText(m_ctx.msg(MessageId::RouteBoxAddress));
    m_countLabel->setText(m_ctx.msg(MessageId::RouteBoxCount));
    // The stored error keeps its own wording; only the prefix in front of it is translated again.
    if (!m_compileError.isEmpty())
        m_answer->setText(m_ctx.msg(MessageId::RouteBoxNotCompiled) + m_compileError);
}

// Restarting the running timer pushes the answer back: changes at 0, 200 and 300 ms give one
// compile at about 700 ms. While folded, dropping the cache is enough, because opening calls
// answer().
void RouteQueryBox::configurationChanged() {
    m_configuration.reset();
    if (isExpanded())
        m_recompile->start();
}

void RouteQueryBox::setExpanded(bool expanded) {
    // The nested call finds the button already in the wanted state, so the recursion ends after
    // one step.
    if (m_toggle->isChecked() != expanded)
        m_toggle->setChecked(expanded); // comes back here through toggled
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
    if (expanded)
        answer();
}

bool RouteQueryBox::isExpanded() const {
    return m_toggle->isChecked();
}

void RouteQueryBox::setRequest(const routing::ModbusRequest& request) {
    // Without the blockers each setter could fire answer() on a half-set request; the single call
    // at the end replaces them.
    const QSignalBlocker blockSlave(m_slave), blockFunction(m_function), blockAddress(m_address),
        blockCount(m_count);
    // Spin boxes clamp what they are given, so a slave of 300 would be shown and asked as 255.
    m_slave->setValue(request.slave);
    const int index = m_function->findData(request.function);
    // A function code the list lacks leaves the previous choice in place.
    if (index >= 0)
        m_function->setCurrentIndex(index);
    m_address->setValue(request.address);
    m_count->setValue(request.count);
    answer();
}

routing::ModbusRequest RouteQueryBox::request() const {
    const int code = m_function->currentData().toInt();
    const routing::FunctionInfo* info = routing::functionInfo(code);
    // A single read or write names no count: it is one point whatever the box says.
    const int count = info && !info->quantityField ? 1 : m_count->value();
    return {.slave = m_slave->value(), .function = code, .address = m_address->value(), .count = count};
}

void RouteQueryBox::answer() {
    // This call compiles if needed, so a pending timed answer would only repeat it.
    m_recompile->stop();
    if (!m_configuration) {
        // When the source throws, m_configuration stays empty, so the next answer() tries again.
        // The error text is kept for retranslate().
        try {
            m_configuration = m_source();
            m_compileError.clear();
        } catch (const FileError& error) {
            m_compileError = error.text();
            m_answer->setText(m_ctx.msg(MessageId::RouteBoxNotCompiled) + m_compileError);
            return;
        }
    }
    const routing::ModbusRequest asked = request();
    // Disabling the count box leaves its value, which applies again once a function with a
    // quantity is chosen.
    m_count->setEnabled(routing::functionInfo(asked.function)->quantityField);
    const routing::RequestRouter router(*m_configuration);
    m_answer->setText(routing::describeRoute(asked, router.route(asked), *m_configuration));
}

QString RouteQueryBox::answerText() const {
    return m_answer->text();
}

// The settings come from the file, or are defaults when readParGen returns nothing; a null table
// pointer means that table is read from its file too.
routing::ConverterConfiguration editedConfiguration(const AppState& state, const std::vector<project::TableRow>* var,
                                                    const std::vector<project::TableRow>* routingRows) {
    // Read as the compiler reads them: a file it would refuse is refused here too.
    const project::ParGen parGen =
        project::readParGen(state.parGenFile, project::RootLookup::ByName).value_or(project::ParGen{});
    // A table passed by the caller leaves this vector empty and its file unread.
    const std::vector<project::TableRow> varFromFile =
        var ? std::vector<project::TableRow>{} : project::readTable(state.translateTableFile, project::varFormat());
    const std::vector<project::TableRow> routingFromFile =
        routingRows ? std::vector<project::TableRow>{}
                    : project::readTable(state.routingTableFile, project::routingFormat());
    // Both arms of each conditional are const vectors that already exist, so choosing between them
    // copies no rows.
    return routing::loadConverterConfiguration(parGen, var ? *var : varFromFile,
                                               routingRows ? *routingRows : routingFromFile);
}

} // namespace editors
