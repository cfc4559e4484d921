#pragma once

#include <QString>

// Hands a file to the system shell for its default action and returns at
// once, without waiting for what it starts and without looking at the
// shell's answer. A bare or relative fileName is looked up in folder; the
// texts are used whole, however long.
//
// On Windows the shell's own execute operation takes all four: the program
// for a document is given parameters and its window shows as showCommand
// says (5: in its current size and place). Elsewhere a file that is a
// program is started in folder with parameters as its arguments (split as a
// shell splits a command line), and a document is opened by the desktop,
// which takes no parameters and places windows itself: showCommand has no
// counterpart there.
void ShellOpen(
    const QString& fileName, const QString& parameters, const QString& folder, int showCommand);
