#include "configurator/editors/TableEditorDialog.h"
#include "configurator/ui/DialogLook.h"

#include "configurator/editors/TableGrid.h"
#include "configurator/editors/TextTableModel.h"
#include "configurator/state/AppContext.h"
#include "configurator/ui/MessageBoxes.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace editors {

namespace {

constexpr int kTitleHeight = 69;
constexpr int kButtonStripHeight = 40;
constexpr int kButtonWidth = 100;

QPushButton* makeButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    // No default button: Enter in the grid must never save or close the editor.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFixedWidth(kButtonWidth);
    return button;
}

} // namespace

TableEditorDialog::TableEditorDialog(AppContext& ctx, TextTableModel* model, QSize clientSize,
                                     QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_model(model) {
    setFont(look::standardFont());
    setModal(true);

    P_Title = new QWidget(this);
    P_Title->setObjectName(QStringLiteral("P_Title"));
    P_Title->setFixedHeight(kTitleHeight);
    P_Title->setAutoFillBackground(true);
    QPalette titlePalette = P_Title->palette();
    titlePalette.setColor(QPalette::Window, Qt::white);
    P_Title->setPalette(titlePalette);

    L_SW_Code = new QLabel(ctx.state.SW_Code, P_Title);
    L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
    QFont codeFont = font();
    codeFont.setPointSize(20);
    codeFont.setBold(true);
    L_SW_Code->setFont(codeFont);
    L_SW_Code->setStyleSheet(QStringLiteral("color: #808080;"));

    L_SW_Desc = new QLabel(P_Title);
    L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont descFont = font();
    descFont.setBold(true);
    L_SW_Desc->setFont(descFont);
    L_SW_Desc->setStyleSheet(QStringLiteral("color: #808080;"));

    auto* titleLayout = new QVBoxLayout(P_Title);
    titleLayout->setContentsMargins(12, 6, 12, 6);
    titleLayout->setSpacing(2);
    titleLayout->addWidget(L_SW_Code);
    titleLayout->addWidget(L_SW_Desc);
    titleLayout->addStretch(1);

    sga = new TableGrid(this);
    sga->setObjectName(QStringLiteral("sga"));
    // Owned by the dialog, and parented after the grid so that the grid goes first.
    m_model->setParent(this);
    sga->setModel(m_model);

    P_Button = new QWidget(this);
    P_Button->setObjectName(QStringLiteral("P_Button"));
    P_Button->setFixedHeight(kButtonStripHeight);
    Btn_OK = makeButton("Btn_OK", P_Button);
    Btn_Cancel = makeButton("Btn_Cancel", P_Button);
    Btn_DelRow = makeButton("Btn_DelRow", P_Button);
    Btn_InsRow = makeButton("Btn_InsRow", P_Button);
    auto* buttonLayout = new QHBoxLayout(P_Button);
    buttonLayout->setContentsMargins(8, 6, 8, 6);
    buttonLayout->setSpacing(8);
    buttonLayout->addWidget(Btn_OK);
    buttonLayout->addWidget(Btn_Cancel);
    buttonLayout->addWidget(Btn_DelRow);
    buttonLayout->addWidget(Btn_InsRow);
    buttonLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(P_Title);
    layout->addWidget(sga, 1);
    layout->addWidget(P_Button);

    connect(Btn_OK, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_DelRow, &QPushButton::clicked, this, [this] { Btn_DelRowClick(); });
    connect(Btn_InsRow, &QPushButton::clicked, this, [this] { Btn_InsRowClick(); });

    resize(clientSize);
}

int TableEditorDialog::currentRow() const {
    const QModelIndex current = sga->currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

void TableEditorDialog::showEvent(QShowEvent* event) {
    // Only a real showing reloads; a spontaneous one (the window coming back
    // from being minimised) must keep the user's edits.
    if (!event->spontaneous()) {
        m_showing = true;
        FormShow();
        m_showing = false;
        if (const QScreen* shown = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shown->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TableEditorDialog::reportLoadErrors(const QStringList& errors) {
    if (errors.isEmpty())
        return;
    if (!m_showing) {
        for (const QString& error : errors)
            Show_Error(this, error);
        return;
    }
    QTimer::singleShot(0, this, [this, errors] {
        for (const QString& error : errors)
            Show_Error(this, error);
    });
}

void TableEditorDialog::resetCurrentCell() {
    sga->setCurrentIndex(m_model->index(0, 0));
    sga->scrollToTop();
}

} // namespace editors
