#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Pictures for a person to look at are written only when LUMARO_SHOT_DIR names a
// folder; every test that takes one asks here, so that one variable switches them all.
inline QString shotFolder() {
    return qEnvironmentVariable("LUMARO_SHOT_DIR");
}

// Saves `widget` as NAME.png into that folder; does nothing without one. False only
// when a folder is named and the picture could not be written.
inline bool saveShot(QWidget& widget, const QString& name) {
    const QString dir = shotFolder();
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
