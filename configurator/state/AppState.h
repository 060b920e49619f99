#pragma once

#include "configurator/project/Product.h"

#include <QString>

// The program-wide state that the main window keeps and every dialog reads.
// Paths use "/" and carry no trailing separator.
struct AppState {
    QString workspaceDir;  // the workspace folder
    QString masterDir;     // workspaceDir + "/MASTER"
    QString projectsDir;   // workspaceDir + "/PROJECTS"
    QString languageDir;   // workspaceDir + "/LANGUAGE"
    QString executableDir; // folder of the configurator's own program; empty when unknown

    QString activeConfiguration; // name of the active configuration; empty when none
    QString configurationDir;    // its project folder; empty when no configuration is usable

    QString parGenFile;         // configurationDir + "/ParGen.xml"
    QString translateTableFile; // configurationDir + "/var.xml"
    QString routingTableFile;   // configurationDir + "/Routing.xml"

    QString productCode = QLatin1String(project::kProductCode);
    QString productDescription = QStringLiteral("Modbus Slave / Modbus TCP Master - Converter");

    QString lastIpAddress = QStringLiteral("192.168.2.205");
    QString currentLanguage = QStringLiteral("English");
    bool internetEnabled = false;
    bool updateCheckEnabled = false;
    QString lastSerialPort; // the port path of the last serial update; empty when none
    QString lastCsvFolder;  // the folder of the last table export or import; empty when none

    int operationMode = 0;
    bool translateTableMode = true;

    // Sets the three project file paths from configurationDir.
    void setProjectFiles() {
        parGenFile = configurationDir + QStringLiteral("/ParGen.xml");
        translateTableFile = configurationDir + QStringLiteral("/var.xml");
        routingTableFile = configurationDir + QStringLiteral("/Routing.xml");
    }
    // Sets masterDir, projectsDir and languageDir from workspaceDir.
    void setWorkspace(const QString& dirProgram) {
        workspaceDir = dirProgram;
        masterDir = dirProgram + QStringLiteral("/MASTER");
        projectsDir = dirProgram + QStringLiteral("/PROJECTS");
        languageDir = dirProgram + QStringLiteral("/LANGUAGE");
    }
};
