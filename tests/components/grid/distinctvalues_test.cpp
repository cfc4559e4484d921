// The values a column's filter drop-down lists.
#include "catalogfixture.h"
#include "components/grid/bandedtableview.h"

namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

class DistinctValuesTest : public CatalogueFixture
{
protected:
    void SetUp() override
    {
        view = std::make_unique<BandedTableView>(table);
        const int band = view->layout().addBand({QString(), 600, false});
        int position = 0;
        for (const Field field : {Field::Titolo, Field::Autore, Field::Prezzo}) {
            GridColumn column;
            column.field = field;
            column.band = band;
            column.position = position++;
            view->layout().addColumn(column);
        }
    }

    QStringList values(Field field) const
    {
        return view->distinctValues(view->layout().columnOf(field)).toStringList();
    }

    std::unique_ptr<BandedTableView> view;
};

// The entry dialog writes names in capitals, so one author is often held in
// several spellings: the list shows each name once, spelt as in the book that
// comes first in the table (which keeps its order by title).
TEST_F(DistinctValuesTest, EachTextOnceWhateverItsLetterCase)
{
    struct Book
    {
        const char16_t* title;
        const char16_t* author;
    };
    const Book books[] = {
        {u"Io non ho paura", u"AMMANITI VIOLA"},
        {u"Ti prendo e ti porto via", u"Ammaniti Viola"},
        {u"Come Dio comanda", u"ammaniti viola"},
        {u"Il giardino dei Finzi-Contini", u"Bassani Giorgio"},
        {u"Gli occhiali d'oro", u"BASSANI GIORGIO"},
        {u"Senza autore", u""},
        {u"Accenti", u"\u00C0mmaniti Viola"},
    };
    for (const Book& book : books)
        addBook({{Field::Titolo, s(book.title)}, {Field::Autore, s(book.author)}});
    // In title order: Accenti, Come Dio comanda, Gli occhiali d'oro, ...
    EXPECT_EQ(values(Field::Autore),
        (QStringList {s(u"ammaniti viola"), s(u"\u00C0mmaniti Viola"), s(u"BASSANI GIORGIO")}));

    // A spelling that comes first later on takes the place of the others.
    addBook({{Field::Titolo, s(u"A prima vista")}, {Field::Autore, s(u"Bassani giorgio")}});
    EXPECT_EQ(values(Field::Autore),
        (QStringList {s(u"ammaniti viola"), s(u"\u00C0mmaniti Viola"), s(u"Bassani giorgio")}));
}

// Titles are learned from the table's order by title, whatever the order in
// which the books were stored.
TEST_F(DistinctValuesTest, TitlesInTheirOrderWhateverTheOrderTheyWereStored)
{
    for (const char16_t* title : {u"Zeta", u"ALFA", u"Beta", u"alfa", u"Zeta", u"beta gamma"})
        addBook({{Field::Titolo, s(title)}});
    EXPECT_EQ(values(Field::Titolo),
        (QStringList {s(u"alfa"), s(u"Beta"), s(u"beta gamma"), s(u"Zeta")}));

    addBook({{Field::Titolo, s(u"Alfa")}});
    addBook({{Field::Titolo, s(u"Delta")}});
    EXPECT_EQ(values(Field::Titolo),
        (QStringList {s(u"alfa"), s(u"Beta"), s(u"beta gamma"), s(u"Delta"), s(u"Zeta")}));
}

// Amounts held with more decimals than shown are listed once per shown text.
TEST_F(DistinctValuesTest, EachShownAmountOnce)
{
    for (const char16_t* price : {u"9,99", u"9,991", u"9,989", u"10", u"9,994999", u"", u"0,001"})
        addBook({{Field::Titolo, s(u"Libro")}, {Field::Prezzo, s(price)}});
    EXPECT_EQ(values(Field::Prezzo), (QStringList {s(u"0,00"), s(u"9,99"), s(u"10,00")}));
}

} // namespace
