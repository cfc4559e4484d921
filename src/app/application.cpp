#include "app/application.h"

#include "app/buildinfo.h"
#include "components/platform/platformfonts.h"
#include "data/error.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setIdentity();
    // The icon of every window, and the desktop entry under which the task
    // bar groups them.
    setWindowIcon(programIcon());
    setDesktopFileName(BuildInfo::desktopFileName());
    installFontSubstitutions();
    installQtTranslations();
}

// Qt's own dialogs (files, printing, page set-up, colours) and the standard
// buttons of its boxes speak Italian, as the rest of the program does. The
// few boxes whose English texts are designed set them themselves.
void Application::installQtTranslations()
{
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Italian, QLocale::Italy), u"qtbase"_s, u"_"_s,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
    else
        delete translator;
}

void Application::setIdentity()
{
    setApplicationName(u"TOMARIO"_s);
    setApplicationVersion(BuildInfo::version());
}

QIcon Application::programIcon()
{
    QIcon icon;
    for (const QFileInfo& size : QDir(u":/tomario/icons"_s).entryInfoList(QDir::Files))
        icon.addFile(size.filePath());
    return icon;
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Error& error) {
        showErrorBox(error.message());
    } catch (const std::exception& error) {
        showErrorBox(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

QString Application::titleFor(const QString& executablePath)
{
    return applicationTitleFor(executablePath);
}

QString Application::title()
{
    return applicationTitle();
}

void Application::showErrorBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, title(), withFullStop(message), QMessageBox::Ok);
    fitCaption(box);
    box.exec();
}

void Application::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok);
    fitCaption(box);
    box.exec();
}

// A message box sizes itself to its text and buttons alone. A row of nothing
// but width below them makes room for the caption, in the bold face title
// bars use, and for the icon and three buttons of a title bar, each about
// twice as wide as a line is high.
void Application::fitCaption(QMessageBox& box)
{
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
}

bool Application::askQuestion(const QString& text, const QString& yes, const QString& no)
{
    QMessageBox box(QMessageBox::Question, title(), text);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
    box.setDefaultButton(yesButton);
    box.setEscapeButton(noButton);
    fitCaption(box);
    box.exec();
    return box.clickedButton() == yesButton;
}
