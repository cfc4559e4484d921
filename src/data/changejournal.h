#pragma once

#include "data/edithistory.h"
#include "data/journalfile.h"
#include "data/journalformat.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CatalogueTable;
class RegionalSettings;

// The identity of the bytes of a data file, worked out when it is first asked
// for, or before in a thread of its own: digesting a large file takes a
// moment, which the start-up need not wait for. Copies share the work; the
// bytes are let go once digested.
class PendingIdentity
{
public:
    explicit PendingIdentity(DataFileIdentity known = DataFileIdentity::absent());
    explicit PendingIdentity(std::vector<QByteArray> parts);

    const DataFileIdentity& get() const;
    // Starts the work in a thread of its own, if it is not done or started.
    void workOutInBackground() const;

private:
    struct Work;
    std::shared_ptr<Work> m_work;
};

// The numbers by which the journal names rows: the record numbers the rows
// get when the journal's data file is loaded again. Right after a load they
// are the table's own; after a save the rows are numbered in the order of the
// file written, and rows added later take the following numbers.
class JournalRowNumbers
{
public:
    void resetToTable();
    void renumber(const CatalogueTable& table);
    // The row's number; a row without one (added, or brought back, since the
    // save) gets the next.
    quint32 numberOf(RowId row);

private:
    bool m_sameAsTable = true;
    std::vector<quint32> m_numbers; // by RowId; 0 for none
    quint32 m_next = 1;
};

// The change journal of the catalogue: every change the user makes to the
// table (a new book stored, a change stored, a deletion, an undo, a redo) is
// appended to a file beside the data file, and is on the disk before the
// command that made it returns. If the program ends without saving the
// catalogue, the next start loads the same data file and replays the journal
// onto it. The journal belongs to one data file exactly: its header holds the
// identity of the file as it was loaded and the regional settings it was read
// under, and it is never applied to another.
//
// It also keeps the session's history of changes, which undo and redo walk.
class ChangeJournal : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;
    using Reporter = std::function<void(const QString& message)>;

    // report tells the user of a journal that can no longer be written.
    ChangeJournal(CatalogueTable& table, Clock clock, Reporter report, QObject* parent = nullptr);
    ~ChangeJournal() override;

    // After the data file has been loaded, with the identity of what was
    // loaded: replays the journal at path if it belongs to that file, or
    // moves it aside if not, and goes on journaling there. Returns what the
    // user is to be told, or nothing. Never throws. Without a journal the
    // identity is worked out once the program is idle.
    QString start(const QString& path, PendingIdentity loaded);
    // After the catalogue was saved: the journal starts afresh over the file
    // written. The history of the session stays.
    void restart(PendingIdentity saved);
    // At the end of the program: the journal is removed once the catalogue
    // was saved, and kept otherwise.
    void finish(bool saved);

    // Makes changes that come from elsewhere than the user's keys (books
    // brought in from another version of the catalogue) as the user's own:
    // they reach the table, the journal and the history as one step, which
    // one undo takes back. A new row takes the next record number. Only
    // while the table is browsing.
    void bringIn(std::vector<TableChange> changes);

    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    // Takes back the most recent step still done (one change, or all the
    // books of an import); throws Error when the table is not browsing.
    void undo();
    // Makes again the step most recently taken back.
    void redo();

    QString path() const { return m_path; }
    // Whether changes reach the journal file.
    bool isRecording() const { return m_state == State::Ready || m_state == State::Open; }
    // Whether the journal file holds every change of the session not saved.
    bool keepsChanges() const { return m_state == State::Open; }

    // The regional settings as the journal's header keeps them.
    static QString settingsText(const RegionalSettings& settings);
    // A moment as the messages tell it: the regional date, hours and minutes.
    static QString whenText(const RegionalSettings& settings, qint64 secondsSinceEpoch);

signals:
    // A step (one change, or the changes of an import) reached the table
    // and the journal.
    void changeMade(const ChangeStep& step, ChangeOrigin origin);

private:
    enum class State { Idle, Ready, Open, Off };

    void onStepStored(const ChangeStep& step);
    void write(ChangeOrigin origin, const ChangeStep& step);
    // Makes the step's changes on the table; a step of several changes as
    // bulk changes, unless the table is in bulk changes already.
    void apply(const ChangeStep& step);
    void applyOne(const TableChange& change);
    bool fits(const ChangeStep& step) const;
    struct Replayed
    {
        int steps = 0;
        int records = 0;
    };
    Replayed replay(const std::vector<JournalRecord>& records);
    QString resumeAfter(const JournalFormat::Contents& contents);
    QString setAside(const QString& why, qint64 when);
    QString nameAside(qint64 when) const;

    CatalogueTable& m_table;
    QString m_path;
    Clock m_clock;
    Reporter m_report;

    State m_state = State::Idle;
    // The file at the journal's name is this session's (created or resumed).
    bool m_ownsFile = false;
    JournalFile m_file;
    PendingIdentity m_identity;
    quint32 m_sequence = 0;
    JournalRowNumbers m_numbers;
    EditHistory m_history;
};
