/*
 * Lists the folders under the projects directory and opens the chosen one in the session. FormShow
 * reads the folders into SL, copies them to the list box and preselects the active configuration.
 * From then on Name_Conf follows the current row, and OK passes that name on. List rows and
 * positions in SL match, because the box is filled from SL in order.
 */
#include "configurator/app/OpenConf.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/project/FileError.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/DialogLook.h"
#include "configurator/ui/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shifts only A to Z, by 32: 'Q' (0x51) becomes 'q' (0x71). Any other character, such as an
// accented capital, comes back unchanged, so the result does not depend on the locale.
QChar foldAsciiCase(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + (u'a' - u'A'))) : c;
}

bool equalIgnoringAsciiCase(const QString& a, const QString& b) {
    // Equal lengths are needed for the loop, which uses one index for both strings.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAsciiCase(a.at(i)) != foldAsciiCase(b.at(i)))
            return false;
    }
    return true;
}

} // namespace

TFOpenConf::TFOpenConf(AppContext& ctx, QWidget* parent)
    : DialogFrame("FOpenConf", parent, true), m_ctx(ctx) {
    look::applyBackground(this);
    addTitleBand({});

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    Btn_OK = new QPushButton(this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_Cancel = new QPushButton(this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 10, 14, 10);
    body->setSpacing(4);
    body->addWidget(Label1);
    body->addWidget(ListBox1, 1);

    frameLayout()->addLayout(body, 1);
    QDialogButtonBox* buttons = addButtonBox({});
    for (QPushButton* b : {Btn_OK, Btn_Cancel})
        b->setMinimumWidth(90);
    buttons->addButton(Btn_OK, QDialogButtonBox::AcceptRole);
    buttons->addButton(Btn_Cancel, QDialogButtonBox::RejectRole);
    Btn_OK->setDefault(true);
    // With auto-default off, Cancel does not become the default button when it gets the focus, so
    // OK keeps that role.
    Btn_Cancel->setAutoDefault(false);

    connect(Btn_OK, &QPushButton::clicked, this, &TFOpenConf::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);

    // FormCreate
    L_SW_Code->setText(m_ctx.state.SW_Code);
    resize(377, 351);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::OpenCaption));
    L_SW_Desc->setText(m_ctx.msg(MessageId::OpenDescription));
    Label1->setText(m_ctx.msg(MessageId::OpenListLabel));
    Btn_OK->setText(m_ctx.msg(MessageId::OpenOk));
    Btn_Cancel->setText(m_ctx.msg(MessageId::OpenCancel));
}

void TFOpenConf::Load_Existing_Configuration() {
    SL.clear();
    // Every folder counts, hidden ones (a leading ".") excepted. Sorted like the
    // listing users know from case-insensitive file systems; readdir order is arbitrary.
    const QDir projects(m_ctx.state.Dir_Projects);
    // QDir::Hidden is not among the filters, which is what leaves hidden folders out. The entries
    // are bare names without a path, and a missing directory gives an empty list.
    SL = projects.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

int TFOpenConf::Search_Open_Conf(const QString& snc) const {
    for (qsizetype i = 0; i < SL.size(); ++i) {
        if (equalIgnoringAsciiCase(SL.at(i), snc))
            return static_cast<int>(i);
    }
    return -1;
}

void TFOpenConf::FormShow() {
    Load_Existing_Configuration();
    {
        // Clearing and refilling can change the current row; with signals blocked, ListBox1Click
        // does not run on a half-built list and change Name_Conf.
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
        ListBox1->addItems(SL);
    }

    // The active configuration's name is the part of Dir_Conf after PROJECTS.
    QString active;
    // The slash is part of the prefix so that only real subfolders match: with /a/PROJECTS, the
    // path /a/PROJECTS/Demo gives "Demo", while /a/PROJECTS2/Demo does not match.
    const QString prefix = m_ctx.state.Dir_Projects + QLatin1Char('/');
    if (!m_ctx.state.Dir_Conf.isEmpty() && m_ctx.state.Dir_Conf.startsWith(prefix))
        active = m_ctx.state.Dir_Conf.mid(prefix.size());

    // An empty or unlisted name gives -1, and the first row is then taken if there is one.
    int row = Search_Open_Conf(active);
    if (row < 0 && !SL.isEmpty())
        row = 0;
    if (row >= 0) {
        ListBox1->setCurrentRow(row);
        // Set directly, so the name is right even if the row did not change and no signal came.
        Name_Conf = SL.at(row);
    } else {
        Name_Conf.clear();
    }
    ListBox1->setFocus();
}

void TFOpenConf::ListBox1Click() {
    // The row is -1 when nothing is current; Name_Conf then keeps its value.
    const int row = ListBox1->currentRow();
    if (row >= 0 && ListBox1->item(row))
        Name_Conf = ListBox1->item(row)->text();
}

void TFOpenConf::Btn_OKClick() {
    // Opened even when its ParGen.xml is damaged: the user is told, and its editor
    // says more.
    try {
        m_ctx.session.openConfiguration(Name_Conf);
    } catch (const FileError& e) {
        // Control goes on to accept after the box, so a FileError does not keep the dialog open.
        Show_Error(this, e.text());
    }
    accept();
}
