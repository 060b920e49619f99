#pragma once

#include "configurator/app/About.h"
#include "configurator/app/DialogFactory.h"
#include "configurator/app/New_Project.h"
#include "configurator/app/OpenConf.h"
#include "configurator/app/SoftOptions.h"
#include "configurator/editors/ParGen2.h"
#include "configurator/editors/TFRouting_Slave_Address.h"
#include "configurator/editors/TFTranslateTable_863.h"
#include "configurator/update/BootSer.h"
#include "configurator/update/BootTCP.h"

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
        made[kind] = dialog;
        return dialog;
    }

    template <class Dialog = QDialog> Dialog* dialog(Kind kind) const {
        const auto found = made.find(kind);
        return found == made.end() ? nullptr : dynamic_cast<Dialog*>(found->second);
    }
    TFNew_Project* FNew_Project() const { return dialog<TFNew_Project>(Kind::NewProject); }
    TFOpenConf* FOpenConf() const { return dialog<TFOpenConf>(Kind::OpenConfiguration); }
    TFSoftOptions* FSoftOptions() const { return dialog<TFSoftOptions>(Kind::Options); }
    TFAbout* FAbout() const { return dialog<TFAbout>(Kind::About); }
    TFTranslateTable_863* FTranslateTable_863() const {
        return dialog<TFTranslateTable_863>(Kind::TranslateTable);
    }
    TFRouting_Slave_Address* FRouting_Slave_Address() const {
        return dialog<TFRouting_Slave_Address>(Kind::Routing);
    }
    TFBootSer* FBootSer() const { return dialog<TFBootSer>(Kind::SerialUpdate); }
    TFBootTCP* FBootTCP() const { return dialog<TFBootTCP>(Kind::EthernetUpdate); }
    TFParGen2* FParGen2() const { return dialog<TFParGen2>(Kind::CommunicationSettings); }

    std::map<Kind, QDialog*> standIns; // not owned; a stand-in outlives the window
    std::map<Kind, QDialog*> made;
};
