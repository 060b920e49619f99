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

QDialog* RealDialogFactory::make(Kind kind, AppContext& ctx, QWidget* parent) {
    switch (kind) {
    case Kind::NewProject:
        return new TFNew_Project(ctx, parent);
    case Kind::OpenConfiguration:
        return new TFOpenConf(ctx, parent);
    case Kind::Options:
        return new TFSoftOptions(ctx, parent);
    case Kind::About:
        return new TFAbout(ctx, parent);
    case Kind::TranslateTable:
        return new TFTranslateTable_863(ctx, parent);
    case Kind::Routing:
        return new TFRouting_Slave_Address(ctx, parent);
    case Kind::SerialUpdate:
        return new TFBootSer(ctx, parent);
    case Kind::EthernetUpdate:
        return new TFBootTCP(ctx, parent);
    case Kind::CommunicationSettings:
        return new TFParGen2(ctx, parent);
    }
    return nullptr;
}
