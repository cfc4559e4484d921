#include "app/programlock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
#endif

ProgramLock::ProgramLock(const QString& programDir)
    : m_path(QDir(programDir).filePath(u"Tomario.lock"_s))
{ }

ProgramLock::~ProgramLock()
{
    release();
}

QString ProgramLock::refusalMessage()
{
    return u"Il catalogo e' gia' aperto in un'altra copia del programma."_s;
}

#ifdef Q_OS_UNIX

namespace {

int openLockFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    // A lock file that this user may not write can still be locked.
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC);
}

// Whether the open file is still the one at path: a copy that ends removes its
// lock file, and a lock taken on a removed file guards nothing.
bool isFileAt(int fd, const QByteArray& path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

bool ProgramLock::acquire()
{
    const QByteArray path = QFile::encodeName(m_path);
    for (;;) {
        const int fd = openLockFile(path);
        if (fd < 0)
            return true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        if (!isFileAt(fd, path)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        break;
    }
    // Who holds it, for a person who looks; the lock itself is the flock.
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(m_fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, owner.constData(), owner.size(), 0);
    }
    return true;
}

void ProgramLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that no other copy locks it in between.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

#else

bool ProgramLock::acquire()
{
    m_lockFile = std::make_unique<QLockFile>(m_path);
    // Only a dead owner makes the lock stale, however old it is.
    m_lockFile->setStaleLockTime(0);
    if (m_lockFile->tryLock(0))
        return true;
    const bool held = m_lockFile->error() == QLockFile::LockFailedError;
    m_lockFile.reset();
    return !held;
}

void ProgramLock::release()
{
    m_lockFile.reset();
}

#endif
