#include "app/commandline.h"

#include "app/buildinfo.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString catalogueOption = u"catalogo"_s;

struct OptionHelp
{
    QString names;
    QString text;
};

// The options as the help lists them; the parser below knows the same.
QList<OptionHelp> optionHelp()
{
    return {
        {u"--catalogo <cartella>"_s,
            u"Apre il catalogo della cartella data: il suo Librdata.dat, o uno nuovo."_s},
        {u"-h, --help"_s, u"Mostra questo aiuto."_s},
        {u"--version"_s, u"Mostra la versione del programma."_s},
    };
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    CommandLine line;
    line.programName = arguments.isEmpty() ? u"tomario"_s : QFileInfo(arguments[0]).fileName();
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList {u"h"_s, u"help"_s, u"?"_s});
    const QCommandLineOption version(u"version"_s);
    const QCommandLineOption catalogue(catalogueOption, QString(), u"cartella"_s);
    parser.addOptions({help, version, catalogue});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        line.error = unknown.isEmpty()
            ? u"Dopo --%1 manca la cartella del catalogo."_s.arg(catalogueOption)
            : u"Opzione sconosciuta: %1."_s.arg(unknown.first());
        return line;
    }
    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    if (parser.isSet(catalogue)) {
        const QStringList folders = parser.values(catalogue);
        if (folders.size() > 1 || folders.first().isEmpty()) {
            line.error = u"L'opzione --%1 vuole una cartella, una sola."_s.arg(catalogueOption);
            return line;
        }
        line.catalogueDir = folders.first();
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.error = u"Si apre un file alla volta: ne sono stati dati %1."_s.arg(files.size());
        return line;
    }
    if (!files.isEmpty())
        line.file = files.first();
    return line;
}

bool CommandLine::asksForText(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0)
            return false;
        for (const char* text : {"-h", "--help", "-help", "-?", "--version", "-version"}) {
            if (std::strcmp(argument, text) == 0)
                return true;
        }
    }
    return false;
}

QString CommandLine::helpText(const QString& catalogueFolder) const
{
    QString text = u"Uso: %1 [opzioni] [file]\n\n"
                   "TOMARIO, il catalogo dei tuoi libri.\n\n"
                   "Opzioni:\n"_s.arg(programName);
    const QList<OptionHelp> options = optionHelp();
    qsizetype width = 0;
    for (const OptionHelp& option : options)
        width = std::max(width, option.names.size());
    for (const OptionHelp& option : options)
        text += u"  "_s + option.names.leftJustified(width + 2) + option.text + u'\n';
    text += u"\nArgomenti:\n"
            "  file  Un file di filtro (.flt), che si apre nel generatore di filtri,\n"
            "        o un file di pagine di stampa (.trp), che si apre nell'anteprima.\n\n"
            "Cartella del catalogo: "_s
        + catalogueFolder + u'\n';
    return text;
}

QString CommandLine::versionText()
{
    return u"TOMARIO %1\n"_s.arg(BuildInfo::version());
}
