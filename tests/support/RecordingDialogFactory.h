/*
 * Stands in for the real dialog factory and keeps a pointer to what it last returned for each
 * kind. A test fills standIns before the window asks for a dialog, the window calls make(), and
 * the test then fetches the dialog through the typed getters. Those getters all go through
 * dialog(), which reads the map that make() writes.
 */
#pragma once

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

#include <QDialog>

#include <map>

// Makes the program's own dialogs, or the stand-in a test put in for a kind, and
// remembers what it made so that a test can reach the dialogs of a main window.
class RecordingDialogFactory : public RealDialogFactory {
public:
    QDialog* make(Kind kind, AppContext& ctx, QWidget* parent) override {
        const auto standIn = standIns.find(kind);
        QDialog* dialog =
            standIn != standIns.end() ? standIn->second : RealDialogFactory::make(kind, ctx, parent);
        // Making the same kind again replaces the earlier entry, so lookups give the latest
        // dialog.
        made[kind] = dialog;
        return dialog;
    }

    template <class Dialog = QDialog> Dialog* dialog(Kind kind) const {
        const auto found = made.find(kind);
        return found == made.end() ? nullptr : dynamic_cast<Dialog*>(found->second);
    }
    NewConfigurationDialog* newConfigurationDialog() const {
        return dialog<NewConfigurationDialog>(Kind::NewConfiguration);
    }
    OpenConfigurationDialog* openConfigurationDialog() const {
        return dialog<OpenConfigurationDialog>(Kind::OpenConfiguration);
    }
    OptionsDialog* optionsDialog() const { return dialog<OptionsDialog>(Kind::Options); }
    AboutDialog* aboutDialog() const { return dialog<AboutDialog>(Kind::About); }
    TranslateTableDialog* translateTableDialog() const {
        return dialog<TranslateTableDialog>(Kind::TranslateTable);
    }
    RoutingTableDialog* routingTableDialog() const { return dialog<RoutingTableDialog>(Kind::Routing); }
    SerialUpdateDialog* serialUpdateDialog() const { return dialog<SerialUpdateDialog>(Kind::SerialUpdate); }
    EthernetUpdateDialog* ethernetUpdateDialog() const {
        return dialog<EthernetUpdateDialog>(Kind::EthernetUpdate);
    }
    CommunicationSettingsDialog* communicationSettingsDialog() const {
        return dialog<CommunicationSettingsDialog>(Kind::CommunicationSettings);
    }

    std::map<Kind, QDialog*> standIns; // not owned; a stand-in outlives the window
    // Plain pointers that do not notice a deleted dialog; use them only while the dialog lives.
    std::map<Kind, QDialog*> made;
};
