#include "catalogfixture.h"
#include "data/booktally.h"
#include "testenvironment.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A table of the books written as data file lines (after the header).
struct Catalogue
{
    explicit Catalogue(const QByteArray& rows)
        : table(RegionalSettings::italian())
    {
        table.open();
        table.loadFromBytes(TestEnvironment::dataFileHeader() + rows);
    }
    CatalogueTable table;
};

QStringList titlesOf(const std::vector<TableChange>& changes, TableChange::Kind kind)
{
    QStringList titles;
    for (const TableChange& change : changes) {
        if (change.kind == kind)
            titles << change.title();
    }
    titles.sort();
    return titles;
}

const QByteArray uno = "A1\tUNO\t\t\t\t01/02/2003\t\t10\t\t\t1,50\t0,00\t\t050412183001\r\n";
const QByteArray due = "A2\tDUE\t\t\t\t01/02/2003\t\t20\t\t\t2,50\t0,00\t\t050412183002\r\n";
const QByteArray dueCambiato
    = "A2\tDUE\t\t\t\t01/02/2003\t\t20\t\t\t3,00\t0,00\t\t050412183002\r\n";
const QByteArray tre = "A3\tTRE\t\t\t\t01/02/2003\t\t30\t\t\t3,50\t0,00\t\t050412183003\r\n";

} // namespace

// What the first version has that the second lacks becomes new rows of the
// table the changes are for; what the second has that the first lacks is
// taken from that table, as long as it holds it.
TEST(BookTally, ChangesBringInWhatTheOtherVersionHas)
{
    const struct
    {
        const char* name;
        QByteArray first;
        QByteArray second;
        QByteArray target;
        QStringList added;
        QStringList removed;
    } cases[] = {
        {"the same books", uno + due, due + uno, uno + due, {}, {}},
        {"a book more", uno + due + tre, uno + due, uno + due, {u"TRE"_s}, {}},
        {"a book less", uno, uno + due, uno + due, {}, {u"DUE"_s}},
        {"a book changed", uno + dueCambiato, uno + due, uno + due, {u"DUE"_s}, {u"DUE"_s}},
        {"taken away but not in the table", uno, uno + due, uno, {}, {}},
        {"two equal books against one", uno + uno, uno, uno, {u"UNO"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Catalogue first(c.first);
        const Catalogue second(c.second);
        const Catalogue target(c.target);
        BookTally tally(RegionalSettings::italian());
        tally.count(first.table, +1);
        tally.count(second.table, -1);
        const std::vector<TableChange> changes = tally.changesFor(target.table);
        EXPECT_EQ(titlesOf(changes, TableChange::Kind::Insert), c.added);
        EXPECT_EQ(titlesOf(changes, TableChange::Kind::Delete), c.removed);
        for (const TableChange& change : changes) {
            if (change.kind == TableChange::Kind::Delete) {
                EXPECT_EQ(change.before, target.table.image(change.row));
            }
        }
    }
}

class BookTallyOfTheCatalogue : public CatalogueFixture
{
};

// A book whose date, page count or amount is empty in memory is the book
// the data file gives back, with their defaults; a change counts its row
// before once down and its row after once up.
TEST_F(BookTallyOfTheCatalogue, BooksAreTheSameAsTheDataFileReadsThemBack)
{
    CatalogueTable typed(RegionalSettings::italian());
    typed.open();
    typed.append();
    typed.setText(Field::Titolo, u"VUOTO"_s);
    typed.setText(Field::NumScad, u"050412183009"_s);
    for (const Field field :
        {Field::AnnoPubblicazione, Field::NPagine, Field::Prezzo, Field::Costo})
        typed.clear(field);
    typed.post();
    // The catalogue's own table, which gives new rows their defaults.
    CatalogueTable& readBack = table;
    readBack.loadFromBytes(typed.saveToBytes());
    ASSERT_EQ(
        readBack.value(readBack.rowAt(0), Field::AnnoPubblicazione), FieldValue(QDate(1900, 1, 1)));

    BookTally tally(RegionalSettings::italian());
    tally.count(readBack, +1);
    tally.count(typed, -1);
    EXPECT_TRUE(tally.changesFor(typed).empty());

    const Catalogue target(uno + due);
    BookTally changed(RegionalSettings::italian());
    const RowId dueRow = target.table.rowAt(0);
    RowImage after = target.table.image(dueRow);
    after.scalars.prezzo = 9.0;
    changed.count({TableChange::Kind::Update, dueRow, target.table.image(dueRow), after});
    const std::vector<TableChange> changes = changed.changesFor(target.table);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, TableChange::Kind::Delete);
    EXPECT_EQ(changes[0].row, dueRow);
    EXPECT_EQ(changes[1].kind, TableChange::Kind::Insert);
    EXPECT_EQ(changes[1].after, after);
}
