#include "data/changejournal.h"

#include "data/atomicfile.h"
#include "data/catalogtable.h"
#include "data/error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <mutex>
#include <system_error>
#include <thread>

using namespace Qt::Literals::StringLiterals;

struct PendingIdentity::Work
{
    std::vector<QByteArray> parts;
    std::once_flag once;
    DataFileIdentity identity;
    std::mutex starting;
    std::thread worker;

    void run()
    {
        std::call_once(once, [this] {
            identity = DataFileIdentity::ofParts(parts);
            parts = {};
        });
    }
    ~Work()
    {
        if (worker.joinable())
            worker.join();
    }
};

PendingIdentity::PendingIdentity(DataFileIdentity known)
    : m_work(std::make_shared<Work>())
{
    m_work->identity = std::move(known);
    std::call_once(m_work->once, [] {});
}

PendingIdentity::PendingIdentity(std::vector<QByteArray> parts)
    : m_work(std::make_shared<Work>())
{
    m_work->parts = std::move(parts);
}

const DataFileIdentity& PendingIdentity::get() const
{
    m_work->run();
    return m_work->identity;
}

void PendingIdentity::workOutInBackground() const
{
    const std::lock_guard<std::mutex> lock(m_work->starting);
    if (m_work->worker.joinable())
        return;
    try {
        m_work->worker = std::thread([work = m_work.get()] { work->run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the work is done when the identity is asked for.
    }
}

// --- Row numbers

void JournalRowNumbers::resetToTable()
{
    m_sameAsTable = true;
    m_numbers.clear();
    m_numbers.shrink_to_fit();
    m_next = 1;
}

void JournalRowNumbers::renumber(const CatalogueTable& table)
{
    m_sameAsTable = false;
    m_numbers.assign(table.rowIdLimit(), 0);
    for (int position = 0; position < table.recordCount(); ++position)
        m_numbers[table.rowAt(position)] = quint32(position + 1);
    m_next = quint32(table.recordCount() + 1);
}

quint32 JournalRowNumbers::numberOf(RowId row)
{
    if (m_sameAsTable)
        return row;
    if (row >= m_numbers.size())
        m_numbers.resize(row + 1, 0);
    if (m_numbers[row] == 0)
        m_numbers[row] = m_next++;
    return m_numbers[row];
}

// --- The journal

ChangeJournal::ChangeJournal(CatalogueTable& table, Clock clock, Reporter report, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_clock(std::move(clock))
    , m_report(std::move(report))
{
    connect(&m_table, &CatalogueTable::changeStored, this, &ChangeJournal::onChangeStored);
}

ChangeJournal::~ChangeJournal() = default;

QString ChangeJournal::settingsText(const RegionalSettings& settings)
{
    return u"%1 %2 %3 %4"_s.arg(settings.shortDateFormat(), settings.dateSeparator(),
        settings.decimalSeparator(), settings.collationLocale().name());
}

QString ChangeJournal::start(const QString& path, PendingIdentity loaded)
{
    m_file.close();
    m_path = path;
    m_identity = std::move(loaded);
    m_numbers.resetToTable();
    m_history.clear();
    m_sequence = 0;
    m_ownsFile = false;
    m_state = State::Ready;
    const QFileInfo found(m_path);
    if (!found.exists() && !found.isSymLink()) {
        // Ready before the first change, without slowing the start-up.
        QTimer::singleShot(0, this, [identity = m_identity] { identity.workOutInBackground(); });
        return {};
    }

    QFile file(m_path);
    QByteArray bytes;
    const bool read = file.open(QIODevice::ReadOnly)
        && (bytes = file.readAll(), file.error() == QFileDevice::NoError);
    file.close();
    if (!read) {
        return setAside(u"non si puo' leggere"_s, found.lastModified().toSecsSinceEpoch());
    }
    const JournalFormat::Contents contents = JournalFormat::read(bytes);
    if (!contents.header)
        return setAside(u"e' danneggiato"_s, found.lastModified().toSecsSinceEpoch());
    if (contents.header->dataFile != m_identity.get()
        || contents.header->settings != settingsText(m_table.regionalSettings())) {
        return setAside(u"non corrisponde al file dei dati"_s, contents.header->created);
    }
    return resumeAfter(contents);
}

// Replays the journal's records and goes on after the last one applied. What
// follows it (a record cut short by a crash, a damaged one, or one that does
// not fit the table) is kept in a copy before the journal is cut there.
QString ChangeJournal::resumeAfter(const JournalFormat::Contents& contents)
{
    const int applied = replay(contents.records);
    const bool cutShort = contents.damaged || applied < int(contents.records.size());
    QString keptCopy;
    if (cutShort) {
        keptCopy = nameAside(contents.header->created);
        if (!QFile::copy(m_path, keptCopy))
            keptCopy.clear();
    }

    QStringList told;
    if (applied > 0) {
        const qint64 last = contents.records[std::size_t(applied - 1)].time;
        told << (applied == 1
                ? u"Recuperata 1 modifica della sessione interrotta del %1."_s.arg(
                    whenText(m_table.regionalSettings(), last))
                : u"Recuperate %1 modifiche della sessione interrotta del %2."_s.arg(applied).arg(
                    whenText(m_table.regionalSettings(), last)));
    }
    if (cutShort && keptCopy.isEmpty()) {
        // What could not be applied is never cut off unread.
        m_state = State::Off;
        told << u"Il registro delle modifiche \"%1\" e' danneggiato dopo la "
                "modifica %2 e non se ne puo' fare una copia: resta com'e' e le "
                "modifiche di questa sessione non saranno registrate man mano."_s
                    .arg(QDir::toNativeSeparators(m_path))
                    .arg(applied);
        return told.join(u' ');
    }
    if (cutShort) {
        told << u"La parte del registro delle modifiche che non si e' potuta "
                "applicare e' conservata in \"%1\"."_s.arg(QDir::toNativeSeparators(keptCopy));
    }
    try {
        const qint64 end
            = applied == 0 ? contents.headerEnd : contents.recordEnds[std::size_t(applied - 1)];
        m_file.resume(m_path, end);
        m_ownsFile = true;
        m_sequence = quint32(applied);
        m_state = State::Open;
    } catch (const Error& error) {
        m_state = State::Off;
        told << withFullStop(error.message())
             << u"Le modifiche di questa sessione non saranno registrate man mano."_s;
    }
    return told.join(u' ');
}

int ChangeJournal::replay(const std::vector<JournalRecord>& records)
{
    m_table.beginBulkChanges();
    int applied = 0;
    try {
        for (const JournalRecord& record : records) {
            if (!fits(record.change))
                break;
            apply(record.change);
            m_history.replayed(record.origin, record.change);
            ++applied;
        }
    } catch (const Error&) {
        // The record does not fit the table: the replay ends before it.
    }
    m_table.endBulkChanges();
    return applied;
}

// Whether the change can be made on the table as it is: a row is stored new
// or brought back, and a row changed or removed exists.
bool ChangeJournal::fits(const TableChange& change) const
{
    if (change.kind == TableChange::Kind::Insert)
        return m_table.canPutRow(change.row) && !m_table.contains(change.row);
    return m_table.contains(change.row);
}

void ChangeJournal::apply(const TableChange& change)
{
    if (change.kind == TableChange::Kind::Delete)
        m_table.dropRow(change.row);
    else
        m_table.putRow(change.row, change.after);
}

QString ChangeJournal::setAside(const QString& why, qint64 when)
{
    const QString aside = nameAside(when);
    if (QFile::rename(m_path, aside)) {
        // Not synced, the rename may be undone by a power cut; the journal is
        // then found again at the next start and set aside once more.
        syncFolderToDisk(QFileInfo(m_path).absolutePath());
        return u"Il registro delle modifiche trovato %1 e non e' stato applicato: "
               "e' conservato in \"%2\"."_s.arg(why, QDir::toNativeSeparators(aside));
    }
    m_state = State::Off;
    return u"Il registro delle modifiche \"%1\" %2 e non e' stato applicato. Non "
           "si e' potuto spostare: resta dov'e' e le modifiche di questa sessione "
           "non saranno registrate man mano."_s.arg(QDir::toNativeSeparators(m_path), why);
}

// A name beside the journal that no file has yet, with the journal's date.
QString ChangeJournal::nameAside(qint64 when) const
{
    const QFileInfo journal(m_path);
    const QString stem = journal.completeBaseName() + u'-'
        + QDateTime::fromSecsSinceEpoch(when).toString(u"yyyyMMdd-HHmmss"_s);
    const QString suffix = u'.' + journal.suffix();
    QString name = journal.dir().filePath(stem + suffix);
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = journal.dir().filePath(u"%1-%2%3"_s.arg(stem).arg(n).arg(suffix));
    return name;
}

QString ChangeJournal::whenText(const RegionalSettings& settings, qint64 secondsSinceEpoch)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    return settings.formatDate(when.date()) + u' ' + when.time().toString(u"HH:mm"_s);
}

void ChangeJournal::restart(PendingIdentity saved)
{
    if (m_state == State::Idle)
        return;
    m_file.close();
    if (m_ownsFile)
        QFile::remove(m_path);
    m_ownsFile = false;
    m_identity = std::move(saved);
    m_identity.workOutInBackground();
    m_numbers.renumber(m_table);
    m_sequence = 0;
    // A journal of another session that could not be moved aside is never
    // replaced.
    const bool blocked = QFileInfo::exists(m_path);
    m_state = blocked ? State::Off : State::Ready;
}

void ChangeJournal::finish(bool saved)
{
    m_file.close();
    if (saved && m_ownsFile)
        QFile::remove(m_path);
    m_ownsFile = false;
    m_state = State::Idle;
}

// --- Changes

void ChangeJournal::onChangeStored(const TableChange& change)
{
    if (m_state == State::Idle)
        return;
    m_history.record(change);
    write(ChangeOrigin::User, change);
    emit changeMade(change, ChangeOrigin::User);
}

void ChangeJournal::bringIn(std::vector<TableChange> changes)
{
    if (changes.empty())
        return;
    m_table.beginBulkChanges();
    try {
        for (TableChange& change : changes) {
            if (change.kind == TableChange::Kind::Insert)
                change.row = m_table.rowIdLimit();
            apply(change);
            m_history.record(change);
            write(ChangeOrigin::User, change);
            emit changeMade(change, ChangeOrigin::User);
        }
    } catch (...) {
        m_table.endBulkChanges();
        throw;
    }
    m_table.endBulkChanges();
}

void ChangeJournal::undo()
{
    if (!m_history.canUndo())
        return;
    const TableChange change = m_history.undoChange();
    apply(change);
    m_history.undone();
    write(ChangeOrigin::Undo, change);
    emit changeMade(change, ChangeOrigin::Undo);
}

void ChangeJournal::redo()
{
    if (!m_history.canRedo())
        return;
    const TableChange change = m_history.redoChange();
    apply(change);
    m_history.redone();
    write(ChangeOrigin::Redo, change);
    emit changeMade(change, ChangeOrigin::Redo);
}

void ChangeJournal::write(ChangeOrigin origin, const TableChange& change)
{
    if (!isRecording())
        return;
    try {
        if (m_state == State::Ready) {
            const JournalHeader header {
                m_clock(), m_identity.get(), settingsText(m_table.regionalSettings())};
            m_ownsFile = true;
            m_file.create(m_path, JournalFormat::encodeHeader(header));
            m_sequence = 0;
            m_state = State::Open;
        }
        JournalRecord record {m_sequence + 1, m_clock(), origin, change};
        record.change.row = m_numbers.numberOf(change.row);
        m_file.append(JournalFormat::encodeRecord(record));
        m_sequence = record.sequence;
    } catch (const Error& error) {
        m_file.close();
        m_state = State::Off;
        m_report(withFullStop(error.message())
            + u"\n\nLe modifiche non sono piu' registrate man mano: arriveranno "
              "al file dei dati con Ctrl+S o alla chiusura del programma."_s);
    }
}
