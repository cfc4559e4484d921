#include "data/atomicfile.h"

#include "data/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

// A rename, a new file or a removal lives in the folder: until the folder is
// on disk, a power cut can bring back the old state.
bool syncFolderToDisk(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
#else
    Q_UNUSED(folder);
    return true;
#endif
}

AtomicWriteError::AtomicWriteError(QString message, const QString& reason)
    : Error(std::move(message))
    , m_reason(systemErrorText(reason))
{ }

bool writeAll(QIODevice& file, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 written = file.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

QString cannotCreateFileMessage(const QString& path, const QString& reason)
{
    return u"Cannot create file \"%1\". %2"_s.arg(
        QDir::toNativeSeparators(path), systemErrorText(reason));
}

void writeFileAtomically(const QString& path, QByteArrayView bytes)
{
    writeFileAtomically(
        path, std::vector<QByteArray> {QByteArray::fromRawData(bytes.data(), bytes.size())});
}

void writeFileAtomically(
    const QString& path, const std::vector<QByteArray>& parts, const ProgressReport& report)
{
    writeFileAtomically(path, [&](QIODevice& file) {
        const ProgressStage progress(report, 0, 100);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (!writeAll(file, parts[k]))
                throw AtomicWriteError(u"Stream write error"_s, file.errorString());
            progress(static_cast<long long>(k + 1), static_cast<long long>(parts.size()));
        }
    });
}

void writeFileAtomically(const QString& path, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(path);
    // Unbuffered, every write reaches the system at once and its failure is
    // seen here: bytes left in a buffer are written by commit(), which takes
    // a failure there (a full disk) for success and renames a file cut short
    // over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AtomicWriteError(
            cannotCreateFileMessage(path, file.errorString()), file.errorString());
    try {
        write(file);
        if (!file.flush())
            throw AtomicWriteError(u"Stream write error"_s, file.errorString());
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit()) {
        // Buffered bytes are written by commit; a failure there is a write
        // failure too. Otherwise the rename failed.
        if (file.error() == QFileDevice::WriteError)
            throw AtomicWriteError(u"Stream write error"_s, file.errorString());
        throw AtomicWriteError(
            cannotCreateFileMessage(path, file.errorString()), file.errorString());
    }
    if (!syncFolderToDisk(QFileInfo(path).absolutePath()))
        throw AtomicWriteError(u"Stream write error"_s, qt_error_string(errno));
}
