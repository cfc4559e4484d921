#include "app/cataloguefolder.h"

#include "app/buildinfo.h"
#include "data/datamodule.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

bool sameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Through links, when both exist: /usr/bin may be a link to /bin.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return folderPathOf(a) == folderPathOf(b);
}

CatalogueFolder failure(const QString& message)
{
    CatalogueFolder folder;
    folder.error = message;
    return folder;
}

CatalogueFolder askedFolder(const QString& asked)
{
    const QFileInfo info(QDir::current().absoluteFilePath(asked));
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return failure(u"La cartella del catalogo \"%1\" non esiste."_s.arg(shown));
    if (!info.isDir())
        return failure(u"\"%1\" non e' una cartella."_s.arg(shown));
    if (!info.isWritable())
        return failure(u"Nella cartella del catalogo \"%1\" non si puo' scrivere."_s.arg(shown));
    CatalogueFolder folder;
    folder.path = folderPathOf(info.absoluteFilePath());
    return folder;
}

} // namespace

CatalogueFolder CatalogueFolder::choose(const Places& places, const QString& asked)
{
    if (!asked.isEmpty())
        return askedFolder(asked);
    const QString programDir = programDirOf(places.executablePath);
    CatalogueFolder folder;
    if (!sameFolder(programDir, places.installedProgramDir) && QFileInfo(programDir).isWritable()) {
        folder.path = programDir;
    } else {
        folder.path = folderPathOf(places.userDataDir);
        folder.isUserDataFolder = true;
    }
    return folder;
}

CatalogueFolder::Places CatalogueFolder::placesOf(const QString& executablePath)
{
    return {executablePath, BuildInfo::installedProgramDir(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
}

bool CatalogueFolder::make()
{
    if (!isUserDataFolder || QDir().mkpath(path))
        return true;
    error = u"La cartella dei dati \"%1\" non si puo' creare."_s.arg(path);
    path.clear();
    return false;
}
