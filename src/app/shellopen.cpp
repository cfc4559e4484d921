#include "app/shellopen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <shellapi.h>

namespace {

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

} // namespace
#endif

void ShellOpen(
    const QString& fileName, const QString& parameters, const QString& folder, int showCommand)
{
#ifdef Q_OS_WIN
    const QString file = QDir::toNativeSeparators(fileName);
    const QString dir = QDir::toNativeSeparators(folder);
    ::ShellExecuteW(nullptr, nullptr, wide(file), parameters.isEmpty() ? nullptr : wide(parameters),
        dir.isEmpty() ? nullptr : wide(dir), showCommand);
#else
    Q_UNUSED(showCommand);
    const QString name = QDir::fromNativeSeparators(fileName);
    const QString workingFolder = QDir::fromNativeSeparators(folder);
    const QString path = QDir::isAbsolutePath(name) || workingFolder.isEmpty()
        ? name
        : QDir(workingFolder).filePath(name);
    const QFileInfo file(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (file.isFile() && file.isExecutable()) {
        QProcess::startDetached(file.filePath(), QProcess::splitCommand(parameters),
            workingFolder.isEmpty() ? file.absolutePath() : workingFolder);
        return;
    }
    // The answer is of no use to the caller: a file that cannot be shown is
    // the desktop's to report.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.filePath()));
#endif
}
