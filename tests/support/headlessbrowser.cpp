#include "headlessbrowser.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace HeadlessBrowser {

namespace {

QString chromiumPath()
{
    QString found = QStandardPaths::findExecutable(u"chromium"_s);
    if (!found.isEmpty())
        return found;
    QString debian = u"/usr/bin/chromium"_s;
    if (QFileInfo(debian).isExecutable())
        return debian;
    throw std::runtime_error(
        "Chromium is not installed: the browser check needs /usr/bin/chromium (Debian package "
        "\"chromium\")");
}

} // namespace

QString dumpDom(const QString& htmlFile)
{
    const QString chromium = chromiumPath();
    if (!QFileInfo::exists(htmlFile))
        throw std::runtime_error("no such page: " + htmlFile.toStdString());

    // A fresh profile each time, so nothing of an earlier run plays a part.
    // Chromium keeps its crash reports and caches beside the profile, under
    // the home and configuration folders: those lie in the profile's folder
    // too, so that nothing stays behind.
    QTemporaryDir profile;
    if (!profile.isValid())
        throw std::runtime_error("cannot make a temporary profile folder for Chromium");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, profile.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, profile.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, profile.filePath(u"cache"_s));
    environment.insert(u"XDG_DATA_HOME"_s, profile.filePath(u"data"_s));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(chromium);
    process.setArguments({u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
        u"--disable-quic"_s, u"--no-first-run"_s, u"--disable-background-networking"_s,
        u"--disable-component-update"_s, u"--disable-sync"_s,
        u"--user-data-dir="_s + profile.filePath(u"profile"_s), u"--dump-dom"_s,
        QUrl::fromLocalFile(QFileInfo(htmlFile).absoluteFilePath()).toString()});
    process.start();
    if (!process.waitForStarted(30000))
        throw std::runtime_error(
            "cannot start " + chromium.toStdString() + ": " + process.errorString().toStdString());
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("Chromium did not finish within two minutes");
    }
    const QByteArray dom = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || dom.isEmpty()) {
        throw std::runtime_error("Chromium failed (exit code " + std::to_string(process.exitCode())
            + "): " + process.readAllStandardError().right(2000).toStdString());
    }
    // The DOM is serialised in UTF-8.
    return QString::fromUtf8(dom);
}

} // namespace HeadlessBrowser
