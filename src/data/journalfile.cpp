#include "data/journalfile.h"

#include "data/atomicfile.h"
#include "data/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

bool syncFileToDisk(QFileDevice& file)
{
    const int fd = file.handle();
    if (fd < 0)
        return false;
#if defined(Q_OS_WIN)
    return ::_commit(fd) == 0;
#elif defined(Q_OS_DARWIN)
    // fsync leaves the data in the drive's cache there.
    return ::fcntl(fd, F_FULLFSYNC) != -1 || ::fsync(fd) == 0;
#elif defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    return ::fdatasync(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

JournalFile::~JournalFile()
{
    close();
}

void JournalFile::fail(const QString& action)
{
    const QString reason = systemErrorText(m_file.errorString());
    throw Error(
        u"%1 \"%2\": %3"_s.arg(action, QDir::toNativeSeparators(m_file.fileName()), reason));
}

void JournalFile::create(const QString& path, const QByteArray& header)
{
    close();
    // The header goes to a new file that then takes the journal's name, so no
    // half-written header is ever found under it.
    try {
        writeFileAtomically(path, header);
    } catch (const AtomicWriteError& error) {
        throw Error(u"Impossibile creare il registro \"%1\": %2"_s.arg(
            QDir::toNativeSeparators(path), error.reason()));
    }
    openForAppending(path);
}

void JournalFile::resume(const QString& path, qint64 size)
{
    close();
    openForAppending(path);
    if (m_file.size() != size) {
        if (!m_file.resize(size) || !syncFileToDisk(m_file))
            fail(u"Impossibile riprendere il registro"_s);
    }
}

void JournalFile::openForAppending(const QString& path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        fail(u"Impossibile aprire il registro"_s);
}

void JournalFile::append(const QByteArray& record)
{
    const qint64 before = m_file.size();
    QString reason;
    // A write the system takes in part (the disk filling up) is followed by
    // one that fails with the system's reason.
    if (!writeAll(m_file, record))
        reason = m_file.errorString();
    else if (!syncFileToDisk(m_file))
        reason = qt_error_string(errno);
    if (!reason.isEmpty()) {
        // A record written in part is taken off again, if the system lets it,
        // so that the journal stays whole.
        m_file.resize(before);
        reason = systemErrorText(reason);
        throw Error(u"Impossibile scrivere nel registro \"%1\": %2"_s.arg(
            QDir::toNativeSeparators(m_file.fileName()), reason));
    }
}

void JournalFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}
