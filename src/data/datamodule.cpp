#include "data/datamodule.h"

#include "data/atomicfile.h"
#include "data/error.h"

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
        m_options.ask = [](const QString&) { return false; };
    ScadData.setAfterInsert([this] { ScadDataAfterInsert(); });
}

void TDM1::DataModuleCreate()
{
    ProgramDir = m_options.catalogueDir.isEmpty() ? programDirOf(m_options.executablePath)
                                                  : folderPathOf(m_options.catalogueDir);
    if (ScadData.isOpen())
        ScadData.close();
    ScadData.open();
    offerEmergencyCopy();
    PendingIdentity loaded = loadDataFile();
    const QString recovered = m_journal.start(journalPath(), std::move(loaded));
    if (!recovered.isEmpty())
        m_options.inform(recovered);
}

// Loads the data file if there is one; returns the identity of what was read.
// A journal there is checked against it right after the load, so then it is
// worked out while the file loads.
PendingIdentity TDM1::loadDataFile()
{
    const QString path = dataFilePath();
    if (!QFileInfo::exists(path))
        return PendingIdentity(DataFileIdentity::absent());
    PendingIdentity loaded(DataFileIdentity::unreadable());
    const bool journalFound = QFileInfo::exists(journalPath());
    try {
        const QString unread = ScadData.LoadDataFile(
            path,
            [&](const std::vector<QByteArray>& bytes) {
                loaded = PendingIdentity(bytes);
                if (journalFound)
                    loaded.workOutInBackground();
            },
            m_options.loadProgress);
        // A file read without an error but not whole is kept as a stopped one.
        if (!unread.isEmpty())
            keepFileAfterLoad(unread);
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Error*>(&error);
        const QString message = own ? own->message() : QString::fromLocal8Bit(error.what());
        keepFileAfterLoad(withFullStop(message));
    }
    return loaded;
}

// A file that could not be read, nor copied, is never replaced.
bool TDM1::mayReplaceDataFile()
{
    return !m_loadFailed || !m_backupPath.isEmpty() || makeBackup();
}

// The table holds less than the file: the file is copied aside before the
// shutdown save replaces it, and the user learns why and where.
void TDM1::keepFileAfterLoad(const QString& why)
{
    m_loadFailed = true;
    QString note;
    if (makeBackup()) {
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
        saveEmergencyCopy();
    } else {
        try {
            ScadData.SaveDataFile(dataFilePath());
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

void TDM1::saveNow()
{
    if (!mayReplaceDataFile()) {
        throw Error(u"Il file dei dati non si e' potuto leggere all'avvio, ne' "
                    "copiare: non viene sostituito. Alla chiusura il catalogo "
                    "sara' salvato in una copia di emergenza"_s);
    }
    std::vector<QByteArray> written;
    ScadData.SaveDataFile(
        dataFilePath(), [&written](const std::vector<QByteArray>& parts) { written = parts; });
    m_journal.restart(PendingIdentity(std::move(written)));
}

void TDM1::ScadDataAfterInsert()
{
    ScadData.setValue(Field::Note, QString());
    ScadData.setValue(Field::Barcode, QString());
    ScadData.setValue(Field::Titolo, QString());
    ScadData.setValue(Field::Autore, QString());
    ScadData.setValue(Field::Casaedi, QString());
    ScadData.setValue(Field::Argomento, QString());
    ScadData.setValue(Field::AnnoPubblicazione, QDate(1900, 1, 1));
    ScadData.setValue(Field::Collana, QString());
    ScadData.setValue(Field::NPagine, qint32(0));
    ScadData.setValue(Field::Lingua, QString());
    ScadData.setValue(Field::Formato, QString());
    ScadData.setValue(Field::Prezzo, 0.0);
    ScadData.setValue(Field::Costo, 0.0);
    ScadData.setValue(Field::NumScad, m_timeStamp.now());
}

// A name in dir that no file has yet: stem, the date and time, and a number
// when needed.
QString TDM1::freeFileName(const QString& dir, const QString& stem) const
{
    const QString when
        = QDateTime::fromSecsSinceEpoch(m_options.clock()).toString(u"yyyyMMdd-HHmmss"_s);
    QString name = u"%1-%2.dat"_s.arg(stem, when);
    for (int n = 2; QFileInfo::exists(QDir(dir).filePath(name)); ++n)
        name = u"%1-%2-%3.dat"_s.arg(stem, when).arg(n);
    return QDir(dir).filePath(name);
}

bool TDM1::makeBackup()
{
    const QString path = dataFilePath();
    if (!QFileInfo(path).isFile())
        return false;
    const QString backup = freeFileName(ProgramDir, QFileInfo(DataFileName).completeBaseName());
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
    const QString path = freeFileName(dir, emergencyCopyStem());
    try {
        if (!QDir().mkpath(dir))
            throw Error(cannotCreateFileMessage(path, u"Cannot create folder"_s));
        ScadData.SaveDataFile(path);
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

// An emergency copy of this catalogue newer than its data file holds work
// that never reached the file. The user may take it as the data file; the
// data file is then kept aside first.
void TDM1::offerEmergencyCopy()
{
    const QFileInfoList copies
        = QDir(emergencyDir())
              .entryInfoList({emergencyCopyStem() + u"-*.dat"_s}, QDir::Files, QDir::Time);
    if (copies.isEmpty())
        return;
    const QFileInfo& newest = copies.first();
    const QFileInfo data(dataFilePath());
    if (data.exists() && data.lastModified() >= newest.lastModified())
        return;
    QFile copy(newest.filePath());
    QByteArray bytes;
    if (!copy.open(QIODevice::ReadOnly)
        || (bytes = copy.readAll(), copy.error() != QFileDevice::NoError)) {
        m_options.report(u"La copia di emergenza \"%1\" non si puo' leggere: %2"_s.arg(
            QDir::toNativeSeparators(newest.filePath()), systemErrorText(copy.errorString())));
        return;
    }
    const int books = CatalogueTable::rowCountOf(bytes);
    const QString question = u"Ripristinare la copia di emergenza del %1 con %2?"_s.arg(
        ChangeJournal::whenText(
            ScadData.regionalSettings(), newest.lastModified().toSecsSinceEpoch()),
        books == 1 ? u"1 libro"_s : u"%1 libri"_s.arg(books));
    if (!m_options.ask(question))
        return;
    try {
        QString kept;
        if (data.exists()) {
            kept = freeFileName(ProgramDir, QFileInfo(DataFileName).completeBaseName());
            if (!QFile::copy(data.filePath(), kept)) {
                throw Error(u"Il file dei dati non si e' potuto mettere da parte: la "
                            "copia di emergenza non e' stata ripristinata"_s);
            }
        }
        writeFileAtomically(dataFilePath(), bytes);
        if (!kept.isEmpty()) {
            m_options.inform(u"Il file dei dati di prima e' conservato in \"%1\"."_s.arg(
                QDir::toNativeSeparators(kept)));
        }
    } catch (const Error& error) {
        m_options.report(error.message());
    }
}
