#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>

class QMessageBox;

// The application object. An error that escapes any event handler reaches
// notify(), which shows it in the error box and lets the program go on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The program's name and version, which the user's data folder and the
    // command line's version take; set before any application object
    // exists, too.
    static void setIdentity();
    // The program's icon, in the sizes built into it.
    static QIcon programIcon();

    bool notify(QObject* receiver, QEvent* event) override;

    // The executable's file name up to its first full stop, its first letter
    // unchanged and the rest in lower case.
    static QString titleFor(const QString& executablePath);
    static QString title();

    // The error box: the message with the full stop rule, an error icon, an
    // OK button, the application's title as caption.
    static void showErrorBox(const QString& message);
    // A plain message box: the text, an OK button, no icon, the title.
    static void showMessage(const QString& text);

    // Makes a message box wide enough for its caption: the window system cuts
    // a caption that does not fit beside the title bar's icon and buttons.
    static void fitCaption(QMessageBox& box);

    // A question with two buttons that say what each answer does, a question
    // icon and the title; true for the first, the default. Esc answers with
    // the second.
    static bool askQuestion(const QString& text, const QString& yes, const QString& no);

private:
    void installQtTranslations();
};
