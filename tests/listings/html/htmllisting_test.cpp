// The HTML listing of the main window's grid: the table laid out from the
// grid's bands, headers, rows and groups, its classes, and the page written.
#include "app/maingrid.h"
#include "catalogfixture.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridsummaries.h"
#include "data/codepage.h"
#include "data/error.h"
#include "listings/html/cellstyle.h"
#include "listings/html/htmllisting.h"
#include "testenvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::readFile;

namespace {

// A filter that no book passes.
FilterExpression noBook()
{
    FilterExpression filter;
    filter.root.items = {FilterCondition {Field::Titolo, FilterOperator::Blank, {}},
        FilterCondition {Field::Titolo, FilterOperator::NotBlank, {}}};
    return filter;
}

struct Book
{
    QString titolo;
    QString autore;
    QString lingua;
    QString argomento;
};

class HtmlListingTest : public CatalogueFixture
{
protected:
    HtmlListingTest()
        : view(table)
    {
        rememberDefaultCellStyleColours(TestEnvironment::palette());
        configureMainGrid(view);
    }

    int column(Field field) const { return view.layout().columnOf(field); }
    QString path() const { return dir.filePath(u"LibrLst.html"_s); }

    void addBooks(std::initializer_list<Book> books)
    {
        for (const Book& b : books) {
            addBook({{Field::Titolo, b.titolo}, {Field::Autore, b.autore},
                {Field::Lingua, b.lingua}, {Field::Argomento, b.argomento}});
        }
    }

    // Four books in two languages, three authors.
    void addFourBooks()
    {
        addBooks({{u"A"_s, u"Eco"_s, u"Italiano"_s, u"Romanzo"_s},
            {u"B"_s, u"Orwell"_s, u"Inglese"_s, u"Distopia"_s},
            {u"C"_s, u"Calvino"_s, u"Italiano"_s, u"Fiabe"_s},
            {u"D"_s, u"Eco"_s, u"Italiano"_s, u"Saggio"_s}});
    }

    // The expected page of the test data folder, with the path as its title.
    QByteArray expectedPage(const QString& name) const
    {
        QByteArray page = readFile(TestEnvironment::testDataPath(name));
        return page.replace("@PATH@", CodePage::windows1252().encode(path()));
    }

    BandedTableView view;
};

// The right edges of the table's columns.
std::vector<int> boundaries(const ListingTable& table)
{
    std::vector<int> edges;
    int position = 0;
    for (const int width : table.columnWidths())
        edges.push_back(position += width);
    return edges;
}

// The written cells of a table row: text (or "." when empty), with "/span"
// when it spans more than one column.
QStringList rowCells(const ListingTable& table, int row)
{
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        if (table.isCovered(c, row))
            continue;
        const ListingCell cell = table.cell(c, row);
        QString text = cell.text.isEmpty() ? u"."_s : cell.text;
        if (cell.columnSpan > 1)
            text += u'/' + QString::number(cell.columnSpan);
        cells << text;
    }
    return cells;
}

// What each table row after the headers is, as one short line:
// "G<level> <sign> <text>" for a group row, "D<indent> <first text>" for a
// row of a book and "F<indent>" for a row without texts (a group footer).
// The indent counts the cells at the left that have neither a top nor a
// bottom border.
QStringList rowLabels(const HtmlListing& listing)
{
    const ListingTable& table = listing.table;
    QStringList labels;
    for (int r = 3; r < table.rowCount(); ++r) {
        int indent = 0;
        while (indent < table.columnCount()) {
            const CellStyle style = listing.registry.style(table.styleNumber(indent, r));
            if (table.isCovered(indent, r) || !table.cell(indent, r).text.isEmpty()
                || style.border(BorderSide::Top).width != 0
                || style.border(BorderSide::Bottom).width != 0)
                break;
            ++indent;
        }
        const QString sign = indent < table.columnCount() ? table.cell(indent, r).text : QString();
        if (sign == u"-" || sign == u"+") {
            const ListingCell text = table.cell(indent + 1, r);
            labels << u"G%1 %2 %3"_s.arg(indent).arg(sign, text.text)
                    + (indent + 1 + text.columnSpan == table.columnCount() ? u""_s : u" (short)"_s);
            continue;
        }
        QString first;
        for (int c = indent; c < table.columnCount() && first.isEmpty(); ++c)
            first = table.cell(c, r).text;
        labels << (first.isEmpty() ? u"F%1"_s.arg(indent) : u"D%1 %2"_s.arg(indent).arg(first));
    }
    return labels;
}

} // namespace

TEST_F(HtmlListingTest, TwoBooksMakeTheWholePageByteForByte)
{
    table.append();
    table.setText(Field::Barcode, u"978-88-452"_s);
    table.setText(Field::Titolo, u"Rosa & spine <vol. 1>"_s);
    table.setText(Field::Autore, u"Eco, Umberto"_s);
    table.setText(Field::Casaedi, u"Bompiani"_s);
    table.setText(Field::Argomento, u"Romanzo"_s);
    table.setText(Field::AnnoPubblicazione, u"05/03/1980"_s);
    table.setText(Field::Collana, u"Tascabili"_s);
    table.setText(Field::NPagine, u"503"_s);
    table.setText(Field::Lingua, u"Italiano"_s);
    table.setText(Field::Formato, u"Brossura"_s);
    table.setText(Field::Prezzo, u"12,5"_s);
    table.setText(Field::Costo, u"10"_s);
    table.setText(Field::Note, u"Prima riga\r\nseconda riga"_s);
    table.post();
    // Defaults of a new book, and a price without a value.
    table.append();
    table.setText(Field::Titolo, u"Zanzibar"_s);
    table.setText(Field::Autore, u"Niccolò Ammaniti"_s);
    table.clear(Field::Prezzo);
    table.post();

    WriteHtmlListing(path(), view);
    EXPECT_EQ(readFile(path()), expectedPage(u"html-listing-two-books.html"_s));
}

TEST_F(HtmlListingTest, OneBookGroupedByLanguageMakesTheWholePageByteForByte)
{
    addBooks({{u"Zanzibar"_s, u"Eco"_s, u"Italiano"_s, QString()}});
    view.groupBy(column(Field::Lingua));

    WriteHtmlListing(path(), view);
    EXPECT_EQ(readFile(path()), expectedPage(u"html-listing-grouped-one-book.html"_s));
}

// The footers write what the grid shows in them: the group footer counts the
// titles and sums the prices; the grid's footer, under the last group
// footer, is laid out and styled like a group footer of the outermost level
// and shows the count of titles and the greatest price. No style is added:
// the page is the page of one book above with a second book, these texts in
// the footer cells, and the grid footer's two rows.
TEST_F(HtmlListingTest, FooterSummariesAndTheGridFooterMakeTheWholePageByteForByte)
{
    addBook({{Field::Titolo, u"Zanzibar"_s}, {Field::Autore, u"Eco"_s},
        {Field::Lingua, u"Italiano"_s}, {Field::Prezzo, u"12,5"_s}});
    addBook({{Field::Titolo, u"Alfa"_s}, {Field::Autore, u"Calvino"_s},
        {Field::Lingua, u"Italiano"_s}, {Field::Prezzo, u"7,25"_s}});
    view.groupBy(column(Field::Lingua));
    GridSummaries& summaries = view.summaries();
    summaries.setKind(SummaryPlace::GroupFooters, column(Field::Titolo), SummaryKind::Count);
    summaries.setKind(SummaryPlace::GroupFooters, column(Field::Prezzo), SummaryKind::Sum);
    summaries.setKind(SummaryPlace::GridFooter, column(Field::Titolo), SummaryKind::Count);
    summaries.setKind(SummaryPlace::GridFooter, column(Field::Prezzo), SummaryKind::Max);
    view.setGridFooterShown(true);

    WriteHtmlListing(path(), view);
    EXPECT_EQ(readFile(path()), expectedPage(u"html-listing-grouped-summaries.html"_s));
}

// Group footers switched off leave no footer rows; the books and group rows
// stay as they were. (The page's last row closes with a bottom edge under
// its indent too, so it reads as not indented.)
TEST_F(HtmlListingTest, GroupFootersSwitchedOffAreNotWritten)
{
    addFourBooks();
    view.groupBy(column(Field::Lingua));
    view.setGroupFootersShown(false);
    const HtmlListing listing = buildHtmlListing(view);
    EXPECT_EQ(rowLabels(listing),
        (QStringList {u"G0 - Lingua : Inglese"_s, u"D1 B"_s, u"D1 Orwell"_s,
            u"G0 - Lingua : Italiano"_s, u"D1 A"_s, u"D1 Eco"_s, u"D1 C"_s, u"D1 Calvino"_s,
            u"D1 D"_s, u"D0 Eco"_s}));
}

TEST_F(HtmlListingTest, StartUpLayoutHasNineColumnsAndElevenClassesForAnyNumberOfBooks)
{
    addFourBooks();
    const HtmlListing listing = buildHtmlListing(view);

    EXPECT_EQ(boundaries(listing.table),
        (std::vector<int> {119, 339, 417, 521, 600, 697, 766, 831, 1578}));
    EXPECT_EQ(listing.table.rowCount(), 3 + 2 * 4);
    const StyleRegistry& registry = listing.registry;
    ASSERT_EQ(registry.count(), 11);
    // The classes that only covered cells use.
    auto widths = [&registry](int number) {
        const CellStyle style = registry.style(number);
        return std::vector<int> {style.border(BorderSide::Left).width,
            style.border(BorderSide::Top).width, style.border(BorderSide::Right).width,
            style.border(BorderSide::Bottom).width};
    };
    CellStyle recordFiller = registry.style(3);
    EXPECT_EQ(widths(3), (std::vector<int> {0, 0, 0, 0}));
    recordFiller.border(BorderSide::Right).width = 1;
    recordFiller.border(BorderSide::Bottom).width = 1;
    EXPECT_EQ(registry.style(7), recordFiller);
    recordFiller.border(BorderSide::Right).width = 0;
    EXPECT_EQ(registry.style(8), recordFiller);
    EXPECT_EQ(registry.style(9), DefaultCellStyle());
    CellStyle headerFiller = registry.style(1);
    headerFiller.border(BorderSide::Right).width = 1;
    EXPECT_EQ(registry.style(10), headerFiller);
    // Written cells use only the band header, the column header and the data
    // cells.
    for (int r = 0; r < listing.table.rowCount(); ++r) {
        for (int c = 0; c < listing.table.columnCount(); ++c) {
            if (!listing.table.isCovered(c, r)) {
                const int number = listing.table.styleNumber(c, r);
                EXPECT_TRUE(number == 0 || number == 2 || (number >= 4 && number <= 6))
                    << "cell " << c << "," << r << " has class " << number;
            }
        }
    }
}

TEST_F(HtmlListingTest, EveryBookFilteredOutLeavesTheHeadersAndFiveClasses)
{
    addFourBooks();
    view.setFilter(noBook());
    WriteHtmlListing(path(), view);
    const HtmlListing listing = buildHtmlListing(view);

    EXPECT_EQ(listing.table.rowCount(), 3);
    EXPECT_EQ(rowCells(listing.table, 2),
        QStringList({u"Autore/2"_s, u"Argomento/2"_s, u"Collana/2"_s, u"Casa editrice/3"_s}));
    const StyleRegistry& registry = listing.registry;
    ASSERT_EQ(registry.count(), 5);
    EXPECT_EQ(registry.style(0).fontName, u"MS Sans Serif"_s); // band header
    EXPECT_EQ(registry.style(0).border(BorderSide::Top).width, 1);
    EXPECT_EQ(registry.style(1).border(BorderSide::Top).width, 0); // header filler
    EXPECT_EQ(registry.style(2).fontName, u"Tahoma"_s); // column header
    EXPECT_TRUE(registry.style(2).fontStyle.bold);
    EXPECT_EQ(registry.style(3), DefaultCellStyle());
    CellStyle headerFiller = registry.style(1);
    headerFiller.border(BorderSide::Right).width = 1;
    EXPECT_EQ(registry.style(4), headerFiller);
    EXPECT_EQ(readFile(path()).count(".Style"), 5);
}

TEST_F(HtmlListingTest, GroupedByOneColumn)
{
    addFourBooks();
    view.groupBy(column(Field::Lingua));
    const HtmlListing listing = buildHtmlListing(view);
    const ListingTable& t = listing.table;

    // The indent column of the group sign, then the first band's first
    // column less the indent; the second band is cut by both its lines
    // without "Lingua".
    EXPECT_EQ(t.columnWidths(), (std::vector<int> {17, 103, 220, 85, 97, 16, 86, 74, 1, 71, 809}));
    EXPECT_EQ(t.rowCount(), 3 + 3 * 2 + 2 * 4);
    EXPECT_EQ(rowLabels(listing),
        QStringList({u"G0 - Lingua : Inglese"_s, u"D1 B"_s, u"D1 Orwell"_s, u"F0"_s, u"F0"_s,
            u"G0 - Lingua : Italiano"_s, u"D1 A"_s, u"D1 Eco"_s, u"D1 C"_s, u"D1 Calvino"_s,
            u"D1 D"_s, u"D1 Eco"_s, u"F0"_s, u"F0"_s}));
    // A book's first cells start one column further right, after the indent.
    EXPECT_EQ(rowCells(t, 4).mid(0, 3), QStringList({u"."_s, u"."_s, u"B"_s}));
    EXPECT_EQ(t.cell(1, 5).columnSpan, 2);
    EXPECT_EQ(t.cell(1, 5).text, u"Orwell"_s);
    // The footer's first cells are not indented at the outer level.
    EXPECT_EQ(t.cell(0, 6).columnSpan, 2);
    EXPECT_EQ(t.cell(0, 7).columnSpan, 3);
}

TEST_F(HtmlListingTest, GroupedByTwoColumnsClosesTheInnerGroupsFirst)
{
    addFourBooks();
    view.groupBy(column(Field::Lingua));
    view.groupBy(column(Field::Autore));
    const HtmlListing listing = buildHtmlListing(view);

    EXPECT_EQ(listing.table.columnWidths(),
        (std::vector<int> {17, 17, 87, 220, 85, 97, 16, 86, 74, 1, 71, 809}));
    EXPECT_EQ(listing.table.rowCount(), 3 + 3 * 5 + 2 * 4);
    EXPECT_EQ(rowLabels(listing),
        QStringList({
            u"G0 - Lingua : Inglese"_s,
            u"G1 - Autore : Orwell"_s,
            u"D2 B"_s,
            u"D2 Distopia"_s,
            u"F1"_s,
            u"F1"_s,
            u"F0"_s,
            u"F0"_s,
            u"G0 - Lingua : Italiano"_s,
            u"G1 - Autore : Calvino"_s,
            u"D2 C"_s,
            u"D2 Fiabe"_s,
            u"F1"_s,
            u"F1"_s,
            u"G1 - Autore : Eco"_s,
            u"D2 A"_s,
            u"D2 Romanzo"_s,
            u"D2 D"_s,
            u"D2 Saggio"_s,
            u"F1"_s,
            u"F1"_s,
            u"F0"_s,
            u"F0"_s,
        }));
}

TEST_F(HtmlListingTest, CollapsedGroupsAreWrittenExpandedAndStayExpanded)
{
    addFourBooks();
    view.groupBy(column(Field::Lingua));
    view.groupBy(column(Field::Autore));
    for (int g = 0; g < view.groupCount(); ++g)
        view.setExpanded(g, false);
    ASSERT_EQ(view.rowCount(), 4); // two collapsed groups with their footers

    const HtmlListing listing = buildHtmlListing(view);
    EXPECT_EQ(listing.table.rowCount(), 3 + 3 * 5 + 2 * 4);
    EXPECT_EQ(rowLabels(listing).filter(u"G"_s),
        QStringList({u"G0 - Lingua : Inglese"_s, u"G1 - Autore : Orwell"_s,
            u"G0 - Lingua : Italiano"_s, u"G1 - Autore : Calvino"_s, u"G1 - Autore : Eco"_s}));
    for (int g = 0; g < view.groupCount(); ++g)
        EXPECT_TRUE(view.group(g).expanded) << g;
}

TEST_F(HtmlListingTest, BooksFollowTheGridsSortOrder)
{
    addFourBooks();
    const struct
    {
        SortOrder order;
        QStringList titles;
    } cases[] = {
        {SortOrder::Ascending, {u"C"_s, u"A"_s, u"D"_s, u"B"_s}},
        {SortOrder::Descending, {u"B"_s, u"A"_s, u"D"_s, u"C"_s}},
        {SortOrder::None, {u"A"_s, u"B"_s, u"C"_s, u"D"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order == SortOrder::Ascending ? "ascending" : "descending");
        view.sortBy(column(Field::Autore), c.order);
        const HtmlListing listing = buildHtmlListing(view);
        QStringList titles;
        for (int r = 3; r < listing.table.rowCount(); r += 2)
            titles << listing.table.cell(1, r).text;
        EXPECT_EQ(titles, c.titles) << int(c.order);
    }
    // The table keeps its own order.
    EXPECT_EQ(titlesInOrder(), QStringList({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
}

TEST_F(HtmlListingTest, MovedAndResizedColumnsCutTheTableWhereTheGridShowsThem)
{
    addFourBooks();
    GridLayout& layout = view.layout();
    layout.resizeColumn(column(Field::Barcode), 150);
    const GridColumn lingua = layout.column(column(Field::Lingua));
    layout.moveColumn(column(Field::Lingua), lingua.band, 1, 0);
    view.layoutEdited();
    const HtmlListing listing = buildHtmlListing(view);
    const ListingTable& t = listing.table;

    EXPECT_EQ(
        boundaries(t), (std::vector<int> {150, 339, 424, 429, 537, 598, 623, 698, 761, 769, 1578}));
    EXPECT_EQ(rowCells(t, 1),
        QStringList({u"Codice"_s, u"Titolo"_s, u"Data pubblicazione"_s, u"Formato/2"_s,
            u"N.Pagine/2"_s, u"Prezzo"_s, u"Costo/2"_s, u"note"_s}));
    EXPECT_EQ(rowCells(t, 2),
        QStringList({u"Autore/2"_s, u"Lingua/2"_s, u"Argomento/2"_s, u"Collana/3"_s,
            u"Casa editrice/2"_s}));
    EXPECT_EQ(rowCells(t, 4),
        QStringList({u"Eco/2"_s, u"Italiano/2"_s, u"Romanzo/2"_s, u"./3"_s, u"./2"_s}));
}

TEST_F(HtmlListingTest, FirstHeaderNoWiderThanTheIndentIsAnIncorrectUnion)
{
    addFourBooks();
    const struct
    {
        std::vector<Field> grouped;
        int codeWidth;
        bool fails;
    } cases[] = {
        {{Field::Lingua}, 16, true},
        {{Field::Lingua}, 17, false},
        {{Field::Lingua, Field::Formato}, 32, true},
        {{Field::Lingua, Field::Formato}, 33, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeWidth);
        TestEnvironment::writeFile(path(), "earlier page");
        for (const int grouped : std::vector<int>(view.groupedColumns()))
            view.ungroup(grouped);
        view.layout().resizeColumn(column(Field::Barcode), c.codeWidth);
        view.layoutEdited();
        for (const Field field : c.grouped)
            view.groupBy(column(field));

        if (c.fails) {
            try {
                WriteHtmlListing(path(), view);
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                EXPECT_EQ(error.message(), u"Incorrect union of cells"_s);
            }
            EXPECT_EQ(readFile(path()), "earlier page");
        } else {
            WriteHtmlListing(path(), view);
            EXPECT_TRUE(readFile(path()).startsWith("<HTML>"));
        }
    }
}

TEST_F(HtmlListingTest, AFileThatCannotBeCreatedIsAnErrorAndNothingIsLeft)
{
    addFourBooks();
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"LibrLst.html/inside"_s));
    try {
        WriteHtmlListing(path(), view);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().startsWith(u"Cannot create file \""_s + path() + u"\". "_s))
            << error.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(HtmlListingTest, FirstBandNarrowerThanTheIndentsCountsAsOnePixelWider)
{
    addFourBooks();
    view.layout().resizeBand(view.layout().bandOrder().front(), 20);
    view.layoutEdited();
    view.groupBy(column(Field::Lingua));
    view.groupBy(column(Field::Formato));
    view.setFilter(noBook());
    const HtmlListing listing = buildHtmlListing(view);

    // The first band ends at 2 x 16 + 1 and the second starts there; with no
    // group row shown the indents keep their 16 pixels.
    EXPECT_EQ(boundaries(listing.table),
        (std::vector<int> {7, 16, 20, 32, 33, 126, 215, 220, 302, 380, 391, 1272}));
    EXPECT_EQ(rowCells(listing.table, 0), QStringList({u"./5"_s, u"Dettagli/7"_s}));
    EXPECT_EQ(rowCells(listing.table, 1),
        QStringList({u"Codice"_s, u"Titolo/2"_s, u"."_s, u"."_s, u"Data pubblicazione"_s,
            u"N.Pagine/2"_s, u"Prezzo"_s, u"Costo"_s, u"note/2"_s}));
}

TEST_F(HtmlListingTest, LastRowGetsABottomEdgeUnderTheFillersAtItsLeft)
{
    addFourBooks();
    // "Autore" grouped away leaves the first band's second header row empty.
    view.groupBy(column(Field::Autore));
    view.setFilter(noBook());
    const HtmlListing listing = buildHtmlListing(view);
    const ListingTable& t = listing.table;

    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.cell(3, 2).text, u"Argomento"_s);
    for (int c = 0; c < 3; ++c) {
        const CellStyle filler = listing.registry.style(t.styleNumber(c, 2));
        EXPECT_EQ(filler.border(BorderSide::Bottom).width, 1) << c;
        EXPECT_EQ(filler.border(BorderSide::Top).width, 0) << c;
    }
}
