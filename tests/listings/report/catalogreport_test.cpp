#include "catalogfixture.h"
#include "components/report/pagerenderer.h"
#include "components/report/textmeasurer.h"
#include "listings/report/catalogreport.h"
#include "reporttestsupport.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

class CatalogueReport : public CatalogueFixture
{
protected:
    CatalogueReport()
        : form(table)
    {
        registerReportFonts();
    }

    void generate() { ASSERT_TRUE(form.report().generate(pages, device, {})); }

    // The lines an item shows in each block of a page, joined with "|".
    QStringList shown(int page, const QString& name)
    {
        QStringList texts;
        for (const PlacedElement& element : elementsNamed(pages, page, name))
            texts << element.lines.join(u'|');
        return texts;
    }

    int blocksOn(int page) { return int(elementsNamed(pages, page, u"QRBand2"_s).size()); }

    double lineHeight() const
    {
        return TextMeasurer(ReportFont {}.toQFont(), printerResolutionDevice()).lineHeight();
    }

    TFFQRSTSCAD form;
    QImage device = printerResolutionDevice();
    PageStore pages;
};

TEST_F(CatalogueReport, Page1Holds13BlocksAndLaterPages15)
{
    const struct
    {
        int books;
        std::vector<int> blocks;
    } cases[] = {{1, {1}}, {13, {13}}, {14, {13, 1}}, {28, {13, 15}}, {29, {13, 15, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.books << " books");
        table.close();
        table.open();
        addPlainBooks(table, c.books);
        generate();
        std::vector<int> blocks;
        for (int page = 0; page < pages.pageCount(); ++page)
            blocks.push_back(blocksOn(page));
        EXPECT_EQ(blocks, c.blocks) << c.books << " books";
    }
    // Blocks of a later page start at the top margin, 18.0 mm apart.
    std::vector<double> tops;
    for (int i = 0; i < 15; ++i)
        tops.push_back(100 + 180 * i);
    EXPECT_EQ(topsInTenths(pages, 1, u"QRBand2"_s), tops);
}

struct Placement
{
    const char* item;
    double left; // tenths of a millimetre from the paper's corner
    double top;
    double width; // 0: fits its text
    double height;
    double points;
    bool bold;
    bool underline;
    bool grey;
    ReportAlignment alignment;
};

// Every item as it lands on page 1: the title band at the top margin, the
// first block under it at 42.5 mm, both at the left margin.
const Placement placements[] = {
    {"QRLTipo", 100.0, 192.6, 2002.9, 50.3, 12, true, false, false, ReportAlignment::Centre},
    {"QRShape2", 100.0, 248.2, 1907.6, 23.8, 0, false, false, true, ReportAlignment::Left},
    {"QRLabel2", 105.3, 269.3, 314.9, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel3", 444.0, 269.3, 124.4, 45.0, 8, false, true, true, ReportAlignment::Left},
    {"QRLabel4", 1645.2, 269.3, 0, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel11", 444.0, 317.0, 124.4, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel10", 1348.8, 317.0, 172.0, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel8", 1645.2, 317.0, 0, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel9", 1348.8, 359.3, 0, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel12", 444.0, 361.9, 272.5, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel15", 819.7, 361.9, 0, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel17", 1057.8, 361.9, 251.4, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRLabel18", 1645.2, 361.9, 0, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRShape1", 100.0, 401.6, 1907.6, 23.8, 0, false, false, true, ReportAlignment::Left},
    {"QRDBText3", 105.3, 425.0, 314.9, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText1", 444.0, 425.0, 1182.7, 45.0, 8, true, true, false, ReportAlignment::Left},
    {"QRDBText4", 1645.2, 425.0, 341.3, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText6", 444.0, 467.3, 865.2, 45.0, 8, true, false, false, ReportAlignment::Left},
    {"QRDBText7", 1348.8, 467.3, 277.8, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText9", 1645.2, 467.3, 341.3, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText2", 444.0, 509.7, 336.0, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText8", 819.7, 509.7, 150.8, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText11", 1057.8, 509.7, 251.4, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText12", 1348.8, 509.7, 277.8, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRDBText13", 1645.2, 509.7, 341.3, 45.0, 8, false, false, false, ReportAlignment::Left},
    {"QRLabel5", 317.0, 552.0, 0, 45.0, 8, false, false, true, ReportAlignment::Left},
    {"QRDBText18", 444.0, 552.0, 1542.5, 45.0, 8, false, false, false, ReportAlignment::Left},
};

TEST_F(CatalogueReport, PlacesEveryItemOfTheTemplate)
{
    addPlainBooks(table, 1);
    generate();
    int items = 0;
    for (const Placement& p : placements) {
        const QString name = QString::fromLatin1(p.item);
        const std::vector<PlacedElement> found = elementsNamed(pages, 0, name);
        ASSERT_EQ(found.size(), 1u) << p.item;
        const PageBox& box = found[0].box;
        EXPECT_DOUBLE_EQ(box.left / 10.0, p.left) << p.item;
        EXPECT_DOUBLE_EQ(box.top / 10.0, p.top) << p.item;
        if (p.width > 0) {
            EXPECT_DOUBLE_EQ(box.width / 10.0, p.width) << p.item;
        }
        EXPECT_DOUBLE_EQ(box.height / 10.0, p.height) << p.item;
        const ElementStyle& style = pages.styles()[std::size_t(found[0].style)];
        EXPECT_EQ(style.colour, p.grey ? QColor(128, 128, 128) : QColor(Qt::black)) << p.item;
        EXPECT_EQ(style.alignment, p.alignment) << p.item;
        if (p.points > 0) {
            EXPECT_EQ(style.kind, ElementKind::Text) << p.item;
            EXPECT_EQ(style.font.family(), u"Courier New"_s) << p.item;
            EXPECT_EQ(style.font.pointSizeF(), p.points) << p.item;
            EXPECT_EQ(style.font.bold(), p.bold) << p.item;
            EXPECT_EQ(style.font.underline(), p.underline) << p.item;
            EXPECT_FALSE(style.font.italic()) << p.item;
        } else {
            EXPECT_EQ(style.kind, ElementKind::Line) << p.item;
            EXPECT_EQ(style.lineWidth, 2) << p.item;
        }
        ++items;
    }
    // The bands, and nothing else.
    EXPECT_EQ(topsInTenths(pages, 0, u"QRBand1"_s), std::vector<double>({100}));
    EXPECT_EQ(topsInTenths(pages, 0, u"QRBand2"_s), std::vector<double>({425}));
    EXPECT_EQ(pages.content(0).elements.size(), std::size_t(items + 2));
    const PlacedElement band = elementsNamed(pages, 0, u"QRBand2"_s).at(0);
    EXPECT_EQ(band.box, (PageBox {1000, 4250, 18997, 1799}));
}

TEST_F(CatalogueReport, HeadingAndCaptionsStandOnPage1Only)
{
    addPlainBooks(table, 20);
    generate();
    ASSERT_EQ(pages.pageCount(), 2);
    EXPECT_EQ(shown(0, u"QRLTipo"_s), QStringList {u"STAMPA LIBRI: Totale"_s});
    const QStringList captions
        = {u"Codice"_s, u"TITOLO"_s, u"ARGOMENTO"_s, u"Autore"_s, u"Lingua"_s, u"COLLANA"_s,
            u"Data pub."_s, u"Formato"_s, u"N.Pagine"_s, u"Prezzo"_s, u"CASA EDITRICE"_s};
    QStringList onPage1;
    for (const char* name : {"QRLabel2", "QRLabel3", "QRLabel4", "QRLabel11", "QRLabel10",
             "QRLabel8", "QRLabel9", "QRLabel12", "QRLabel15", "QRLabel17", "QRLabel18"})
        onPage1 << shown(0, QString::fromLatin1(name));
    EXPECT_EQ(onPage1, captions);
    for (const PlacedElement& element : pages.content(1).elements) {
        const ElementStyle& style = pages.styles()[std::size_t(element.style)];
        EXPECT_FALSE(form.QRBand1.name == style.name
            || std::any_of(form.QRBand1.items.begin(), form.QRBand1.items.end(),
                [&](const ReportItem* item) { return item->name == style.name; }))
            << style.name.toStdString();
    }
}

TEST_F(CatalogueReport, SeveralLinesOfNotesPushTheNextBlockDown)
{
    addPlainBooks(table, 3);
    table.first();
    table.edit();
    table.setText(Field::Note, u"Prima riga\r\nSeconda riga\r\nTerza riga"_s);
    table.post();
    generate();
    EXPECT_EQ(shown(0, u"QRDBText18"_s).at(0), u"Prima riga|Seconda riga|Terza riga"_s);
    const double second = double(425 + std::lround((17.99 + 2 * lineHeight()) * 10));
    EXPECT_EQ(
        topsInTenths(pages, 0, u"QRBand2"_s), std::vector<double>({425, second, second + 180}));
}

TEST_F(CatalogueReport, NotesReachingTheBottomContinueOnTheNextPageAlone)
{
    addPlainBooks(table, 14);
    table.moveTo(12); // the last block of page 1
    table.edit();
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << u"Riga %1 delle note"_s.arg(i);
    table.setText(Field::Note, lines.join(u"\r\n"_s));
    table.post();
    generate();
    ASSERT_EQ(pages.pageCount(), 2);

    const QStringList first = shown(0, u"QRDBText18"_s).last().split(u'|');
    const std::vector<PlacedElement> continued = elementsNamed(pages, 1, u"QRDBText18"_s);
    ASSERT_EQ(continued.size(), 2u);
    // 12.70 mm below the top margin, the rest of the lines.
    EXPECT_DOUBLE_EQ(continued[0].box.top / 10.0, 227.0);
    EXPECT_EQ(first + continued[0].lines, lines);
    EXPECT_GT(first.size(), 1);
    // Without the other items of that book: only the next book's block has them.
    EXPECT_EQ(shown(1, u"QRDBText1"_s), QStringList {u"Libro 0014"_s});
    EXPECT_EQ(shown(1, u"QRLabel5"_s).size(), 1);
    const double next = double(
        100 + std::lround((17.99 + double(continued[0].lines.size() - 1) * lineHeight()) * 10));
    EXPECT_EQ(topsInTenths(pages, 1, u"QRDBText1"_s), std::vector<double>({next}));
}

struct LongValue
{
    Field field;
    const char* item;
    QString text;
    QString shown;
};

TEST_F(CatalogueReport, ValuesTooLongForTheirBoxShowTheirFirstLineOnly)
{
    const LongValue cases[] = {
        {Field::Casaedi, "QRDBText13", u"Casa Editrice Libraria Ulrico Hoepli"_s,
            u"Casa Editrice "_s},
        {Field::Argomento, "QRDBText4", u"Societ\u00E0 e attualit\u00E0 nel mondo"_s,
            u"Societ\u00E0 e attualit\u00E0 "_s},
        {Field::Collana, "QRDBText9", u"Piccola Biblioteca Adelphi"_s, u"Piccola Biblioteca "_s},
        // A code without spaces: the characters that fit (18 of 20).
        {Field::Barcode, "QRDBText3", u"97888045123456789012"_s, u"978880451234567890"_s},
    };
    addPlainBooks(table, 1);
    table.first();
    table.edit();
    for (const LongValue& c : cases)
        table.setText(c.field, c.text);
    table.post();
    generate();
    for (const LongValue& c : cases)
        EXPECT_EQ(shown(0, QString::fromLatin1(c.item)), QStringList {c.shown}) << c.item;
}

TEST_F(CatalogueReport, MissingValuesPrintNothingAndAZeroPricePrintsZero)
{
    addBook({{Field::Titolo, u"A senza valori"_s}, {Field::Prezzo, QString()},
        {Field::AnnoPubblicazione, QString()}, {Field::NPagine, QString()}});
    addBook({{Field::Titolo, u"B con valori"_s}, {Field::Prezzo, u"0"_s},
        {Field::AnnoPubblicazione, u"12/04/2005"_s}, {Field::NPagine, u"320"_s}});
    generate();
    EXPECT_EQ(shown(0, u"QRDBText11"_s), QStringList({QString(), u"0,00"_s}));
    EXPECT_EQ(shown(0, u"QRDBText12"_s), QStringList({QString(), u"12/04/2005"_s}));
    EXPECT_EQ(shown(0, u"QRDBText8"_s), QStringList({QString(), u"320"_s}));
}

TEST_F(CatalogueReport, PrintsEveryBookInTheTablesOwnOrderAndLeavesItOnTheLast)
{
    for (const char* title : {"zeta", "Alfa", "beta", "Beta", "alfa", "Gamma"})
        addBook(QString::fromLatin1(title));
    table.first();
    generate();
    QStringList expected;
    for (int i = 0; i < table.recordCount(); ++i)
        expected << table.displayText(table.rowAt(i), Field::Titolo);
    EXPECT_EQ(shown(0, u"QRDBText1"_s), expected);
    EXPECT_EQ(table.currentPosition(), table.recordCount() - 1);
}

TEST_F(CatalogueReport, TheWalkKeepsItsPlaceWhenTheCursorIsMovedMeanwhile)
{
    addPlainBooks(table, 40);
    Report::Handlers handlers;
    // What the main window's grid does when the user clicks a row while the
    // preview lets events run.
    // Pages 1 and 2 are finished while books remain.
    handlers.pageFinished = [this](int page) {
        if (page < 2)
            table.moveTo(0);
    };
    ASSERT_TRUE(form.report().generate(pages, device, handlers));
    QStringList printed;
    for (int page = 0; page < pages.pageCount(); ++page)
        printed << shown(page, u"QRDBText1"_s);
    QStringList expected;
    for (int i = 0; i < table.recordCount(); ++i)
        expected << table.displayText(table.rowAt(i), Field::Titolo);
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(table.currentPosition(), 39);
}

// What the user does with the main window while the preview lets events
// run: the walk never moves the table's cursor, so the book the user chose
// in the grid is the one a later Delete removes.
TEST_F(CatalogueReport, ABookDeletedWhileGeneratingIsTheOneTheUserChose)
{
    addPlainBooks(table, 60);
    const QStringList before = titlesInOrder();
    const RowId chosen = table.rowAt(45);
    Report::Handlers handlers;
    handlers.pageFinished = [&](int page) {
        if (page == 0)
            table.moveToRow(chosen); // a click on the book in the grid
        if (page == 1)
            table.remove(); // the Delete key, a page later
    };
    ASSERT_TRUE(form.report().generate(pages, device, handlers));
    EXPECT_FALSE(table.contains(chosen));
    QStringList expected = before;
    expected.removeAt(45);
    EXPECT_EQ(titlesInOrder(), expected);
    // The pages printed after the deletion leave the book out.
    QStringList printed;
    for (int page = 0; page < pages.pageCount(); ++page)
        printed << shown(page, u"QRDBText1"_s);
    EXPECT_EQ(printed, expected);
}

// A book stored while the pages are made waits for the next generation; no
// other book prints twice or goes missing for it.
TEST_F(CatalogueReport, ABookStoredWhileGeneratingLeavesTheCatalogueAsItWasAtTheCommand)
{
    addPlainBooks(table, 60);
    const QStringList before = titlesInOrder();
    Report::Handlers handlers;
    handlers.pageFinished = [&](int page) {
        if (page == 1)
            addBook(u"0 primo"_s); // sorts before every other book
    };
    ASSERT_TRUE(form.report().generate(pages, device, handlers));
    QStringList printed;
    for (int page = 0; page < pages.pageCount(); ++page)
        printed << shown(page, u"QRDBText1"_s);
    EXPECT_EQ(printed, before);
    EXPECT_EQ(table.recordCount(), 61);
    EXPECT_EQ(table.currentPosition(), 60); // the last book once the pages are made
}

TEST_F(CatalogueReport, AnEmptyTableGivesOnePageShowingOnlyNote)
{
    generate();
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_EQ(shown(0, u"QRLTipo"_s), QStringList {u"STAMPA LIBRI: Totale"_s});
    EXPECT_EQ(blocksOn(0), 1);
    for (const ReportItem* item : form.QRBand2.items) {
        const QStringList lines = shown(0, item->name);
        ASSERT_EQ(lines.size(), 1) << item->name.toStdString();
        EXPECT_EQ(lines[0], item == &form.QRLabel5 ? u"NOTE:"_s : QString())
            << item->name.toStdString();
    }
}

TEST_F(CatalogueReport, AFullPageOfTheLongestValuesStaysSmall)
{
    for (int i = 0; i < 40; ++i) {
        table.append();
        table.setText(Field::Titolo, u"%1 "_s.arg(i, 3, 10, QChar(u'0')).repeated(20));
        for (const Field field : {Field::Barcode, Field::Autore, Field::Casaedi, Field::Argomento,
                 Field::Collana, Field::Lingua, Field::Formato})
            table.setText(field, u"\u20AC\u00E0 "_s.repeated(20));
        table.setText(Field::Note, u"\u201Cnota\u201D "_s.repeated(70));
        table.post();
    }
    generate();
    ASSERT_GT(pages.pageCount(), 2);
    for (int page = 0; page < pages.pageCount(); ++page)
        EXPECT_LE(pages.encodedPage(page).size(), 40 * 1024) << page;
    EXPECT_LE(pages.memoryBytes() / std::size_t(pages.pageCount()), 40u * 1024);
}

class CataloguePrint : public CatalogueReport
{
protected:
    QByteArray printToPdf()
    {
        const QString path = dir.filePath(u"report.pdf"_s);
        QFile::remove(path);
        QPrinter& printer = form.report().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        form.report().print(nullptr);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CataloguePrint, PrintsEveryPageOrTheRangeChosenAsTheJobOfTheTitle)
{
    addPlainBooks(table, 29);
    EXPECT_EQ(pdfPageCount(printToPdf()), 3);
    EXPECT_EQ(form.report().printer().docName(), u"STAMPA LIBRI"_s);

    QPrinter& printer = form.report().printer();
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    EXPECT_EQ(pdfPageCount(printToPdf()), 2);
    // The printing walked the table anew.
    EXPECT_EQ(table.currentPosition(), 28);
}

TEST_F(CataloguePrint, DoesNothingWithoutAPrinter)
{
    addPlainBooks(table, 2);
    QPrinter& printer = form.report().printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    ASSERT_FALSE(form.report().canPrint());
    table.first();
    form.report().print(nullptr);
    EXPECT_EQ(table.currentPosition(), 0);
}

TEST_F(CatalogueReport, PagesAreDrawnWhereTheirTextsAre)
{
    addPlainBooks(table, 14);
    generate();
    constexpr int dpi = 100;
    for (int page = 0; page < 2; ++page) {
        QImage image(827, 1170, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        PageRenderer(pages).renderActualSize(painter, page);
        painter.end();
        auto ink = [&](const PageBox& box) {
            int count = 0;
            for (int y = box.top * dpi / 2540; y < box.bottom() * dpi / 2540; ++y) {
                for (int x = box.left * dpi / 2540;
                     x < box.right() * dpi / 2540 && x < image.width(); ++x)
                    count += qGray(image.pixel(x, y)) < 160;
            }
            return count;
        };
        const PlacedElement title = elementsNamed(pages, page, u"QRDBText1"_s).at(0);
        EXPECT_GT(ink(title.box), 30) << page;
        const PlacedElement series = elementsNamed(pages, page, u"QRDBText9"_s).at(0);
        EXPECT_EQ(ink(series.box), 0) << page; // no series
        if (page == 0) {
            EXPECT_GT(ink(elementsNamed(pages, 0, u"QRLTipo"_s).at(0).box), 30);
        }
    }
}

} // namespace
