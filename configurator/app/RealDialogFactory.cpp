/*
 * Maps each dialog kind to its class and creates a new dialog on every call, handing the context
 * and the parent to the constructor. Nothing is kept here, so reusing a dialog is up to the
 * caller.
 */
#include "configurator/app/AboutDialog.h"
#include "configurator/app/DialogFactory.h"
#include "configurator/app/NewConfigurationDialog.h"
#include "configurator/app/OpenConfigurationDialog.h"
#include "configurator/app/OptionsDialog.h"
#include "configurator/editors/CommunicationSettingsDialog.h"
#include "configurator/editors/RoutingTableDialog.h"
#include "configurator/editors/TranslateTableDialog.h"
#include "configurator/updatedialogs/EthernetUpdateDialog.h"
#include "configurator/updatedialogs/SerialUpdateDialog.h"

QDialog* RealDialogFactory::make(Kind kind, AppContext& ctx, QWidget* parent) {
    // There is no default label, so a compiler that checks switches over enums can warn about a
    // new Kind without a case.
    switch (kind) {
    case Kind::NewConfiguration:
        return new NewConfigurationDialog(ctx, parent);
    case Kind::OpenConfiguration:
        return new OpenConfigurationDialog(ctx, parent);
    case Kind::Options:
        return new OptionsDialog(ctx, parent);
    case Kind::About:
        return new AboutDialog(ctx, parent);
    case Kind::TranslateTable:
        return new TranslateTableDialog(ctx, parent);
    case Kind::Routing:
        return new RoutingTableDialog(ctx, parent);
    case Kind::SerialUpdate:
        return new SerialUpdateDialog(ctx, parent);
    case Kind::EthernetUpdate:
        return new EthernetUpdateDialog(ctx, parent);
    case Kind::CommunicationSettings:
        return new CommunicationSettingsDialog(ctx, parent);
    }
    // Reached only with a value that matches no case above.
    return nullptr;
}
