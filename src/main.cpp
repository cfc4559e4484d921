// TOMARIO: a desktop catalogue of books.
#include "app/application.h"
#include "app/program.h"
#include "texts/italiantexts.h"

int main(int argc, char** argv)
{
    // The components' texts are Italian before anything exists.
    ApplyInterfaceTexts();
    Application app(argc, argv);
    TomarioProgram program({QCoreApplication::applicationFilePath()});
    if (!program.start())
        return 1;
    return program.run();
}
