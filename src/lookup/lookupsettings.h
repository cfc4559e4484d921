#pragma once

#include <QString>
#include <QUrl>

class QSettings;

// How the program looks books up on line: whether at all, and the base
// address of each source. The user's configuration file holds them in its
// group [lookup] (keys enabled, openLibraryUrl, googleBooksUrl), read at
// start-up; a key that is missing takes its default.
struct LookupSettings
{
    bool enabled = true;
    QUrl openLibraryUrl = defaultOpenLibraryUrl();
    QUrl googleBooksUrl = defaultGoogleBooksUrl();
    // How long each source may take to answer, all its requests together.
    int timeoutMs = 5000;
    // The largest body of a reply that is read; a longer one is refused.
    qint64 largestBody = 1024 * 1024;

    static QUrl defaultOpenLibraryUrl();
    static QUrl defaultGoogleBooksUrl();

    // The user's configuration file, in INI form: ~/.config/Tomario/Tomario.conf
    // on Linux.
    static QString userFileName();
    static LookupSettings fromUserSettings();
    static LookupSettings read(QSettings& settings);

    // Whether an address can be asked at all: http or https, with a host.
    static bool isUsable(const QUrl& base);
};
