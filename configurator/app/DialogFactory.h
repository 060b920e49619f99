#pragma once

class QDialog;
class QWidget;
struct AppContext;

// Makes the main window's dialogs. The window asks for each once and keeps it;
// tests hand the window a factory of their own to put stand-ins in their place.
class DialogFactory {
public:
    enum class Kind {
        NewConfiguration,
        OpenConfiguration,
        Options,
        About,
        TranslateTable,
        Routing,
        SerialUpdate,
        EthernetUpdate,
        CommunicationSettings,
    };
    static constexpr Kind kAllKinds[] = {
        Kind::NewConfiguration,     Kind::OpenConfiguration, Kind::Options,      Kind::About,
        Kind::TranslateTable,       Kind::Routing,           Kind::SerialUpdate, Kind::EthernetUpdate,
        Kind::CommunicationSettings};

    virtual ~DialogFactory() = default;
    // A dialog the window may show with exec(); it becomes the window's child unless
    // it already has a parent. Null: that step has no dialog.
    virtual QDialog* make(Kind kind, AppContext& ctx, QWidget* parent) = 0;
};

// The program's own dialogs.
class RealDialogFactory : public DialogFactory {
public:
    QDialog* make(Kind kind, AppContext& ctx, QWidget* parent) override;
};
