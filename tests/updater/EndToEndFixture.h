/*
 * Gives each test its own temporary workspace, from which the helpers build the updater's argument
 * list and in which they look for leftover files; SetUp stops a test early when a needed program
 * was not built.
 */
#pragma once

#include "BootsimHarness.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// A workspace with MASTER and a configuration's bin folder, and helpers to check what
// the simulated device ended up holding.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(builtProgram("bootsim"))) << "bootsim not built";
        ASSERT_TRUE(QFile::exists(builtProgram("Ser_94863_Update"))) << "Ser_94863_Update not built";
        QDir(root.path()).mkpath("MASTER");
        QDir(root.path()).mkpath("PROJECTS/plant 1/bin");
    }
    QString master() const { return root.filePath("MASTER"); }
    // Ends in a slash, unlike master(): callers append a bank's name directly here, but put a
    // slash before a firmware name.
    QString bin() const { return root.filePath("PROJECTS/plant 1/bin") + "/"; }
    QStringList args(const QString& port, const QStringList& words) const {
        return QStringList{port} + words + QStringList{master(), bin()};
    }
    QStringList leftoverReadBacks() const {
        QStringList found = QDir(master()).entryList({"*.b79"}, QDir::Files);
        found += QDir(bin()).entryList({"*.b79"}, QDir::Files);
        return found;
    }
    static qint64 region(const QJsonObject& summary, const char* name, const char* field) {
        // A missing entry gives -1, so it cannot pass for a real count of 0.
        return summary["regions"].toObject()[name].toObject()[field].toInteger(-1);
    }

    QTemporaryDir root;
};
