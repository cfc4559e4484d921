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
#include <unordered_map>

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
    connect(&m_table, &CatalogueTable::changeStored, this,
        [this](const TableChange& change) { onStepStored(ChangeStep(change)); });
    connect(&m_table, &CatalogueTable::changesStored, this, &ChangeJournal::onStepStored);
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
    const Replayed replayed = replay(contents.records);
    const int applied = replayed.steps;
    const bool cutShort = contents.damaged || replayed.records < int(contents.records.size());
    QString keptCopy;
    if (cutShort) {
        keptCopy = nameAside(contents.header->created);
        if (!QFile::copy(m_path, keptCopy))
            keptCopy.clear();
    }

    QStringList told;
    if (applied > 0) {
        const qint64 last = contents.records[std::size_t(replayed.records - 1)].time;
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
        const qint64 end = replayed.records == 0
            ? contents.headerEnd
            : contents.recordEnds[std::size_t(replayed.records - 1)];
        m_file.resume(m_path, end);
        m_ownsFile = true;
        m_sequence = quint32(replayed.records);
        m_state = State::Open;
    } catch (const Error& error) {
        m_state = State::Off;
        told << withFullStop(error.message())
             << u"Le modifiche di questa sessione non saranno registrate man mano."_s;
    }
    return told.join(u' ');
}

// Applies the records step by step: a step is applied whole or not at all,
// and the first step that does not fit the table ends the replay.
ChangeJournal::Replayed ChangeJournal::replay(const std::vector<JournalRecord>& records)
{
    m_table.beginBulkChanges();
    Replayed done;
    try {
        std::size_t first = 0;
        while (first < records.size()) {
            std::size_t end = first;
            while (end < records.size() && records[end].continued)
                ++end;
            if (end == records.size())
                break; // a step without its last record: never written whole
            ++end;
            ChangeStep step;
            step.changes.reserve(end - first);
            for (std::size_t k = first; k < end; ++k)
                step.changes.push_back(records[k].change);
            if (!fits(step))
                break;
            apply(step);
            m_history.replayed(records[end - 1].origin, step);
            ++done.steps;
            done.records = int(end);
            first = end;
        }
    } catch (const Error&) {
        // The record does not fit the table: the replay ends before it.
    }
    m_table.endBulkChanges();
    return done;
}

// Whether the step can be made on the table as it is: each change in turn,
// after those before it, stores a row new or brings one back, or changes or
// removes a row that exists.
bool ChangeJournal::fits(const ChangeStep& step) const
{
    // Rows that the step's earlier changes bring in (true) or take out.
    std::unordered_map<RowId, bool> brought;
    const RowId tableLimit = m_table.rowIdLimit();
    RowId limit = tableLimit;
    for (const TableChange& change : step.changes) {
        const auto known = brought.find(change.row);
        const bool exists = known != brought.end() ? known->second : m_table.contains(change.row);
        if (change.kind != TableChange::Kind::Insert) {
            if (!exists)
                return false;
            if (change.kind == TableChange::Kind::Delete)
                brought[change.row] = false;
            continue;
        }
        if (exists)
            return false;
        if (change.row == limit)
            ++limit;
        else if (change.row > limit || (change.row <= tableLimit && !m_table.canPutRow(change.row)))
            return false;
        brought[change.row] = true;
    }
    return true;
}

void ChangeJournal::applyOne(const TableChange& change)
{
    if (change.kind == TableChange::Kind::Delete)
        m_table.dropRow(change.row);
    else
        m_table.putRow(change.row, change.after);
}

namespace {

// Bulk changes for a step of several changes, ended however the step ends.
class BulkChanges
{
public:
    BulkChanges(CatalogueTable& table, bool wanted)
        : m_table(wanted ? &table : nullptr)
    {
        if (m_table)
            m_table->beginBulkChanges();
    }
    ~BulkChanges()
    {
        if (m_table)
            m_table->endBulkChanges();
    }
    BulkChanges(const BulkChanges&) = delete;
    BulkChanges& operator=(const BulkChanges&) = delete;

private:
    CatalogueTable* m_table;
};

} // namespace

// A single change makes its row current, as a change of the user's does. The
// many books of an import come and go around the current book, which stays.
void ChangeJournal::apply(const ChangeStep& step)
{
    const bool bulk = !step.isSingle() && !m_table.isInBulkChanges();
    Bookmark current = m_table.remember();
    {
        const BulkChanges changes(m_table, bulk);
        for (const TableChange& change : step.changes)
            applyOne(change);
    }
    if (bulk && m_table.contains(current.row))
        m_table.returnTo(current);
    m_table.forget(current);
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

void ChangeJournal::onStepStored(const ChangeStep& step)
{
    if (m_state == State::Idle)
        return;
    m_history.record(step);
    write(ChangeOrigin::User, step);
    emit changeMade(step, ChangeOrigin::User);
}

void ChangeJournal::bringIn(std::vector<TableChange> changes)
{
    if (changes.empty())
        return;
    RowId next = m_table.rowIdLimit();
    for (TableChange& change : changes) {
        if (change.kind == TableChange::Kind::Insert)
            change.row = next++;
    }
    const ChangeStep step(std::move(changes));
    apply(step);
    m_history.record(step);
    write(ChangeOrigin::User, step);
    emit changeMade(step, ChangeOrigin::User);
}

void ChangeJournal::undo()
{
    if (!m_history.canUndo())
        return;
    const ChangeStep step = m_history.undoStep();
    apply(step);
    m_history.undone();
    write(ChangeOrigin::Undo, step);
    emit changeMade(step, ChangeOrigin::Undo);
}

void ChangeJournal::redo()
{
    if (!m_history.canRedo())
        return;
    const ChangeStep step = m_history.redoStep();
    apply(step);
    m_history.redone();
    write(ChangeOrigin::Redo, step);
    emit changeMade(step, ChangeOrigin::Redo);
}

// The records of a step go to the file in one write, so that a crash leaves
// either the whole step or a step cut short, which the replay leaves out.
void ChangeJournal::write(ChangeOrigin origin, const ChangeStep& step)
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
        const qint64 time = m_clock();
        QByteArray bytes;
        quint32 sequence = m_sequence;
        for (std::size_t k = 0; k < step.changes.size(); ++k) {
            JournalRecord record {++sequence, time, origin, step.changes[k]};
            record.change.row = m_numbers.numberOf(record.change.row);
            record.continued = k + 1 < step.changes.size();
            bytes += JournalFormat::encodeRecord(record);
        }
        m_file.append(bytes);
        m_sequence = sequence;
    } catch (const Error& error) {
        m_file.close();
        m_state = State::Off;
        m_report(withFullStop(error.message())
            + u"\n\nLe modifiche non sono piu' registrate man mano: arriveranno "
              "al file dei dati con Ctrl+S o alla chiusura del programma."_s);
    }
}
