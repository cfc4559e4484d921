// The atomic save makes the renamed file durable: after the rename, the folder
// itself is synced, or a power cut could bring back the old file or none.
#include "data/atomicfile.h"
#include "testenvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// What the folders synced by this process held when they were synced.
struct FolderSync
{
    QString folder;
    QByteArray fileAtSync;
};
std::vector<FolderSync> folderSyncs;
QString watchedFile;

QString pathOf(int fd)
{
    return QFileInfo(u"/proc/self/fd/%1"_s.arg(fd)).symLinkTarget();
}

} // namespace

// Every fsync of the process passes here on its way to the C library.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && !watchedFile.isEmpty()) {
        QFile file(watchedFile);
        folderSyncs.push_back(
            {pathOf(fd), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
    }
    return real(fd);
}

TEST(AtomicFile, FolderIsSyncedAfterTheRename)
{
    QTemporaryDir dir;
    watchedFile = dir.filePath(u"Librdata.dat"_s);
    TestEnvironment::writeFile(watchedFile, "old");
    folderSyncs.clear();

    writeFileAtomically(watchedFile, QByteArrayView("new"));

    EXPECT_EQ(TestEnvironment::readFile(watchedFile), QByteArray("new"));
    ASSERT_EQ(folderSyncs.size(), 1u);
    EXPECT_EQ(folderSyncs[0].folder, QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(folderSyncs[0].fileAtSync, QByteArray("new"));
    watchedFile.clear();
}
