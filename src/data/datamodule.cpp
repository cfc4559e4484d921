#include "data/datamodule.h"

#include "data/atomicfile.h"
#include "data/booktally.h"
#include "data/error.h"
#include "data/fieldtext.h"
#include "data/valuetext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

const QString DataFileName = u"Librdata.dat"_s;
const QString HtmlListFileName = u"LibrLst.html"_s;
const QString JournalFileName = u"Librdata.journal"_s;

QString programDirOf(const QString& executablePath)
{
    return folderPathOf(QFileInfo(executablePath).absolutePath());
}

QString folderPathOf(const QString& folder)
{
    QString dir = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

QString formsPathOf(const QString& dataFilePath)
{
    const QFileInfo data(dataFilePath);
    return data.dir().filePath(data.completeBaseName() + u".formats"_s);
}

// The newest emergency copy of this catalogue, with its bytes.
struct TDM1::EmergencyCopy
{
    QString path;
    QByteArray bytes;
    qint64 written = 0; // seconds since the epoch
    int books = 0;
};

// The journal beside the data file, when it belongs to it: the changes it
// holds that were made after a given moment.
struct TDM1::JournalAfterCopy
{
    bool belongs = false;
    std::vector<TableChange> changes;
};

// The version of the catalogue that was not chosen at start-up, and what it
// has that the chosen one lacks once that is loaded.
struct TDM1::OtherVersion
{
    bool restored = false;
    // Kept beside the catalogue: the data file replaced by the copy (and its
    // journal), or the copy that was not restored.
    QString keptFile;
    QString keptJournal;
    // The copy that was not restored, read, and the journal's changes made
    // after it was written.
    std::unique_ptr<CatalogueTable> copy;
    std::vector<TableChange> journalChanges;
};

TDM1::TDM1(Options options, QObject* parent)
    : QObject(parent)
    , ScadData(options.settings)
    , DSScad(&ScadData)
    , m_options(std::move(options))
    , m_timeStamp(m_options.clock)
    , m_journal(
          ScadData, m_options.clock, [this](const QString& message) { m_options.report(message); })
{
    if (!m_options.report)
        m_options.report = [](const QString& message) { qWarning("%s", qPrintable(message)); };
    if (!m_options.inform)
        m_options.inform = m_options.report;
    if (!m_options.ask)
        m_options.ask = [](const Question&) { return false; };
    ScadData.setAfterInsert([this] { ScadDataAfterInsert(); });
}

TDM1::~TDM1() = default;

void TDM1::DataModuleCreate()
{
    ProgramDir = m_options.catalogueDir.isEmpty() ? programDirOf(m_options.executablePath)
                                                  : folderPathOf(m_options.catalogueDir);
    if (ScadData.isOpen())
        ScadData.close();
    ScadData.open();
    offerEmergencyCopy();
    PendingIdentity loaded = loadDataFile();
    QStringList told;
    told << m_journal.start(journalPath(), std::move(loaded)) << bringInOtherVersion();
    told.removeAll(QString());
    if (!told.isEmpty())
        m_options.inform(told.join(u"\n\n"_s));
}

// Loads the data file if there is one; returns the identity of what was read.
// A journal there is checked against it right after the load, so then it is
// worked out while the file loads.
PendingIdentity TDM1::loadDataFile()
{
    const QString path = dataFilePath();
    if (!QFileInfo::exists(path))
        return PendingIdentity(DataFileIdentity::absent());
    const std::optional<RegionalSettings> remembered = rememberedForms(path);
    QStringList names;
    const std::vector<RegionalSettings> forms = formsToTry(remembered, names);
    PendingIdentity loaded(DataFileIdentity::unreadable());
    QString unread;
    try {
        unread = loadInForms(path, forms, loaded);
    } catch (const FieldText::ValueError& error) {
        // No form tried reads the dates and amounts of the file; a file of
        // known forms, or a value of another kind, is a damaged file.
        const FieldKind kind = fieldDef(error.field()).kind;
        if (remembered || (kind != FieldKind::Date && kind != FieldKind::Float)) {
            keepFileAfterLoad(withFullStop(error.message()));
            return loaded;
        }
        QStringList tried;
        for (std::size_t k = 0; k < forms.size(); ++k)
            tried << u"%1 (%2)"_s.arg(formsDescription(forms[k]), names[qsizetype(k)]);
        m_loadFailed = true;
        m_keepDataFileWhy = u"Il file dei dati non si legge con nessuna delle forme di date e "
                            "importi provate"_s;
        m_options.report(withFullStop(error.message())
            + u"\n\n%1: %2. Alla chiusura non sara' sostituito: il catalogo sara' salvato "
              "in una copia di emergenza."_s.arg(m_keepDataFileWhy, tried.join(u"; "_s)));
        return loaded;
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Error*>(&error);
        const QString message = own ? own->message() : QString::fromLocal8Bit(error.what());
        keepFileAfterLoad(withFullStop(message));
        return loaded;
    }
    // A file read without an error but not whole is kept as a stopped one.
    if (!unread.isEmpty())
        keepFileAfterLoad(unread);
    return loaded;
}

// Loads the file in the first of the forms that reads its dates and amounts.
// When none does, the table holds the rows of the form that read the most,
// and the first form's error is thrown; any other error ends the trying.
QString TDM1::loadInForms(
    const QString& path, const std::vector<RegionalSettings>& forms, PendingIdentity& loaded)
{
    QByteArray bytes;
    const bool journalFound = QFileInfo::exists(journalPath());
    std::optional<FieldText::ValueError> firstError;
    int mostRows = -1;
    std::size_t best = 0;
    for (std::size_t k = 0; k < forms.size(); ++k) {
        try {
            QString unread;
            if (k == 0) {
                unread = ScadData.LoadDataFile(
                    path,
                    [&](const std::vector<QByteArray>& parts) {
                        bytes = parts.front();
                        loaded = PendingIdentity(parts);
                        if (journalFound)
                            loaded.workOutInBackground();
                    },
                    m_options.loadProgress, &forms[k]);
            } else {
                unread = ScadData.loadFromBytes(bytes, m_options.loadProgress, &forms[k]);
            }
            if (!forms[k].sameForms(ScadData.regionalSettings())) {
                m_formsNote = u"Il catalogo e' scritto con %1, non nelle forme delle "
                              "impostazioni attuali: e' stato letto cosi' e sara' salvato con "
                              "%2."_s.arg(formsDescription(forms[k]),
                                  formsDescription(ScadData.regionalSettings()));
            }
            return unread;
        } catch (const FieldText::ValueError& error) {
            const FieldKind kind = fieldDef(error.field()).kind;
            if (kind != FieldKind::Date && kind != FieldKind::Float)
                throw;
            if (!firstError)
                firstError = error;
            if (ScadData.recordCount() > mostRows) {
                mostRows = ScadData.recordCount();
                best = k;
            }
        }
    }
    // The rows of the form that read the most.
    if (best != forms.size() - 1) {
        try {
            ScadData.loadFromBytes(bytes, m_options.loadProgress, &forms[best]);
        } catch (const Error&) {
            // It stops where it stopped before.
        }
    }
    throw FieldText::ValueError(firstError->message(), firstError->field());
}

// The forms of the file's last save, when known, then those of the present
// settings, then the Italian ones, each once; names tells whose they are.
std::vector<RegionalSettings> TDM1::formsToTry(
    const std::optional<RegionalSettings>& remembered, QStringList& names) const
{
    std::vector<RegionalSettings> forms;
    auto add = [&](const RegionalSettings& candidate, const QString& name) {
        for (const RegionalSettings& other : forms) {
            if (other.sameForms(candidate))
                return;
        }
        forms.push_back(candidate);
        names << name;
    };
    if (remembered)
        add(*remembered, u"quelle dell'ultimo salvataggio"_s);
    add(ScadData.regionalSettings(), u"quelle delle impostazioni attuali"_s);
    add(RegionalSettings::italian(), u"quelle italiane"_s);
    return forms;
}

QString TDM1::formsDescription(const RegionalSettings& forms) const
{
    return u"date come %1 e importi come %2"_s.arg(forms.formatDate(QDate(2005, 12, 31)),
        ValueText::formatAmount(1234.5, forms.decimalSeparator()));
}

// The forms written beside the data file at its last save, if the file is
// still the one then written.
std::optional<RegionalSettings> TDM1::rememberedForms(const QString& dataPath) const
{
    QFile file(formsPathOf(dataPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(4096));
    const QFileInfo data(dataPath);
    const QString size = u"size=%1"_s.arg(data.size());
    const QString modified = u"modified=%1"_s.arg(data.lastModified().toMSecsSinceEpoch());
    const QStringList lines = text.split(u'\n');
    if (!lines.contains(size) || !lines.contains(modified))
        return std::nullopt;
    return RegionalSettings::fromFormsText(text, ScadData.regionalSettings().collationLocale());
}

// Remembers the forms the data file at path was just written in, with its
// size and time, so that a file written since by anything else is not read
// in them. Forms that cannot be remembered are forgotten: the file is then
// read in those of the present settings first.
void TDM1::rememberForms(const QString& dataPath, const RegionalSettings& forms)
{
    const QString formsPath = formsPathOf(dataPath);
    const QFileInfo data(dataPath);
    const QString text = forms.formsText()
        + u"size=%1\nmodified=%2\n"_s.arg(data.size()).arg(data.lastModified().toMSecsSinceEpoch());
    try {
        writeFileAtomically(formsPath, text.toUtf8());
    } catch (const Error&) {
        QFile::remove(formsPath);
    }
}

// A file that could not be read in any known forms, or not read and not
// copied, is never replaced.
bool TDM1::mayReplaceDataFile()
{
    if (!m_keepDataFileWhy.isEmpty())
        return false;
    if (!m_loadFailed || !m_backupPath.isEmpty() || makeBackup())
        return true;
    m_keepDataFileWhy = u"Il file dei dati non si e' potuto leggere all'avvio, ne' copiare"_s;
    return false;
}

// The table holds less than the file: the file is copied aside before the
// shutdown save replaces it, and the user learns why and where.
void TDM1::keepFileAfterLoad(const QString& why)
{
    m_loadFailed = true;
    QString note;
    if (mayReplaceDataFile()) {
        note = u"Il file originale e' conservato in \"%1\""_s.arg(
            QDir::toNativeSeparators(m_backupPath));
    } else {
        note = u"Non e' stato possibile copiare il file originale: alla "
               "chiusura non sara' sostituito e il catalogo sara' salvato "
               "in una copia di emergenza"_s;
    }
    m_options.report(why + u"\n\n"_s + note);
}

void TDM1::DataModuleDestroy()
{
    bool saved = false;
    if (!mayReplaceDataFile()) {
        // The file stays as it was: a session that changed nothing needs no
        // copy, which the next start would offer back for nothing.
        if (m_journal.canUndo())
            saveEmergencyCopy();
    } else {
        try {
            saveDataFile();
            saved = true;
        } catch (const Error& error) {
            m_options.report(error.message());
            saveEmergencyCopy();
        }
    }
    // Unless the catalogue reached the data file, the next start replays the
    // journal.
    m_journal.finish(saved);
    if (ScadData.isOpen())
        ScadData.close();
}

// The forms remembered beside the file go first: should the save fail, the
// old file is read in the forms of the present settings first, and never in
// forms it was not written in.
void TDM1::saveDataFile()
{
    QFile::remove(formsPathOf(dataFilePath()));
    ScadData.SaveDataFile(dataFilePath());
    rememberForms(dataFilePath(), ScadData.regionalSettings());
}

void TDM1::saveNow()
{
    if (!mayReplaceDataFile()) {
        throw Error(m_keepDataFileWhy
            + u": non viene sostituito. Alla chiusura il catalogo sara' salvato in una copia "
              "di emergenza"_s);
    }
    std::vector<QByteArray> written;
    QFile::remove(formsPathOf(dataFilePath()));
    ScadData.SaveDataFile(
        dataFilePath(), [&written](const std::vector<QByteArray>& parts) { written = parts; });
    rememberForms(dataFilePath(), ScadData.regionalSettings());
    m_journal.restart(PendingIdentity(std::move(written)));
}

namespace {

// The values of a new book, as the catalogue gives them to every row it
// appends: the entry's and the load's.
void giveNewBookDefaults(CatalogueTable& table, const QString& key)
{
    table.setValue(Field::Note, QString());
    table.setValue(Field::Barcode, QString());
    table.setValue(Field::Titolo, QString());
    table.setValue(Field::Autore, QString());
    table.setValue(Field::Casaedi, QString());
    table.setValue(Field::Argomento, QString());
    table.setValue(Field::AnnoPubblicazione, QDate(1900, 1, 1));
    table.setValue(Field::Collana, QString());
    table.setValue(Field::NPagine, qint32(0));
    table.setValue(Field::Lingua, QString());
    table.setValue(Field::Formato, QString());
    table.setValue(Field::Prezzo, 0.0);
    table.setValue(Field::Costo, 0.0);
    table.setValue(Field::NumScad, key);
}

} // namespace

void TDM1::ScadDataAfterInsert()
{
    giveNewBookDefaults(ScadData, m_timeStamp.now());
}

QString TDM1::freeFileName(const QString& dir, const QString& stem, const QString& suffix) const
{
    const QString when
        = QDateTime::fromSecsSinceEpoch(m_options.clock()).toString(u"yyyyMMdd-HHmmss"_s);
    QString name = u"%1-%2%3"_s.arg(stem, when, suffix);
    for (int n = 2; QFileInfo::exists(QDir(dir).filePath(name)); ++n)
        name = u"%1-%2-%3%4"_s.arg(stem, when).arg(n).arg(suffix);
    return QDir(dir).filePath(name);
}

bool TDM1::makeBackup()
{
    const QString path = dataFilePath();
    if (!QFileInfo(path).isFile())
        return false;
    const QString backup
        = freeFileName(ProgramDir, QFileInfo(DataFileName).completeBaseName(), u".dat"_s);
    if (!QFile::copy(path, backup))
        return false;
    m_backupPath = backup;
    return true;
}

QString TDM1::emergencyDir() const
{
    if (!m_options.emergencyDir.isEmpty())
        return m_options.emergencyDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The emergency copies of every catalogue of the user share one folder; the
// name of a copy tells which catalogue it is of.
QString TDM1::emergencyCopyStem() const
{
    const QByteArray key = QCryptographicHash::hash(
        QDir::cleanPath(dataFilePath()).toUtf8(), QCryptographicHash::Sha256);
    return u"Librdata-emergenza-"_s + QString::fromLatin1(key.toHex().left(8));
}

void TDM1::saveEmergencyCopy()
{
    const QString dir = emergencyDir();
    const QString path = freeFileName(dir, emergencyCopyStem(), u".dat"_s);
    try {
        if (!QDir().mkpath(dir))
            throw Error(cannotCreateFileMessage(path, u"Cannot create folder"_s));
        ScadData.SaveDataFile(path);
        rememberForms(path, ScadData.regionalSettings());
        m_options.report(u"Il catalogo e' stato salvato in una copia di emergenza: "
                         "\"%1\""_s.arg(QDir::toNativeSeparators(path)));
    } catch (const Error& error) {
        QString message = u"Non e' stato possibile salvare il catalogo neanche in "
                          "una copia di emergenza: %1"_s.arg(withFullStop(error.message()));
        if (m_journal.keepsChanges()) {
            message += u"\n\nLe modifiche di questa sessione restano nel registro "
                       "\"%1\" e saranno recuperate al prossimo avvio."_s.arg(
                           QDir::toNativeSeparators(m_journal.path()));
        }
        m_options.report(message);
    }
}

// --- The emergency copy at start-up

namespace {

QString booksText(int books)
{
    return books == 1 ? u"1 libro"_s : u"%1 libri"_s.arg(books);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// The newest emergency copy of this catalogue, if it is newer than the data
// file: it holds work that never reached the file.
std::optional<TDM1::EmergencyCopy> TDM1::newestEmergencyCopy()
{
    const QFileInfoList copies
        = QDir(emergencyDir())
              .entryInfoList({emergencyCopyStem() + u"-*.dat"_s}, QDir::Files, QDir::Time);
    if (copies.isEmpty())
        return std::nullopt;
    const QFileInfo& newest = copies.first();
    const QFileInfo data(dataFilePath());
    if (data.exists() && data.lastModified() >= newest.lastModified())
        return std::nullopt;
    QFile file(newest.filePath());
    EmergencyCopy copy {newest.filePath(), {}, newest.lastModified().toSecsSinceEpoch(), 0};
    if (!file.open(QIODevice::ReadOnly)
        || (copy.bytes = file.readAll(), file.error() != QFileDevice::NoError)) {
        m_options.report(u"La copia di emergenza \"%1\" non si puo' leggere: %2"_s.arg(
            native(newest.filePath()), systemErrorText(file.errorString())));
        return std::nullopt;
    }
    copy.books = CatalogueTable::rowCountOf(copy.bytes);
    return copy;
}

// The changes of the journal beside the data file made after the moment, if
// the journal belongs to the data file as it is.
TDM1::JournalAfterCopy TDM1::journalAfter(qint64 time) const
{
    QFile journal(journalPath());
    if (!journal.open(QIODevice::ReadOnly))
        return {};
    const JournalFormat::Contents contents = JournalFormat::read(journal.readAll());
    if (!contents.header
        || contents.header->settings != ChangeJournal::settingsText(ScadData.regionalSettings()))
        return {};
    DataFileIdentity data = DataFileIdentity::absent();
    if (QFileInfo::exists(dataFilePath())) {
        QFile file(dataFilePath());
        data = file.open(QIODevice::ReadOnly) ? DataFileIdentity::ofParts({file.readAll()})
                                              : DataFileIdentity::unreadable();
    }
    if (contents.header->dataFile != data)
        return {};
    JournalAfterCopy after {true, {}};
    for (const JournalRecord& record : contents.records) {
        if (record.time > time)
            after.changes.push_back(record.change);
    }
    return after;
}

TDM1::Question TDM1::emergencyQuestion(const EmergencyCopy& copy) const
{
    const RegionalSettings& settings = ScadData.regionalSettings();
    const QFileInfo data(dataFilePath());
    QString catalogue = u"nessun file."_s;
    if (data.exists()) {
        QFile file(data.filePath());
        const int books
            = file.open(QIODevice::ReadOnly) ? CatalogueTable::rowCountOf(file.readAll()) : 0;
        catalogue = u"\"%1\", del %2, con %3"_s.arg(native(data.filePath()),
            ChangeJournal::whenText(settings, data.lastModified().toSecsSinceEpoch()),
            booksText(books));
        catalogue += QFileInfo::exists(journalPath())
            ? u", e le modifiche registrate in \"%1\"."_s.arg(native(journalPath()))
            : u"."_s;
    }
    const QString text
        = u"Il catalogo non si e' potuto salvare alla chiusura del %1: ne e' rimasta una "
          "copia di emergenza, piu' recente del file dei dati.\n\n"
          "Copia di emergenza: \"%2\", con %3.\n"
          "Catalogo: %4\n\n"
          "\"Ripristina la copia\" prende la copia come catalogo, \"Tieni il catalogo\" tiene "
          "il file dei dati. L'altro resta accanto al catalogo, con la data nel nome, e "
          "i libri che ha in piu' sono portati nel catalogo: nulla di quanto scritto va perso."_s
              .arg(ChangeJournal::whenText(settings, copy.written), native(copy.path),
                  booksText(copy.books), catalogue);
    return {text, u"Ripristina la copia"_s, u"Tieni il catalogo"_s};
}

// An emergency copy of this catalogue newer than its data file holds work
// that never reached the file. The user takes either the copy or the data
// file as the catalogue; the other is kept beside it, and what it has that
// the chosen one lacks is brought in once the catalogue is loaded.
void TDM1::offerEmergencyCopy()
{
    const std::optional<EmergencyCopy> copy = newestEmergencyCopy();
    if (!copy)
        return;
    const bool restore = m_options.ask(emergencyQuestion(*copy));
    JournalAfterCopy journal = journalAfter(copy->written);
    try {
        if (restore)
            restoreEmergencyCopy(*copy, std::move(journal));
        else
            keepCatalogue(*copy, std::move(journal));
    } catch (const Error& error) {
        m_otherVersion.reset();
        m_options.report(error.message());
    }
}

// The copy takes the data file's place; the data file, and the journal of
// its changes, are kept beside it. The journal's changes made after the copy
// are brought in.
void TDM1::restoreEmergencyCopy(const EmergencyCopy& copy, JournalAfterCopy journal)
{
    auto other = std::make_unique<OtherVersion>();
    other->restored = true;
    const QString stem = QFileInfo(DataFileName).completeBaseName();
    if (QFileInfo::exists(dataFilePath())) {
        other->keptFile = freeFileName(ProgramDir, stem, u".dat"_s);
        if (!QFile::copy(dataFilePath(), other->keptFile)) {
            throw Error(u"Il file dei dati non si e' potuto mettere da parte: la "
                        "copia di emergenza non e' stata ripristinata"_s);
        }
    }
    if (journal.belongs) {
        other->keptJournal = freeFileName(ProgramDir, stem, u".journal"_s);
        if (!QFile::rename(journalPath(), other->keptJournal))
            other->keptJournal.clear();
        other->journalChanges = std::move(journal.changes);
    }
    const std::optional<RegionalSettings> forms = rememberedForms(copy.path);
    QFile::remove(formsPathOf(dataFilePath()));
    writeFileAtomically(dataFilePath(), copy.bytes);
    if (forms)
        rememberForms(dataFilePath(), *forms);
    m_otherVersion = std::move(other);
}

// The data file stays the catalogue; the copy moves beside it, and the books
// it has that the catalogue lacks are brought in.
void TDM1::keepCatalogue(const EmergencyCopy& copy, JournalAfterCopy journal)
{
    auto other = std::make_unique<OtherVersion>();
    // Read as the catalogue reads a file, new-book values first.
    other->copy = std::make_unique<CatalogueTable>(ScadData.regionalSettings());
    CatalogueTable& read = *other->copy;
    read.setAfterInsert([this, &read] { giveNewBookDefaults(read, m_timeStamp.now()); });
    read.open();
    const std::optional<RegionalSettings> forms = rememberedForms(copy.path);
    try {
        read.loadFromBytes(copy.bytes, {}, forms ? &*forms : nullptr);
    } catch (const Error&) {
        // What the copy holds before a value it cannot take is brought in;
        // the copy itself is kept whole.
    }
    if (journal.belongs)
        other->journalChanges = std::move(journal.changes);
    const QString kept = freeFileName(ProgramDir, emergencyCopyStem(), u".dat"_s);
    if (QFile::copy(copy.path, kept)) {
        if (forms)
            rememberForms(kept, *forms);
        other->keptFile = kept;
        QFile::remove(formsPathOf(copy.path));
        QFile::remove(copy.path);
    } else {
        other->keptFile = copy.path;
    }
    m_otherVersion = std::move(other);
}

// Brings into the loaded catalogue what the other version has that it lacks:
// the changes the journal holds from after the copy, and, when the catalogue
// was kept, what the copy has over the catalogue as the journal left it at
// the copy's time. Returns what the user is to be told.
QString TDM1::bringInOtherVersion()
{
    if (!m_otherVersion)
        return {};
    const std::unique_ptr<OtherVersion> other = std::move(m_otherVersion);
    BookTally tally(ScadData.regionalSettings());
    if (other->copy) {
        tally.count(*other->copy, +1);
        tally.count(ScadData, -1);
    }
    for (const TableChange& change : other->journalChanges)
        tally.count(change);
    std::vector<TableChange> changes = tally.changesFor(ScadData);
    const auto added = std::count_if(changes.begin(), changes.end(),
        [](const TableChange& change) { return change.kind == TableChange::Kind::Insert; });
    const qsizetype removed = qsizetype(changes.size()) - added;
    m_journal.bringIn(std::move(changes));

    QString told;
    if (other->restored) {
        told = u"La copia di emergenza e' ora il catalogo."_s;
        if (!other->keptFile.isEmpty()) {
            told += u" Il file dei dati di prima e' conservato in \"%1\""_s.arg(
                native(other->keptFile));
            told += other->keptJournal.isEmpty()
                ? u"."_s
                : u", il registro delle sue modifiche in \"%1\"."_s.arg(native(other->keptJournal));
        }
    } else {
        told = u"Il catalogo e' quello di prima; la copia di emergenza e' conservata in "
               "\"%1\"."_s.arg(native(other->keptFile));
    }
    if (added + removed > 0) {
        told += other->restored
            ? u" Dal registro delle modifiche fatte dopo la copia, libri aggiunti al catalogo: "_s
            : u" Dalla copia di emergenza, libri aggiunti al catalogo: "_s;
        told += QString::number(added);
        told += removed > 0 ? u"; tolti: %1."_s.arg(removed) : u"."_s;
    }
    return told;
}
