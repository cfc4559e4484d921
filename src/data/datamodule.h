#pragma once

#include "data/catalogtable.h"
#include "data/changejournal.h"
#include "data/datasource.h"
#include "data/timestamp.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The catalogue data file and the HTML listing, in the program's folder, and
// the journal of the changes not yet saved to the data file.
extern const QString DataFileName;
extern const QString HtmlListFileName;
extern const QString JournalFileName;

// The folder of the executable at path, ending in exactly one separator.
QString programDirOf(const QString& executablePath);
// The absolute path of a folder, ending in exactly one separator.
QString folderPathOf(const QString& folder);
// The file beside a data file that remembers the forms of dates and amounts
// it was last written in: the data file's name with the suffix "formats".
QString formsPathOf(const QString& dataFilePath);

// The data module: the catalogue table, its data source for the main window
// and the program's folder. It loads the data file when the program starts
// and writes it back when the program ends. Failures it meets there are told
// to the user through the reporter and never lose the catalogue: after a
// failed load, or one that left values of the file unread, the file is copied
// aside before it is replaced, and a failed save leaves an emergency copy,
// which the next start offers back. Meanwhile every change goes to the
// journal, which the next start replays if the program ended without saving.
//
// Beside the data file it remembers the forms of dates and amounts of its
// last save, and reads the file in those forms whatever the present regional
// settings; the file is written back in the present ones.
class TDM1 : public QObject
{
    Q_OBJECT

public:
    // Shows a message to the user.
    using Reporter = std::function<void(const QString& message)>;
    // A question with two answers, each button saying what it does.
    struct Question
    {
        QString text;
        QString yes;
        QString no; // also the answer of Esc
    };
    // Asks the user a question; true for yes.
    using Asker = std::function<bool(const Question& question)>;

    struct Options
    {
        QString executablePath;
        RegionalSettings settings = RegionalSettings::fromSystem();
        TimeStampKey::Clock clock = &TimeStampKey::systemClock;
        // Failures; the error box in the program.
        Reporter report;
        // Where an emergency copy of the catalogue goes; empty for the user's
        // application data folder.
        QString emergencyDir;
        // Told how far the load of the data file has gone.
        ProgressReport loadProgress;
        // Plain messages (the changes recovered); report when not given.
        Reporter inform;
        // Whether to restore an emergency copy or keep the catalogue; keep
        // when not given.
        Asker ask;
        // The folder of the catalogue; the executable's folder when empty.
        QString catalogueDir;
    };

    explicit TDM1(Options options, QObject* parent = nullptr);
    ~TDM1() override;

    CatalogueTable ScadData;
    DataSource DSScad;
    // The catalogue's folder, ending in exactly one separator. Set by
    // DataModuleCreate, never changed afterwards.
    QString ProgramDir;

    void DataModuleCreate();
    void DataModuleDestroy();
    void ScadDataAfterInsert();
    // The key a book made now gets, as ScadDataAfterInsert gives it.
    QString newKey() { return m_timeStamp.now(); }

    // Saves the catalogue now, as the end of the program does; the journal
    // starts afresh. Throws Error when the save fails.
    void saveNow();
    ChangeJournal& journal() { return m_journal; }

    QString dataFilePath() const { return ProgramDir + DataFileName; }
    QString journalPath() const { return ProgramDir + JournalFileName; }
    // The copy of the data file made after a failed load, if any.
    const QString& backupPath() const { return m_backupPath; }
    // For the main window's status line, once: the data file was read in
    // forms of dates and amounts other than the present settings', and will be
    // written in these. Empty otherwise.
    const QString& formsNote() const { return m_formsNote; }

private:
    struct EmergencyCopy;
    struct JournalAfterCopy;
    struct OtherVersion;

    void keepFileAfterLoad(const QString& why);
    PendingIdentity loadDataFile();
    QString loadInForms(
        const QString& path, const std::vector<RegionalSettings>& forms, PendingIdentity& loaded);
    std::vector<RegionalSettings> formsToTry(
        const std::optional<RegionalSettings>& remembered, QStringList& names) const;
    QString formsDescription(const RegionalSettings& forms) const;
    std::optional<RegionalSettings> rememberedForms(const QString& dataPath) const;
    void rememberForms(const QString& dataPath, const RegionalSettings& forms);
    bool makeBackup();
    bool mayReplaceDataFile();
    void saveDataFile();
    void saveEmergencyCopy();
    QString emergencyDir() const;
    QString emergencyCopyStem() const;
    std::optional<EmergencyCopy> newestEmergencyCopy();
    Question emergencyQuestion(const EmergencyCopy& copy) const;
    JournalAfterCopy journalAfter(qint64 time) const;
    void offerEmergencyCopy();
    void restoreEmergencyCopy(const EmergencyCopy& copy, JournalAfterCopy journal);
    void keepCatalogue(const EmergencyCopy& copy, JournalAfterCopy journal);
    QString bringInOtherVersion();
    // A name in dir that no file has yet: stem, the date and time, a number
    // when needed, and the suffix (".dat").
    QString freeFileName(const QString& dir, const QString& stem, const QString& suffix) const;

    Options m_options;
    TimeStampKey m_timeStamp;
    ChangeJournal m_journal;
    bool m_loadFailed = false;
    QString m_backupPath;
    // Why the data file is never replaced, when it is not.
    QString m_keepDataFileWhy;
    QString m_formsNote;
    // What the other version of the catalogue (an emergency copy, or the
    // catalogue it replaced) brings in once the catalogue is loaded.
    std::unique_ptr<OtherVersion> m_otherVersion;
};
