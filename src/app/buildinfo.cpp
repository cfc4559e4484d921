#include "app/buildinfo.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace BuildInfo {

QString version()
{
    return QString::fromUtf8(TOMARIO_VERSION);
}

QString installedProgramDir()
{
    QString dir = QDir::cleanPath(QString::fromUtf8(TOMARIO_INSTALLED_PROGRAM_DIR));
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return QDir::toNativeSeparators(dir);
}

QString desktopFileName()
{
    return QString::fromUtf8(TOMARIO_DESKTOP_ID);
}

} // namespace BuildInfo
