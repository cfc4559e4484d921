#pragma once

#include <QString>

// What the build knows of the program: its version and where an install puts
// it.
namespace BuildInfo {

// The version of the program, as the package and the metadata give it.
QString version();
// The folder into which make install and the package put the executable,
// ending in a separator. A program started from there keeps its catalogue in
// the user's data folder.
QString installedProgramDir();
// The name of the desktop entry, without ".desktop".
QString desktopFileName();

} // namespace BuildInfo
