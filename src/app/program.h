#pragma once

#include "components/platform/busyprogress.h"
#include "data/datamodule.h"
#include "data/regionalsettings.h"
#include "lookup/lookupsettings.h"

#include <memory>

class IsbnLookup;
class ProgramLock;
class ShutdownSignals;
class TFFMAIN;
class TFFQRSTSCAD;
class TFMFSCAD;

// The life of the program: start-up in a fixed order (data module with the
// catalogue, then the windows), the message loop until the main window
// closes, and shutdown in the reverse order, the data module last, which
// writes the catalogue back.
class TomarioProgram
{
public:
    struct Options
    {
        QString executablePath;
        RegionalSettings settings = RegionalSettings::fromSystem();
        // Shows a failure to the user; the error box unless a test says otherwise.
        TDM1::Reporter report {};
        // Plain messages and questions at start-up: the message box and the
        // question box, or report and no when a test gives report alone.
        TDM1::Reporter inform {};
        TDM1::Asker ask {};
        // The folder of the catalogue; the executable's folder when empty.
        QString catalogueDir;
        // How the entry dialog looks books up on line: the user's
        // configuration file unless a test says otherwise.
        LookupSettings lookup = LookupSettings::fromUserSettings();
        // How long the catalogue loads before its progress shows.
        int loadProgressDelayMs = BusyProgress::delayMs;
    };

    explicit TomarioProgram(Options options);
    ~TomarioProgram();

    // Creates the data module (which loads the catalogue) and the windows.
    // False, with nothing touched, when another copy runs on the same folder.
    bool start();
    // Shows the main window maximised and runs the message loop; then ends.
    int run();
    // Opens a file as a double-click on it asks: a filter file (.flt) in the
    // filter builder, a report's pages file (.trp) in the print preview.
    // Returns when the window it opened closes. Throws Error for a file of
    // another kind, or one that cannot be read.
    void openFile(const QString& path);
    // Opens the file once the message loop runs; empty for none.
    void openFileWhenRunning(const QString& path) { m_fileToOpen = path; }
    // Destroys the windows in reverse order, then the data module, which
    // writes the catalogue.
    void finish();

    TDM1* DM1() const { return m_dm1.get(); }
    TFFMAIN* FFMAIN() const { return m_ffmain.get(); }
    TFMFSCAD* FMFSCAD() const { return m_fmfscad.get(); }
    TFFQRSTSCAD* FFQRSTSCAD() const { return m_ffqrstscad.get(); }

private:
    QString catalogueDir() const;

    Options m_options;
    QString m_fileToOpen;
    std::unique_ptr<ProgramLock> m_lock;
    std::unique_ptr<ShutdownSignals> m_signals;
    std::unique_ptr<TDM1> m_dm1;
    std::unique_ptr<TFFMAIN> m_ffmain;
    std::unique_ptr<IsbnLookup> m_lookup;
    std::unique_ptr<TFMFSCAD> m_fmfscad;
    std::unique_ptr<TFFQRSTSCAD> m_ffqrstscad;
};
