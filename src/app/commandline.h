#pragma once

#include <QString>
#include <QStringList>

// The program's command line, in Italian: the folder of a catalogue to open,
// a filter file or a report's pages file to open (as a double-click on one
// asks), help and version.
struct CommandLine
{
    // Reads the arguments, the program's name first. A fault of theirs is
    // told in error.
    static CommandLine parse(const QStringList& arguments);
    // Whether the arguments ask for help or the version, which need no
    // window: looked at before the application object exists.
    static bool asksForText(int argc, const char* const* argv);

    // The help: usage, options, and the folder of the catalogue that this
    // command line opens (or why it cannot).
    QString helpText(const QString& catalogueFolder) const;
    static QString versionText();

    bool help = false;
    bool version = false;
    // The folder given with --catalogo; empty for the usual place.
    QString catalogueDir;
    // A filter file (.flt) or a pages file (.trp) to open once the program
    // has started; empty for none.
    QString file;
    // What is wrong with the command line, for the user.
    QString error;
    // The name the program was started by, for the usage line.
    QString programName;
};
