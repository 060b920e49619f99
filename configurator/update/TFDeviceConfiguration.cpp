/*
 * Shows how the configuration read from a device differs from the open project and lets the user
 * save the device's version as a new project. The constructor builds the widgets without content.
 * showComparison() stores the decoded configuration and the differences, and fillTexts() turns
 * them into the verdict, the list and the notes. Set_Lang() also ends in fillTexts(), so a
 * language change redraws the same stored result. Btn_SaveAsClick() writes the stored
 * configuration into a new folder below the projects folder.
 */
#include "configurator/update/TFDeviceConfiguration.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/state/ConfigurationName.h"
#include "configurator/ui/MessageBoxes.h"
#include "configurator/update/UpdateDialogParts.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TFDeviceConfiguration::TFDeviceConfiguration(AppContext& ctx, QWidget* parent)
    : DialogFrame("FDeviceConfiguration", parent, true), m_ctx(ctx) {
    addTitleBand(update_ui::titleBand());
    auto* body = new QWidget(this);
    // The layout is also kept in m_column because fillTexts() changes the stretch of L_Result each
    // time the result changes.
    auto* column = m_column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    L_Result = new QLabel(body);
    L_Result->setObjectName(QStringLiteral("L_Result"));
    L_Result->setWordWrap(true);
    QFont bold = L_Result->font();
    bold.setBold(true);
    L_Result->setFont(bold);
    L_Result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LB_Differences = new QListWidget(body);
    LB_Differences->setObjectName(QStringLiteral("LB_Differences"));
    // Extended selection lets several differences be marked at once; nothing in this class acts on
    // the selection.
    LB_Differences->setSelectionMode(QAbstractItemView::ExtendedSelection);
    L_NotInImage = new QLabel(body);
    L_NotInImage->setObjectName(QStringLiteral("L_NotInImage"));
    L_NotInImage->setWordWrap(true);
    L_NotInImage->setStyleSheet(QStringLiteral("color: #555555;"));
    L_Saved = new QLabel(body);
    L_Saved->setObjectName(QStringLiteral("L_Saved"));
    L_Saved->setWordWrap(true);
    column->addWidget(L_Result);
    // The list alone has a stretch factor here, so it takes the spare height until fillTexts()
    // hides it.
    column->addWidget(LB_Differences, 1);
    column->addWidget(L_NotInImage);
    column->addWidget(L_Saved);
    frameLayout()->addWidget(body, 1);

    QDialogButtonBox* buttons = addButtonBox(update_ui::buttonBand());
    Btn_SaveAs = update_ui::makeButton(this, "Btn_SaveAs");
    Btn_Close = update_ui::makeButton(this, "Btn_Close");
    // Save as at the left end (the box puts only ResetRole there), Close at the right.
    buttons->addButton(Btn_SaveAs, QDialogButtonBox::ResetRole);
    buttons->addButton(Btn_Close, QDialogButtonBox::RejectRole);
    connect(Btn_SaveAs, &QPushButton::clicked, this, &TFDeviceConfiguration::Btn_SaveAsClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);

    // A replaceable field, so a caller can supply the name without the input box. Cancel gives
    // nullopt, while OK on an empty field gives an empty string, which goes on to
    // makeConfigurationFolder() like other names.
    askName = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, m_ctx.msg(MessageId::SaveAsNewConfiguration),
                                                   m_ctx.msg(MessageId::NewConfigurationName),
                                                   QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };
    // Set once here and not in Set_Lang(), because the code is not a translated text.
    L_SW_Code->setText(m_ctx.state.SW_Code);
    resize(560, 420);
    // Must come after all widgets exist, since Set_Lang() and fillTexts() use them without
    // checking.
    Set_Lang();
}

void TFDeviceConfiguration::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::DeviceConfigurationTitle));
    L_SW_Desc->setText(m_ctx.msg(MessageId::DeviceConfigurationDesc));
    Btn_SaveAs->setText(m_ctx.msg(MessageId::SaveAsNewConfiguration));
    Btn_Close->setText(m_ctx.msg(MessageId::CloseButton));
    fillTexts();
}

void TFDeviceConfiguration::showComparison(const compiler::DecodedConfiguration& device,
                                           const std::vector<compiler::Difference>& differences) {
    m_device = device;
    m_differences = differences;
    // The saved message belongs to the previous comparison, so it goes before the new one is
    // drawn.
    L_Saved->clear();
    L_Saved->hide();
    fillTexts();
}

// Rebuilds everything from m_device and m_differences, so it can run any number of times. An empty
// difference list means "same", which is also the state before the first showComparison().
void TFDeviceConfiguration::fillTexts() {
    const bool same = m_differences.empty();
    L_Result->setText(
        m_ctx.msg(same ? MessageId::DeviceHoldsThisConfiguration : MessageId::DifferencesFound));
    // Without clearing, a language change would append the differences a second time.
    LB_Differences->clear();
    for (const compiler::Difference& d : m_differences)
        LB_Differences->addItem(compiler::describeDifference(
            d, m_ctx.messages, m_ctx.msg(MessageId::TheProject), m_ctx.msg(MessageId::TheDevice)));
    LB_Differences->setVisible(!same);
    // Without a list the verdict takes its room, at the top, in the colour of "OK".
    m_column->setStretchFactor(L_Result, same ? 1 : 0);
    // The empty style sheet takes the green away again when a later comparison finds differences.
    L_Result->setStyleSheet(same ? QStringLiteral("color: #1E8C1E;") : QString());
    // The notes come from the decoder, in English, like the decoder's file beside decoded files.
    QString notes = m_ctx.msg(MessageId::NotInImage);
    // Each note gets its own bulleted line below the caption, so two notes give three lines.
    for (const QString& line : m_device.notInImage)
        notes += QStringLiteral("\n\u2022 ") + line;
    L_NotInImage->setText(notes);
}

void TFDeviceConfiguration::Btn_SaveAsClick() {
    // An unset askName counts as Cancel.
    const std::optional<QString> name = askName ? askName() : std::nullopt;
    if (!name)
        return;
    // The result is 0 on success, otherwise the id of the message that tells the user why the
    // folder cannot be used.
    if (const int problem = makeConfigurationFolder(m_ctx.state.Dir_Projects, *name)) {
        Show_Error(this, m_ctx.msg(problem));
        return;
    }
    try {
        // The target is the folder just prepared: projects folder "/p" and name "A" give "/p/A".
        compiler::writeDecodedConfiguration(m_device, m_ctx.state.Dir_Projects + QLatin1Char('/') + *name);
    } catch (const FileError& e) {
        Show_Error(this, e.text());
        return;
    }
    L_Saved->setText(m_ctx.msg(MessageId::ConfigurationSaved) + *name);
    L_Saved->show();
}
