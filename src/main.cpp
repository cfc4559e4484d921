// TOMARIO: a desktop catalogue of books.
#include "app/application.h"
#include "app/cataloguefolder.h"
#include "app/commandline.h"
#include "app/program.h"
#include "texts/italiantexts.h"

#include <QDir>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// A command line that cannot be followed ends the program with this code.
constexpr int commandLineFault = 2;

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The help and the version, or a fault of the command line; -1 when the
// program is to start.
int answerCommandLine(const CommandLine& line, const CatalogueFolder& folder)
{
    if (!line.error.isEmpty()) {
        print(stderr, line.error + u"\nPer l'aiuto: %1 --help\n"_s.arg(line.programName));
        return commandLineFault;
    }
    if (line.help) {
        print(stdout, line.helpText(folder.isValid() ? folder.path : folder.error));
        return 0;
    }
    if (line.version) {
        print(stdout, CommandLine::versionText());
        return 0;
    }
    if (!folder.isValid()) {
        print(stderr, folder.error + u'\n');
        return commandLineFault;
    }
    return -1;
}

int answerCommandLine(const QStringList& arguments)
{
    const CommandLine line = CommandLine::parse(arguments);
    const CatalogueFolder folder = CatalogueFolder::choose(
        CatalogueFolder::placesOf(QCoreApplication::applicationFilePath()), line.catalogueDir);
    return answerCommandLine(line, folder);
}

} // namespace

int main(int argc, char** argv)
{
    // Help and version are answered without a window, also where there is
    // no display.
    if (CommandLine::asksForText(argc, argv)) {
        QCoreApplication app(argc, argv);
        Application::setIdentity();
        const int answered = answerCommandLine(QCoreApplication::arguments());
        if (answered >= 0)
            return answered;
    }

    // The components' texts are Italian before anything exists.
    ApplyInterfaceTexts();
    Application app(argc, argv);
    const CommandLine line = CommandLine::parse(QCoreApplication::arguments());
    CatalogueFolder folder = CatalogueFolder::choose(
        CatalogueFolder::placesOf(QCoreApplication::applicationFilePath()), line.catalogueDir);
    if (const int answered = answerCommandLine(line, folder); answered >= 0)
        return answered;
    if (!folder.make()) {
        Application::showErrorBox(folder.error);
        return 1;
    }

    TomarioProgram::Options options;
    options.executablePath = QCoreApplication::applicationFilePath();
    options.catalogueDir = folder.path;
    TomarioProgram program(std::move(options));
    if (!program.start())
        return 1;
    if (!line.file.isEmpty())
        program.openFileWhenRunning(QDir::current().absoluteFilePath(line.file));
    return program.run();
}
