#include "data/atomicfile.h"

#include "data/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
#endif

namespace {

// The rename lives in the folder: until the folder is on disk, a power cut
// can bring back the old file, or none. Folders that cannot be synced (some
// network and read-only file systems) are left as they are.
void syncFolderOf(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
    ::close(fd);
    if (!synced)
        throw Error(u"Stream write error"_s);
#else
    Q_UNUSED(path);
#endif
}

} // namespace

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
            if (file.write(parts[k]) != parts[k].size())
                throw Error(u"Stream write error"_s);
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
        throw Error(cannotCreateFileMessage(path, file.errorString()));
    try {
        write(file);
        if (!file.flush())
            throw Error(u"Stream write error"_s);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit()) {
        // Buffered bytes are written by commit; a failure there is a write
        // failure too. Otherwise the rename failed.
        if (file.error() == QFileDevice::WriteError)
            throw Error(u"Stream write error"_s);
        throw Error(cannotCreateFileMessage(path, file.errorString()));
    }
    syncFolderOf(path);
}
