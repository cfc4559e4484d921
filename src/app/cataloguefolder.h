#pragma once

#include <QString>

// Where the catalogue lives: its data file, journal, lock, backups and HTML
// listing. A folder named on the command line; else the program's own
// folder, as long as the user may write there and it is not the folder an
// install put the program in; else the user's data folder.
struct CatalogueFolder
{
    // The places the choice is made among.
    struct Places
    {
        QString executablePath;
        // Where make install and the package put the executable.
        QString installedProgramDir;
        // The user's data folder (QStandardPaths::AppDataLocation).
        QString userDataDir;
    };

    // Chooses the folder. A folder asked for (relative to the current
    // folder) must exist and be writable; otherwise the result carries the
    // message for the user and no path. Nothing is created or written.
    static CatalogueFolder choose(const Places& places, const QString& asked = {});
    // The places of this program: its executable, its installed folder and
    // the user's data folder.
    static Places placesOf(const QString& executablePath);

    // Creates the user's data folder when it was chosen and does not exist
    // yet; false, with the message in error, when that fails.
    bool make();

    bool isValid() const { return error.isEmpty(); }

    // The folder, ending in exactly one separator; empty when not valid.
    QString path;
    // Why the folder asked for cannot hold the catalogue.
    QString error;
    bool isUserDataFolder = false;
};
