#pragma once

#include <QIcon>

// The three picture buttons of the main window's header, drawn rather than loaded.
enum class HeaderIcon { Info, Options, Close };

QIcon drawHeaderIcon(HeaderIcon kind);
