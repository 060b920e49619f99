#pragma once

#include "configurator/project/Product.h"

#include <QString>

// The program-wide state that the main window keeps and every dialog reads.
// Paths use "/" and carry no trailing separator.
struct AppState {
    QString Dir_Program;  // the workspace folder
    QString Dir_Master;   // Dir_Program + "/MASTER"
    QString Dir_Projects; // Dir_Program + "/PROJECTS"
    QString Dir_Language; // Dir_Program + "/LANGUAGE"
    QString Dir_Executable; // folder of the configurator's own program; empty when unknown

    QString Active_Conf; // name of the active configuration; empty when none
    QString Dir_Conf;    // its project folder; empty when no configuration is usable

    QString File_ParGen;  // Dir_Conf + "/ParGen.xml"
    QString File_Var;     // Dir_Conf + "/var.xml"
    QString File_Routing; // Dir_Conf + "/Routing.xml"

    QString SW_Code = QLatin1String(project::kProductCode);
    QString SW_Desc = QStringLiteral("Modbus Slave / Modbus TCP Master - Converter");

    QString Last_IP_Address = QStringLiteral("192.168.2.205");
    QString Cur_Language = QStringLiteral("English");
    bool En_Internet = false;
    bool En_Update = false;
    QString Last_Serial_Port; // the port path of the last serial update; empty when none

    int Operation_Mode = 0;
    bool En_Translate_Table = true;

    // Sets the three project file paths from Dir_Conf.
    void Set_Files() {
        File_ParGen = Dir_Conf + QStringLiteral("/ParGen.xml");
        File_Var = Dir_Conf + QStringLiteral("/var.xml");
        File_Routing = Dir_Conf + QStringLiteral("/Routing.xml");
    }
    // Sets Dir_Master, Dir_Projects and Dir_Language from Dir_Program.
    void Set_Workspace(const QString& dirProgram) {
        Dir_Program = dirProgram;
        Dir_Master = dirProgram + QStringLiteral("/MASTER");
        Dir_Projects = dirProgram + QStringLiteral("/PROJECTS");
        Dir_Language = dirProgram + QStringLiteral("/LANGUAGE");
    }
};
