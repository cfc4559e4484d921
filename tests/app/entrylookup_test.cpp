#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "app/entrylookup.h"
#include "app/program.h"
#include "data/datamodule.h"
#include "localhttpserver.h"
#include "lookup/isbnlookup.h"
#include "messageboxes.h"
#include "onlinecatalogues.h"
#include "testenvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <span>

using namespace Qt::Literals::StringLiterals;
using namespace OnlineCatalogues;

using State = CatalogueTable::State;

namespace {

// What the dialog's fields hold, as it shows them.
struct Fields
{
    QString titolo;
    QString autore;
    QString casaedi;
    QString argomento;
    QDate data = QDate(1900, 1, 1);
    QString collana;
    QString npagine = u"0"_s;
    QString lingua;

    bool operator==(const Fields&) const = default;
};

const QByteArray fullBook = answer("open_library_books/full-book.json");
const QByteArray emptyVolumes = answer("google_books/empty.json");

// A case of the look-up from the dialog: the code scanned into "Codice", what
// the catalogues answer, and what the fields and the line say afterwards.
struct AnswerCase
{
    const char* name;
    const char16_t* code;
    Replies replies;
    Fields fields;
    QString line;
    // The catalogues' address refuses connections.
    bool refused = false;
};

const QString nothingFound = u"Nessun libro trovato per questo ISBN"_s;
const QString unreachable = u"Catalogo in linea non raggiungibile"_s;

const AnswerCase answerCases[] = {
    {"fullBook", u"9788845292613", {.books = json(fullBook)},
        {u"IL NOME DELLA ROSA"_s, u"ECO UMBERTO"_s, u"BOMPIANI"_s, u"FICTION"_s, QDate(2012, 10, 1),
            {}, u"623"_s, {}},
        u"Libro trovato in Open Library"_s},
    {"isbn10OfTheSameBook", u"88-452-9261-4", {.books = json(fullBook)},
        {u"IL NOME DELLA ROSA"_s, u"ECO UMBERTO"_s, u"BOMPIANI"_s, u"FICTION"_s, QDate(2012, 10, 1),
            {}, u"623"_s, {}},
        u"Libro trovato in Open Library"_s},
    {"twoAuthorsAndASubtitleCutToTheTitlesSize", u"9788871921426",
        {.books = json("{}"), .volumes = json(answer("google_books/two-authors-subtitle.json"))},
        {u"IL LINGUAGGIO C: PRINCIPI DI PROGRAMMAZIONE E MANUALE DI RIFERIMENTO D"_s,
            u"KERNIGHAN BRIAN W., RITCHIE DENNIS M."_s, u"PEARSON ITALIA"_s, u"COMPUTERS"_s,
            QDate(2004, 6, 15), {}, u"320"_s, u"ITALIANO"_s},
        u"Libro trovato in Google Books"_s},
    {"yearOnlyFromTheEditionRecord", u"9788845207051",
        {.books = json("{}"),
            .isbn = redirectTo("/books/OL7M.json"),
            .edition = json(answer("open_library_edition/year-only.json")),
            .author = json(answer("open_library_edition/author.json"))},
        {u"IL NOME DELLA ROSA"_s, u"ECO UMBERTO"_s, u"BOMPIANI"_s, u"ROMANZI STORICI"_s,
            QDate(1980, 1, 1), u"I GRANDI TASCABILI"_s, u"503"_s, u"ITALIANO"_s},
        u"Libro trovato in Open Library"_s},
    {"monthAndYear", u"9788804600008",
        {.books = json(answer("open_library_books/month-and-year.json"))},
        {u"LA COSCIENZA DI ZENO"_s, u"SVEVO ITALO"_s, u"MONDADORI"_s, u"PSICOANALISI"_s,
            QDate(2005, 3, 1), {}, u"480"_s, {}},
        u"Libro trovato in Open Library"_s},
    // Greek in the close form typing gives it (eta as E, without the macron
    // the code page has no letter for); accents the code page holds.
    {"accentsAndAGreekTitle", u"9788890000010",
        {.books = json("{}"), .volumes = json(answer("google_books/accents-greek.json"))},
        {u"E ODÝSSEIA"_s, u"ÓMEROS"_s, u"ÉDITIONS ÇÀ ET LÀ"_s, u"POESIA ÉPICA"_s, QDate(2005, 3, 1),
            {}, u"412"_s, u"EL"_s},
        u"Libro trovato in Google Books"_s},
    {"emptyAnswers", u"9788806212346", {.books = json("{}"), .volumes = json(emptyVolumes)}, {},
        nothingFound},
    {"notFoundStatus", u"9791220000109", {.books = status(404), .volumes = status(404)}, {},
        unreachable},
    {"serverError", u"9791220000109", {.books = status(500), .volumes = status(500)}, {},
        unreachable},
    {"bodyCutInTheMiddle", u"9788845292613",
        {.books = json(fullBook, Delivery::CutInTheMiddle),
            .volumes
            = json(answer("google_books/two-authors-subtitle.json"), Delivery::CutInTheMiddle)},
        {}, unreachable},
    {"twoMegabytesOfJson", u"9788845292613",
        {.books = json(twoMegabytes()), .volumes = json(twoMegabytes(), Delivery::WithoutLength)},
        {}, unreachable},
    // Open Library's reply would take 10 s: after 5 s Google Books is asked.
    {"replyTakingTenSeconds", u"9788871921426",
        {.books =
                [] {
                    Reply slow = json(fullBook);
                    slow.delayMs = 10000;
                    return slow;
                }(),
            .volumes = json(answer("google_books/two-authors-subtitle.json"))},
        {u"IL LINGUAGGIO C: PRINCIPI DI PROGRAMMAZIONE E MANUALE DI RIFERIMENTO D"_s,
            u"KERNIGHAN BRIAN W., RITCHIE DENNIS M."_s, u"PEARSON ITALIA"_s, u"COMPUTERS"_s,
            QDate(2004, 6, 15), {}, u"320"_s, u"ITALIANO"_s},
        u"Libro trovato in Google Books"_s},
    {"refusedPort", u"9788845292613", {}, {}, unreachable, true},
};

} // namespace

class EntryLookupTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TFMFSCAD> dialog;
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<IsbnLookup> lookup;
    Replies replies;

    CatalogueTable& table() { return dm->ScadData; }
    EntryLookup& entryLookup() { return *dialog->bookLookup(); }
    QString line() { return entryLookup().lineText(); }

    LookupSettings localSettings(bool refused = false)
    {
        LookupSettings settings;
        QUrl url = server->url();
        if (refused)
            url.setPort(LocalHttpServer::closedPort());
        settings.openLibraryUrl = url;
        settings.googleBooksUrl = url;
        return settings;
    }
    void useLookup(const LookupSettings& settings)
    {
        dialog->setBookLookup(nullptr);
        lookup = std::make_unique<IsbnLookup>(settings);
        dialog->setBookLookup(lookup.get());
    }

    void show(TFMFSCAD::TEditMode mode = TFMFSCAD::emInsert)
    {
        dialog->EditMode = mode;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(QApplication::focusWidget(), dialog->EBarcode);
    }

    // A barcode scanner: the code's keys and Enter, all within a few
    // milliseconds.
    void scan(const QString& code, Qt::Key end = Qt::Key_Return)
    {
        QTest::keyClicks(dialog->EBarcode, code);
        QTest::keyClick(QApplication::focusWidget(), end);
    }
    // A person: a key every 60 ms, over what the edit shows.
    void typeByHand(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text, Qt::NoModifier, 60);
    }

    bool answered()
    {
        return QTest::qWaitFor([this] { return !entryLookup().isSearching(); }, 9000);
    }

    Fields shown()
    {
        return {dialog->ETitolo->text(), dialog->EAutore->text(), dialog->ECasaEdi->text(),
            dialog->EArgomento->text(), dialog->EDPubblica->date(), dialog->ECollana->text(),
            dialog->ENPagine->text(), dialog->ELingua->text()};
    }

    QWidget* focus() { return QApplication::focusWidget(); }

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        TDM1::Options options;
        options.executablePath = dir->filePath(u"Tomario"_s);
        options.settings = RegionalSettings::italian();
        dm = std::make_unique<TDM1>(options);
        dm->ScadData.open();
        dialog = std::make_unique<TFMFSCAD>(dm->ScadData);
        replies = Replies();
        server = std::make_unique<LocalHttpServer>(
            [this](const LocalHttpServer::Request& request) { return replies.answer(request); });
        useLookup(localSettings());
    }

    void cleanup()
    {
        if (dialog->isVisible())
            dialog->Button2Click();
        dialog.reset();
        lookup.reset();
        server.reset();
        dm.reset();
        dir.reset();
    }

    // Each answer of the catalogues, and what the dialog makes of it.
    void scannedCodeAnswered_data()
    {
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < std::size(answerCases); ++i)
            QTest::newRow(answerCases[i].name) << int(i);
    }
    void scannedCodeAnswered()
    {
        QFETCH(int, index);
        const AnswerCase& c = answerCases[index];
        replies = c.replies;
        useLookup(localSettings(c.refused));
        show();
        scan(QString::fromUtf16(c.code));
        QCOMPARE(line(), u"Ricerca in corso..."_s);
        QVERIFY(answered());
        QCOMPARE(line(), c.line);
        const Fields fields = shown();
        QCOMPARE(fields.titolo, c.fields.titolo);
        QCOMPARE(fields.autore, c.fields.autore);
        QCOMPARE(fields.casaedi, c.fields.casaedi);
        QCOMPARE(fields.argomento, c.fields.argomento);
        QCOMPARE(fields.data, c.fields.data);
        QCOMPARE(fields.collana, c.fields.collana);
        QCOMPARE(fields.npagine, c.fields.npagine);
        QCOMPARE(fields.lingua, c.fields.lingua);
        // No message box, the book still pending and "Codice" as scanned.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(table().state(), State::Insert);
        QCOMPARE(dialog->EBarcode->text(), QString::fromUtf16(c.code));
    }

    // The found book is stored as shown, by "Conferma" alone.
    void foundBookStoredByConferma()
    {
        replies.books = json(fullBook);
        show();
        scan(u"9788845292613"_s);
        QVERIFY(answered());
        QCOMPARE(table().recordCount(), 0);
        dialog->BBInserisci->click();
        QCOMPARE(table().recordCount(), 1);
        const RowId stored = table().rowAt(0);
        QCOMPARE(table().displayText(stored, Field::Barcode), u"9788845292613"_s);
        QCOMPARE(table().displayText(stored, Field::Titolo), u"IL NOME DELLA ROSA"_s);
        QCOMPARE(table().displayText(stored, Field::Autore), u"ECO UMBERTO"_s);
        QCOMPARE(table().displayText(stored, Field::AnnoPubblicazione), u"01/10/2012"_s);
        QCOMPARE(table().displayText(stored, Field::NPagine), u"623"_s);
        QCOMPARE(line(), QString());
    }

    // A pile of books: each scan looks its book up, the focus goes to the
    // first field still empty, Insert stores it, and the next scan goes into
    // the next book's "Codice". The same ISBN again is not asked again.
    void scannerWorksThroughAPile()
    {
        replies.books = json(fullBook);
        replies.volumes = json(emptyVolumes);
        show();
        for (int book = 1; book <= 2; ++book) {
            scan(u"9788845292613"_s);
            QVERIFY(answered());
            QCOMPARE(dialog->ETitolo->text(), u"IL NOME DELLA ROSA"_s);
            QCOMPARE(focus(), dialog->ECollana);
            QTest::keyClick(focus(), Qt::Key_Insert);
            QCOMPARE(table().recordCount(), book);
            QCOMPARE(focus(), dialog->EBarcode);
            QCOMPARE(dialog->ETitolo->text(), QString());
        }
        QCOMPARE(server->requests().size(), 1);

        // A book no catalogue has: the focus goes to the title, to be typed.
        replies.books = json("{}");
        scan(u"9788806212346"_s);
        QVERIFY(answered());
        QCOMPARE(line(), nothingFound);
        QCOMPARE(focus(), dialog->ETitolo);
    }

    // A scanner that ends its code with Tab: the Tab moves on, and the answer
    // moves the focus on from there.
    void scanEndedWithTab()
    {
        replies.books = json(fullBook);
        show();
        scan(u"9788845292613"_s, Qt::Key_Tab);
        QCOMPARE(focus(), dialog->ETitolo);
        QCOMPARE(line(), u"Ricerca in corso..."_s);
        QVERIFY(answered());
        QCOMPARE(dialog->ETitolo->text(), u"IL NOME DELLA ROSA"_s);
        QCOMPARE(focus(), dialog->ECollana);
    }

    // Typed by a person, Enter looks an ISBN up too; Tab only moves on.
    void typedByHand()
    {
        replies.books = json(fullBook);
        show();
        typeByHand(dialog->EBarcode, u"9788845292613"_s);
        QTest::keyClick(dialog->EBarcode, Qt::Key_Tab);
        QCOMPARE(focus(), dialog->ETitolo);
        QTest::qWait(100);
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(line(), QString());

        dialog->EBarcode->setFocus();
        QTest::keyClick(dialog->EBarcode, Qt::Key_Return);
        QCOMPARE(line(), u"Ricerca in corso..."_s);
        QVERIFY(answered());
        QCOMPARE(dialog->EAutore->text(), u"ECO UMBERTO"_s);
        QCOMPARE(focus(), dialog->ECollana);
    }

    // Enter with no ISBN in "Codice" does what it always did: nothing.
    void enterWithoutAnIsbn_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("otherCode") << u"A001"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("productEan") << u"8001234567890"_s << QString();
        QTest::newRow("wrongCheckDigit")
            << u"9788845292614"_s << u"Cifra di controllo ISBN errata"_s;
        QTest::newRow("isbn10WrongCheckDigit")
            << u"8845292615"_s << u"Cifra di controllo ISBN errata"_s;
    }
    void enterWithoutAnIsbn()
    {
        QFETCH(QString, code);
        QFETCH(QString, line);
        replies.books = json(fullBook);
        show();
        scan(code);
        QTest::qWait(100);
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(this->line(), line);
        QCOMPARE(focus(), dialog->EBarcode);
        QCOMPARE(dialog->EBarcode->text(), code);
        QCOMPARE(table().state(), State::Insert);
        QCOMPARE(table().recordCount(), 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(QApplication::activeWindow(), dialog.get());
    }

    // F3 and "Cerca" look up from anywhere in the dialog; the focus stays
    // where the user is.
    void f3AndCercaFromAnyField_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("F3") << false;
        QTest::newRow("Cerca") << true;
    }
    void f3AndCercaFromAnyField()
    {
        QFETCH(bool, button);
        replies.books = json(fullBook);
        show();
        typeByHand(dialog->EBarcode, u"978-88-452-9261-3"_s);
        dialog->ELingua->setFocus();
        if (button)
            QTest::mouseClick(entryLookup().button(), Qt::LeftButton);
        else
            QTest::keyClick(dialog->ELingua, Qt::Key_F3);
        QCOMPARE(line(), u"Ricerca in corso..."_s);
        QVERIFY(answered());
        QCOMPARE(dialog->ETitolo->text(), u"IL NOME DELLA ROSA"_s);
        QCOMPARE(focus(), dialog->ELingua);

        // A code that is no ISBN is said so.
        dialog->EBarcode->setText(u"A001"_s);
        if (button)
            QTest::mouseClick(entryLookup().button(), Qt::LeftButton);
        else
            QTest::keyClick(dialog->ELingua, Qt::Key_F3);
        QCOMPARE(line(), u"Il codice non e' un ISBN"_s);
        QCOMPARE(server->requests().size(), 1);
    }

    // The button and the line sit in the dialog's panel, clear of every
    // designed control; the button is reached by F3, never by Tab.
    void buttonAndLineKeepTheDesignedLayout()
    {
        show();
        QPushButton* button = entryLookup().button();
        QLabel* status = entryLookup().line();
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), u"Cerca"_s);
        QCOMPARE(button->parentWidget(), dialog->Panel1);
        QCOMPARE(button->geometry(), QRect(424, 8, 65, 23));
        QCOMPARE(status->parentWidget(), dialog->Panel1);
        QCOMPARE(status->geometry(), QRect(8, 381, 641, 17));
        QCOMPARE(status->textFormat(), Qt::PlainText);
        for (const TFMFSCAD::Control& control : TFMFSCAD::controls()) {
            const QRect designed = dialog->widget(control)->geometry();
            QVERIFY2(!designed.intersects(button->geometry()), control.name);
            QVERIFY2(!designed.intersects(status->geometry()), control.name);
            if (QLabel* label = dialog->label(control)) {
                QVERIFY2(!label->geometry().intersects(button->geometry()), control.name);
                QVERIFY2(!label->geometry().intersects(status->geometry()), control.name);
            }
        }
        // Inside the panel's bevels, and above the line of other notices.
        QVERIFY(dialog->Panel1->rect().adjusted(4, 4, -4, -4).contains(button->geometry()));
        QVERIFY(dialog->Panel1->rect().adjusted(4, 4, -4, -4).contains(status->geometry()));
        QVERIFY(status->geometry().bottom() < 399);

        for (int tab = 0; tab < 20; ++tab) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            QVERIFY(focus() != button);
        }
    }

    // The user goes on typing while the catalogue is asked: what was typed
    // stays, the rest is filled, and the line says where the titles differ.
    void typingMeanwhileIsKept()
    {
        replies.books = json(fullBook, Delivery::Held);
        show();
        scan(u"9788845292613"_s);
        QVERIFY(QTest::qWaitFor([this] { return !server->requests().isEmpty(); }));
        typeByHand(dialog->ETitolo, u"Il mio titolo"_s);
        QTest::keyClick(dialog->ETitolo, Qt::Key_Tab);
        typeByHand(dialog->ENPagine, u"100"_s);
        QCOMPARE(line(), u"Ricerca in corso..."_s);
        QCOMPARE(server->releaseHeld(), 1);
        QVERIFY(answered());
        QCOMPARE(dialog->ETitolo->text(), u"IL MIO TITOLO"_s);
        QCOMPARE(dialog->ENPagine->text(), u"100"_s);
        QCOMPARE(dialog->EAutore->text(), u"ECO UMBERTO"_s);
        QCOMPARE(dialog->ECasaEdi->text(), u"BOMPIANI"_s);
        QCOMPARE(line(), u"Titolo diverso nel catalogo in linea: Il nome della rosa"_s);
        QCOMPARE(focus(), dialog->ENPagine);
        dialog->BBInserisci->click();
        QCOMPARE(table().displayText(table().rowAt(0), Field::Titolo), u"IL MIO TITOLO"_s);
        QCOMPARE(table().displayText(table().rowAt(0), Field::NPagine), u"100"_s);
    }

    // A book changed in modify mode: only its empty fields are filled; the
    // same title in another case is no difference.
    void modifyFillsOnlyEmptyFields()
    {
        table().append();
        table().setText(Field::Barcode, u"9788845292613"_s);
        table().setText(Field::Titolo, u"IL NOME DELLA ROSA."_s);
        table().setText(Field::Autore, u"U. ECO"_s);
        table().setText(Field::NPagine, u"500"_s);
        table().post();
        replies.books = json(fullBook);
        show(TFMFSCAD::emModify);
        QTest::keyClick(dialog->EBarcode, Qt::Key_F3);
        QVERIFY(answered());
        QCOMPARE(line(), u"Libro trovato in Open Library"_s);
        QCOMPARE(dialog->ETitolo->text(), u"IL NOME DELLA ROSA."_s);
        QCOMPARE(dialog->EAutore->text(), u"U. ECO"_s);
        QCOMPARE(dialog->ENPagine->text(), u"500"_s);
        QCOMPARE(dialog->ECasaEdi->text(), u"BOMPIANI"_s);
        QCOMPARE(dialog->EDPubblica->date(), QDate(2012, 10, 1));
        // "Esci" leaves the stored book as it was.
        dialog->Button2Click();
        QCOMPARE(table().displayText(table().rowAt(0), Field::Casaedi), QString());
    }

    // A reply that comes after the book was confirmed, after the user left,
    // or after "Codice" changed, is dropped.
    void lateRepliesDropped_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("confirmed") << 0;
        QTest::newRow("left") << 1;
        QTest::newRow("codeChanged") << 2;
        QTest::newRow("anotherCodeScanned") << 3;
    }
    void lateRepliesDropped()
    {
        QFETCH(int, step);
        replies.books = json(fullBook, Delivery::Held);
        show();
        scan(u"9788845292613"_s);
        QVERIFY(QTest::qWaitFor([this] { return server->requests().size() == 1; }));
        switch (step) {
        case 0:
            typeByHand(dialog->ETitolo, u"Scritto a mano"_s);
            dialog->BBInserisci->click();
            QCOMPARE(table().recordCount(), 1);
            break;
        case 1:
            dialog->BBEsci->click();
            QVERIFY(!dialog->isVisible());
            break;
        case 2:
            QTest::keyClick(dialog->EBarcode, Qt::Key_Backspace);
            break;
        case 3:
            replies.books->delivery = Delivery::Never;
            dialog->EBarcode->selectAll();
            scan(u"9788804600008"_s);
            QCOMPARE(line(), u"Ricerca in corso..."_s);
            break;
        }
        QCOMPARE(line(), step == 3 ? u"Ricerca in corso..."_s : QString());
        QCOMPARE(server->releaseHeld(), 1);
        QTest::qWait(200);
        QCOMPARE(dialog->EAutore->text(), QString());
        QCOMPARE(dialog->ECasaEdi->text(), QString());
        QCOMPARE(line(), step == 3 ? u"Ricerca in corso..."_s : QString());
        if (step == 0)
            QCOMPARE(table().displayText(table().rowAt(0), Field::Autore), QString());
        if (step == 1) {
            QCOMPARE(table().state(), State::Browse);
            QCOMPARE(table().recordCount(), 0);
        }
    }

    // Switched off, the dialog is as it always was and nothing is sent.
    void switchedOff()
    {
        LookupSettings off = localSettings();
        off.enabled = false;
        useLookup(off);
        show();
        QVERIFY(!entryLookup().button()->isVisible());
        scan(u"9788845292613"_s);
        QTest::keyClick(dialog->EBarcode, Qt::Key_F3);
        scan(u"9788845292614"_s);
        QTest::qWait(100);
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(line(), QString());
        QCOMPARE(dialog->ETitolo->text(), QString());
    }

    // The program takes the settings read at start-up: here the tests' own
    // file, which switches the look-up off, or a test's.
    void programUsesTheSettingsReadAtStartUp()
    {
        dialog.reset();
        for (const bool ownSettings : {false, true}) {
            QTemporaryDir folder;
            TomarioProgram::Options options;
            options.executablePath = folder.filePath(u"Tomario"_s);
            options.settings = RegionalSettings::italian();
            options.report = [](const QString& message) { QFAIL(qPrintable(message)); };
            if (ownSettings)
                options.lookup = localSettings();
            TomarioProgram program(options);
            QVERIFY(program.start());
            EntryLookup& programLookup = *program.FMFSCAD()->bookLookup();
            QCOMPARE(programLookup.isAvailable(), ownSettings);
            QCOMPARE(programLookup.button()->isHidden(), !ownSettings);
        }
        dialog = std::make_unique<TFMFSCAD>(dm->ScadData);
    }

    // The catalogue's text is shown as text, shortened to the line, and
    // whole in its tool tip.
    void longOrMarkedUpTextsInTheLine()
    {
        replies.books = json(R"({"ISBN:9788845292613": {"title": "&lt;b&gt;Rosa&lt;/b&gt; )"
            + QByteArray(200, 'x') + R"("}})");
        show();
        typeByHand(dialog->ETitolo, u"Altro"_s);
        dialog->EBarcode->setFocus();
        scan(u"9788845292613"_s);
        QVERIFY(answered());
        const QString whole
            = u"Titolo diverso nel catalogo in linea: <b>Rosa</b> "_s + QString(200, u'x');
        QCOMPARE(line(), whole);
        QLabel* status = entryLookup().line();
        QVERIFY(status->text().size() < whole.size());
        QVERIFY(status->text().startsWith(u"Titolo diverso nel catalogo in linea: <b>Rosa</b>"_s));
        QVERIFY(status->fontMetrics().horizontalAdvance(status->text()) <= status->width());
        QVERIFY(status->toolTip().contains(u"&lt;b&gt;Rosa&lt;/b&gt; xxx"_s));
        QVERIFY(!status->toolTip().contains(u"<b>"_s));
    }
};

QTEST_MAIN(EntryLookupTest)
#include "entrylookup_test.moc"
