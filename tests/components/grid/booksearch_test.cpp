// The search of the grid: its words, its folding of letters, the books it
// finds by reading them one by one and through its index, and the rows the
// view shows with a search, with and without a filter, while books change.
#include "catalogfixture.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/booksearch.h"
#include "data/codepage.h"

#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

QByteArray bytes(const char16_t* text)
{
    return CodePage::windows1252().encode(s(text));
}

// --- Folding and words

TEST(SearchFolding, LettersWithoutCaseAndAccents)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* folded;
    };
    const Case cases[] = {
        {u"CITT\u00C0 Citt\u00E0", u"citta citta"},
        {u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5 \u00E0\u00E1\u00E2\u00E3\u00E4\u00E5",
            u"aaaaaa aaaaaa"},
        {u"\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF", u"eeeeiiii"},
        {u"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D9\u00DA\u00DB\u00DC", u"ooooouuuu"},
        {u"\u00C7\u00D1\u00DD\u0160\u017D\u0178\u00E7\u00F1\u00FD\u00FF", u"cnyszycnyy"},
        // Letters of their own keep their shape, in lower case.
        {u"\u00C6\u00D8\u0152\u00DF\u00D0", u"\u00E6\u00F8\u0153\u00DF\u00F0"},
        {u"Prima\r\nriga\tdopo", u"prima  riga dopo"},
        {u"12,50 \u20AC 10/11/1972", u"12,50 \u20AC 10/11/1972"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.text).toStdString());
        EXPECT_EQ(SearchFolding::folded(bytes(c.text)), bytes(c.folded));
    }
}

TEST(SearchWordsTest, WordsAsTyped)
{
    struct Case
    {
        const char16_t* typed;
        std::vector<const char*> words; // folded, longest first
        bool findsNothing;
    };
    const Case cases[] = {
        {u"", {}, false},
        {u"    ", {}, false},
        {u"Calvino  CITT\u00C0", {"calvino", "citta"}, false},
        {u"  citta   calvino  ", {"calvino", "citta"}, false},
        {u"citta CITTA Citt\u00E0", {"citta"}, false},
        // A word inside another one adds nothing.
        {u"cal calvino", {"calvino"}, false},
        {u"r\u00F3sa", {"rosa"}, false},
        // Not a character of the code page, but its letter is.
        {u"\u0151", {"o"}, false},
        // No book can hold this one.
        {u"rosa \u0142", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.typed).toStdString());
        const SearchWords words(s(c.typed));
        std::vector<QByteArray> expected(c.words.begin(), c.words.end());
        EXPECT_EQ(words.words(), expected);
        EXPECT_EQ(words.findsNothing(), c.findsNothing);
        EXPECT_EQ(words.isEmpty(), c.words.empty() && !c.findsNothing);
    }
}

// What a longer search asks of the books the shorter one found.
TEST(SearchWordsTest, WordsBeyondAnEarlierSearch)
{
    struct Case
    {
        const char16_t* longer;
        const char16_t* shorter;
        std::vector<const char*> beyond;
    };
    const Case cases[] = {
        {u"calvino ci", u"calvino", {"ci"}},
        {u"calvino citta", u"calvino cit", {"citta"}},
        {u"calvino citta", u"citta calvino", {}},
        {u"calvino", u"calv", {"calvino"}},
        {u"calvino vino", u"calvino", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.longer).toStdString() + " / " + s(c.shorter).toStdString());
        const SearchWords beyond = SearchWords(s(c.longer)).beyond(SearchWords(s(c.shorter)));
        EXPECT_EQ(beyond.words(), std::vector<QByteArray>(c.beyond.begin(), c.beyond.end()));
    }
}

TEST(SearchWordsTest, ALongerSearchNarrows)
{
    struct Case
    {
        const char16_t* longer;
        const char16_t* shorter;
        bool narrows;
    };
    const Case cases[] = {
        {u"calv", u"cal", true},
        {u"cal", u"calv", false},
        {u"calvino citta", u"calvino", true},
        {u"calvino citta", u"citt calv", true},
        {u"citta", u"calvino", false},
        {u"calvino", u"", true},
        {u"\u0142", u"calvino", true},
        {u"calvino", u"\u0142", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(s(c.longer).toStdString() + " / " + s(c.shorter).toStdString());
        EXPECT_EQ(SearchWords(s(c.longer)).narrows(SearchWords(s(c.shorter))), c.narrows);
    }
}

// --- Books found

struct BookValues
{
    const char16_t* titolo;
    const char16_t* autore;
    const char16_t* data;
    const char16_t* pagine;
    const char16_t* prezzo;
    const char16_t* lingua;
    const char16_t* note;
};

const BookValues catalogue[] = {
    {u"LE CITT\u00C0 INVISIBILI", u"CALVINO ITALO", u"10/11/1972", u"170", u"12,5", u"ITALIANO",
        u"Prima edizione\r\nottimo stato"},
    {u"Il nome della rosa", u"Eco Umberto", u"01/09/1980", u"503", u"15", u"ITALIANO", u""},
    {u"Perch\u00E9 leggere i classici", u"Calvino Italo", u"", u"", u"", u"ITALIANO", u""},
    {u"Citt\u00E0 di vetro", u"Auster Paul", u"01/01/1985", u"200", u"9,99", u"INGLESE", u""},
};

// A catalogue of four books shown in a view whose columns are those of the
// books' values, with the record key (the same for every book, made at a
// stopped clock) in a column that is not shown.
class SearchFixture : public CatalogueFixture
{
protected:
    SearchFixture()
    {
        for (const BookValues& book : catalogue)
            add(book);
        view = std::make_unique<BandedTableView>(table);
        GridLayout& layout = view->layout();
        const int band = layout.addBand({QString(), 900, false});
        int position = 0;
        for (const Field field : searched) {
            GridColumn column;
            column.field = field;
            column.caption = fieldDef(field).nameString();
            column.band = band;
            column.position = position++;
            layout.addColumn(column);
        }
        GridColumn hidden;
        hidden.field = Field::NumScad;
        hidden.band = band;
        hidden.position = position;
        hidden.visible = false;
        layout.addColumn(hidden);
    }

    RowId add(const BookValues& book)
    {
        return addBook({{Field::Titolo, s(book.titolo)}, {Field::Autore, s(book.autore)},
            {Field::AnnoPubblicazione, s(book.data)}, {Field::NPagine, s(book.pagine)},
            {Field::Prezzo, s(book.prezzo)}, {Field::Lingua, s(book.lingua)},
            {Field::Note, s(book.note)}});
    }

    QStringList titles(const std::vector<RowId>& rows) const
    {
        QStringList result;
        for (const RowId row : rows)
            result << table.displayText(row, Field::Titolo);
        return result;
    }

    std::vector<RowId> allRows() const
    {
        std::vector<RowId> rows;
        for (int i = 0; i < table.recordCount(); ++i)
            rows.push_back(table.rowAt(i));
        return rows;
    }

    // The titles of the shown books, in their order.
    QStringList shownTitles() const
    {
        QStringList result;
        for (int i = 0; i < view->rowCount(); ++i) {
            const BandedTableView::Row row = view->row(i);
            if (row.kind == BandedTableView::Row::Kind::Data)
                result << table.displayText(row.row, Field::Titolo);
        }
        return result;
    }

    RowId bookTitled(const QString& title) const
    {
        for (const RowId row : allRows()) {
            if (table.displayText(row, Field::Titolo) == title)
                return row;
        }
        return NoRow;
    }

    void setAuthor(RowId row, const QString& author)
    {
        table.moveToRow(row);
        table.edit();
        table.setText(Field::Autore, author);
        table.post();
    }

    const std::vector<Field> searched {Field::Titolo, Field::Autore, Field::AnnoPubblicazione,
        Field::NPagine, Field::Prezzo, Field::Lingua, Field::Note};
    std::unique_ptr<BandedTableView> view;
};

const QString citta = s(u"LE CITT\u00C0 INVISIBILI");
const QString rosa = s(u"Il nome della rosa");
const QString perche = s(u"Perch\u00E9 leggere i classici");
const QString vetro = s(u"Citt\u00E0 di vetro");

struct FoundCase
{
    const char* name;
    const char16_t* search;
    QStringList found; // in the table's order, by title
};

std::vector<FoundCase> foundCases()
{
    return {
        {"no words", u"", {vetro, rosa, citta, perche}},
        {"only spaces", u"   ", {vetro, rosa, citta, perche}},
        {"accent in the book", u"citta", {vetro, citta}},
        {"accent typed", u"CITT\u00C0", {vetro, citta}},
        {"accent typed on another letter", u"r\u00F3sa", {rosa}},
        {"case of the book", u"calvino", {citta, perche}},
        {"words in two columns", u"calvino citta", {citta}},
        {"spaces around and between", u"  calvino   citta  ", {citta}},
        {"words in no one book", u"rosa calvino", {}},
        {"both words needed", u"perche eco", {}},
        {"a word across two columns", u"invisibilicalvino", {}},
        {"a part of a word", u"isib", {citta}},
        {"the date as shown", u"11/1972", {citta}},
        {"the year", u"1980", {rosa}},
        {"the pages", u"503", {rosa}},
        {"the amount as shown", u"12,50", {citta}},
        {"the amount not as shown", u"12.5", {}},
        {"a language", u"inglese", {vetro}},
        {"notes on two lines", u"edizione ottimo", {citta}},
        {"across the line break", u"edizioneottimo", {}},
        {"a column not shown", u"050412", {}},
        {"a character no book holds", u"rosa \u0142", {}},
    };
}

class BooksFound : public SearchFixture, public ::testing::WithParamInterface<FoundCase>
{
};

// Read one by one and through the index, the same books are found.
TEST_P(BooksFound, ByEveryWay)
{
    const FoundCase& c = GetParam();
    const SearchWords words(s(c.search));
    BookSearch search(table);
    search.setFields(searched);
    std::vector<RowId> oneByOne;
    for (const RowId row : allRows()) {
        if (search.matches(row, words))
            oneByOne.push_back(row);
    }
    EXPECT_EQ(titles(oneByOne), c.found) << "one by one";
    search.prepare();
    EXPECT_EQ(titles(search.select(allRows(), words)), c.found) << "through the index";

    view->setSearch(s(c.search));
    EXPECT_EQ(shownTitles(), c.found) << "in the view";
}

INSTANTIATE_TEST_SUITE_P(Search, BooksFound, ::testing::ValuesIn(foundCases()),
    [](const ::testing::TestParamInfo<FoundCase>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

// The index follows books stored and changed after it was made.
TEST_F(SearchFixture, IndexFollowsChangedBooks)
{
    BookSearch search(table);
    search.setFields(searched);
    search.prepare();
    ASSERT_TRUE(search.isPrepared());
    const SearchWords calvino(u"calvino"_s);
    setAuthor(bookTitled(rosa), u"Calvino"_s);
    setAuthor(bookTitled(perche), u"Anonimo"_s);
    search.update(bookTitled(rosa));
    search.update(bookTitled(perche));
    const RowId added = add({u"Marcovaldo", u"CALVINO", u"", u"", u"", u"ITALIANO", u""});
    search.update(added);
    EXPECT_EQ(
        titles(search.select(allRows(), calvino)), (QStringList {rosa, citta, u"Marcovaldo"_s}));
}

// Titles that hardly repeat are kept in the index one per book, without
// looking for repeats: both kinds of column find what reading the books
// finds.
TEST_F(SearchFixture, IndexOfValuesThatHardlyRepeat)
{
    for (int n = 0; n < 5000; ++n) {
        addBook({{Field::Titolo, u"Libro %1"_s.arg(n)},
            {Field::Autore, n % 2 ? u"Dispari"_s : u"Pari"_s},
            {Field::NPagine, QString::number(n % 7)}});
    }
    BookSearch search(table);
    search.setFields(searched);
    search.prepare();
    for (const char16_t* typed : {u"libro 4999", u"ro 49", u"dispari 6", u"citta", u"pari 1234"}) {
        SCOPED_TRACE(s(typed).toStdString());
        const SearchWords words(s(typed));
        std::vector<RowId> oneByOne;
        for (const RowId row : allRows()) {
            if (search.matches(row, words))
                oneByOne.push_back(row);
        }
        EXPECT_FALSE(oneByOne.empty());
        EXPECT_EQ(search.select(allRows(), words), oneByOne);
    }
}

// --- The view with a search

TEST_F(SearchFixture, SearchAndFilterBothApply)
{
    FilterExpression italian;
    italian.root.items.push_back(
        FilterCondition {Field::Lingua, FilterOperator::Equal, {u"ITALIANO"_s}});
    view->setFilter(italian);
    view->setSearch(u"citta"_s);
    EXPECT_EQ(shownTitles(), QStringList {citta});
    view->setFilterEnabled(false);
    EXPECT_EQ(shownTitles(), (QStringList {vetro, citta}));
    view->setFilterEnabled(true);
    view->setSearch(QString());
    EXPECT_EQ(shownTitles(), (QStringList {rosa, citta, perche}));
    EXPECT_TRUE(view->hasFilter());
    EXPECT_FALSE(view->hasSearch());
}

// A book changed or stored so that it matches is shown at once, one that
// stops matching leaves at once, and the view's signals tell each.
TEST_F(SearchFixture, ChangedBooksJoinAndLeaveTheSearch)
{
    view->setSearch(u"calvino"_s);
    ASSERT_EQ(shownTitles(), (QStringList {citta, perche}));
    QStringList told;
    QObject::connect(view.get(), &BandedTableView::shownBookAdded,
        [&](RowId row) { told << u"+"_s + table.displayText(row, Field::Titolo); });
    QObject::connect(view.get(), &BandedTableView::shownBookLeaving,
        [&](RowId row) { told << u"-"_s + table.displayText(row, Field::Titolo); });

    setAuthor(bookTitled(rosa), u"CALVINO"_s);
    EXPECT_EQ(shownTitles(), (QStringList {rosa, citta, perche}));
    setAuthor(bookTitled(perche), u"Anonimo"_s);
    EXPECT_EQ(shownTitles(), (QStringList {rosa, citta}));
    add({u"Marcovaldo", u"Calvino", u"", u"", u"", u"", u""});
    add({u"Altro", u"Altri", u"", u"", u"", u"", u""});
    EXPECT_EQ(shownTitles(), (QStringList {rosa, citta, u"Marcovaldo"_s}));
    EXPECT_EQ(told, (QStringList {u"+"_s + rosa, u"-"_s + perche, u"+Marcovaldo"_s}));

    // Hidden by the search, not by the filter: it comes back when the
    // search is cleared, in its place.
    view->setSearch(QString());
    EXPECT_EQ(
        shownTitles(), (QStringList {u"Altro"_s, vetro, rosa, citta, u"Marcovaldo"_s, perche}));
}

// A longer search narrows the rows shown, a shorter one starts again from
// the filter's rows: either way the view shows what a view made afresh with
// that search shows, also while books change in between.
TEST_F(SearchFixture, TypingShowsWhatAFreshViewShows)
{
    auto configure = [&](BandedTableView& v) {
        if (&v != view.get()) {
            const int band = v.layout().addBand({QString(), 900, false});
            for (const GridColumn& c : view->layout().columns()) {
                GridColumn copy = c;
                copy.band = band;
                v.layout().addColumn(copy);
            }
        }
        v.groupBy(v.layout().columnOf(Field::Lingua));
        v.sortBy(v.layout().columnOf(Field::Titolo), SortOrder::Descending);
        v.expandAll();
    };
    configure(*view);
    const char16_t* typed[] = {u"c", u"ca", u"cal", u"cal ", u"cal c", u"cal ci", u"cal c", u"cal",
        u"ca", u"", u"i", u"it", u"ita", u"italo", u"xyz", u"italo"};
    int step = 0;
    for (const char16_t* text : typed) {
        if (step == 5)
            setAuthor(bookTitled(rosa), u"Calvino"_s);
        if (step == 12)
            add({u"Ciao Italia", u"Vari", u"", u"", u"", u"ITALIANO", u""});
        view->setSearch(s(text));
        view->expandAll();
        BandedTableView fresh(table);
        configure(fresh);
        fresh.setSearch(s(text));
        fresh.expandAll();
        ASSERT_EQ(view->rowCount(), fresh.rowCount()) << "step " << step;
        for (int i = 0; i < fresh.rowCount(); ++i) {
            ASSERT_EQ(int(view->row(i).kind), int(fresh.row(i).kind)) << "step " << step;
            ASSERT_EQ(view->row(i).row, fresh.row(i).row) << "step " << step << " row " << i;
        }
        ++step;
    }
}

} // namespace
