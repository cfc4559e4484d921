#include "catalogfixture.h"
#include "data/error.h"
#include "testenvironment.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

using Table = CatalogueTable;

class CatalogueTableTest : public CatalogueFixture
{
};

TEST_F(CatalogueTableTest, NewRowHasTheDefaultsAndTheTimeStampKey)
{
    table.append();
    EXPECT_EQ(table.state(), Table::State::Insert);
    for (const Field field : {Field::Barcode, Field::Titolo, Field::Autore, Field::Casaedi,
             Field::Argomento, Field::Collana, Field::Lingua, Field::Formato, Field::Note}) {
        SCOPED_TRACE(fieldDef(field).nameString().toStdString());
        EXPECT_FALSE(table.isNull(field));
        EXPECT_EQ(table.displayText(field), QString());
    }
    EXPECT_EQ(table.displayText(Field::AnnoPubblicazione), u"01/01/1900"_s);
    EXPECT_EQ(table.displayText(Field::NPagine), u"0"_s);
    EXPECT_EQ(table.displayText(Field::Prezzo), u"0,00"_s);
    EXPECT_EQ(table.displayText(Field::Costo), u"0,00"_s);
    EXPECT_EQ(table.displayText(Field::NumScad), u"050412183005"_s);
    // The defaults are no change of the user's: the row can be abandoned.
    EXPECT_FALSE(table.isModified());
}

TEST_F(CatalogueTableTest, RowsOfOneSecondShareTheirKey)
{
    const RowId first = addBook(u"UNO"_s);
    const RowId second = addBook(u"DUE"_s);
    now += 1;
    const RowId third = addBook(u"TRE"_s);
    EXPECT_EQ(table.recordCount(), 3);
    EXPECT_EQ(table.displayText(first, Field::NumScad), table.displayText(second, Field::NumScad));
    EXPECT_EQ(table.displayText(third, Field::NumScad), u"050412183006"_s);
}

TEST_F(CatalogueTableTest, LongTextIsCutToTheFieldSize)
{
    const QString title75 = QString(75, u'T');
    const RowId row = addBook({{Field::Titolo, title75}, {Field::Barcode, QString(25, u'1')},
        {Field::Note, QString(600, u'n')}});
    EXPECT_EQ(table.displayText(row, Field::Titolo), title75.left(70));
    EXPECT_EQ(table.displayText(row, Field::Barcode).size(), 20);
    EXPECT_EQ(table.displayText(row, Field::Note).size(), 500);
}

TEST_F(CatalogueTableTest, KeepsTitleOrderWhateverTheOrderOfEntry)
{
    for (const QStringList& entry : {QStringList {u"GAMMA"_s, u"ALFA"_s, u"BETA"_s},
             QStringList {u"BETA"_s, u"GAMMA"_s, u"ALFA"_s}}) {
        SCOPED_TRACE(entry.join(u',').toStdString());
        table.close();
        table.open();
        for (const QString& title : entry)
            addBook(title);
        EXPECT_EQ(titlesInOrder(), (QStringList {u"ALFA"_s, u"BETA"_s, u"GAMMA"_s}));
    }
}

TEST_F(CatalogueTableTest, ChangedTitleMovesToItsPlaceAndBack)
{
    addBook(u"ALFA"_s);
    const RowId beta = addBook(u"BETA"_s);
    addBook(u"GAMMA"_s);

    table.moveToRow(beta);
    table.edit();
    table.setText(Field::Titolo, u"ZETA"_s);
    table.post();
    EXPECT_EQ(titlesInOrder(), (QStringList {u"ALFA"_s, u"GAMMA"_s, u"ZETA"_s}));
    EXPECT_EQ(table.currentRow(), beta);
    EXPECT_EQ(table.currentPosition(), 2);

    table.edit();
    table.setText(Field::Titolo, u"BETA"_s);
    table.post();
    EXPECT_EQ(titlesInOrder(), (QStringList {u"ALFA"_s, u"BETA"_s, u"GAMMA"_s}));
    EXPECT_EQ(table.currentRow(), beta);
}

TEST_F(CatalogueTableTest, TitleStillBetweenItsNeighboursStaysPut)
{
    for (const char* title : {"A", "B", "C", "D"})
        addBook(QString::fromLatin1(title));
    table.moveTo(1);
    const RowId b = table.currentRow();
    table.edit();
    table.setText(Field::Titolo, u"BB"_s);
    table.post();
    EXPECT_EQ(titlesInOrder(), (QStringList {u"A"_s, u"BB"_s, u"C"_s, u"D"_s}));
    EXPECT_EQ(table.positionOf(b), 1);
}

TEST_F(CatalogueTableTest, CaseIsSignificantAndEmptyTitlesComeFirst)
{
    addBook(u"Il ritorno"_s);
    addBook(u"IL RITORNO"_s);
    addBook(u"il ritorno"_s);
    addBook(QString());
    table.append();
    table.clear(Field::Titolo); // a missing title
    table.post();
    const QStringList titles = titlesInOrder();
    EXPECT_EQ(titles.mid(0, 2), (QStringList {QString(), QString()}));
    EXPECT_EQ(titles.mid(2), (QStringList {u"il ritorno"_s, u"Il ritorno"_s, u"IL RITORNO"_s}));
}

TEST_F(CatalogueTableTest, RecordNumbersAreNeverGivenTwice)
{
    const RowId a = addBook(u"A"_s);
    const RowId b = addBook(u"B"_s);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    table.append();
    table.cancel(); // an abandoned row uses up no number
    table.moveToRow(b);
    table.remove();
    const RowId c = addBook(u"C"_s);
    EXPECT_EQ(c, 3u);
    EXPECT_EQ(std::get<qint32>(table.value(c, Field::RecId)), 3);

    table.close();
    table.open();
    EXPECT_EQ(addBook(u"D"_s), 1u); // numbering starts afresh
}

TEST_F(CatalogueTableTest, DeletingMovesToTheFollowingOrTheNewLastRow)
{
    for (const char* title : {"A", "B", "C"})
        addBook(QString::fromLatin1(title));
    table.moveTo(1);
    table.remove();
    EXPECT_EQ(table.displayText(Field::Titolo), u"C"_s);
    table.remove();
    EXPECT_EQ(table.displayText(Field::Titolo), u"A"_s);
    EXPECT_EQ(table.currentPosition(), 0);
    table.remove();
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.currentRow(), NoRow);
    EXPECT_THROW(table.remove(), Error);
}

TEST_F(CatalogueTableTest, RememberedRowFollowsItsMoves)
{
    EXPECT_EQ(table.remember().row, NoRow); // empty table: no row
    table.returnTo(Bookmark {}); // does nothing
    const RowId m = addBook(u"M"_s);
    const Bookmark mark = table.remember();
    addBook(u"A"_s);
    addBook(u"B"_s);
    EXPECT_NE(table.currentRow(), m);
    table.returnTo(mark);
    EXPECT_EQ(table.currentRow(), m);
    EXPECT_EQ(table.currentPosition(), 2);

    table.remove();
    table.first();
    table.returnTo(mark); // gone: nothing happens
    EXPECT_EQ(table.currentPosition(), 0);
}

TEST_F(CatalogueTableTest, WalksTheRowsInOrder)
{
    table.first();
    EXPECT_TRUE(table.atEnd());
    for (const char* title : {"C", "A", "B"})
        addBook(QString::fromLatin1(title));
    QStringList walked;
    for (table.first(); !table.atEnd(); table.next())
        walked << table.displayText(Field::Titolo);
    EXPECT_EQ(walked, (QStringList {u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(table.currentPosition(), 2);
}

TEST_F(CatalogueTableTest, CancelAbandonsTheChange)
{
    const RowId row = addBook({{Field::Titolo, u"A"_s}, {Field::Prezzo, u"3"_s}});
    table.edit();
    table.setText(Field::Titolo, u"Z"_s);
    table.setText(Field::Prezzo, QString());
    EXPECT_TRUE(table.isNull(Field::Prezzo));
    table.cancel();
    EXPECT_EQ(table.state(), Table::State::Browse);
    EXPECT_EQ(table.displayText(row, Field::Titolo), u"A"_s);
    EXPECT_EQ(table.displayText(row, Field::Prezzo), u"3,00"_s);
}

TEST_F(CatalogueTableTest, ValuesAFieldCannotTakeRaiseItsMessage)
{
    table.append();
    const struct
    {
        Field field;
        const char16_t* text;
        const char16_t* message;
    } cases[] = {
        {Field::NPagine, u"abc", u"'abc' is not a valid integer value for field 'npagine'"},
        {Field::NPagine, u"99999999999",
            u"'99999999999' is not a valid integer value for field 'npagine'"},
        {Field::Prezzo, u"12.50",
            u"'12.50' is not a valid floating point value for field 'prezzo'"},
        {Field::Costo, u"1.234,50",
            u"'1.234,50' is not a valid floating point value for field 'costo'"},
        {Field::AnnoPubblicazione, u"31/02/2001", u"'31/02/2001' is not a valid date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        try {
            table.setText(c.field, QString::fromUtf16(c.text));
            ADD_FAILURE() << "accepted " << QString::fromUtf16(c.text).toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QString::fromUtf16(c.message));
        }
    }
    // The row is still pending, with its defaults.
    EXPECT_EQ(table.state(), Table::State::Insert);
    EXPECT_EQ(table.displayText(Field::NPagine), u"0"_s);
}

TEST_F(CatalogueTableTest, EmptyTextClearsNumbersAndDates)
{
    table.append();
    table.setText(Field::Titolo, u"X"_s);
    for (const Field field : {Field::NPagine, Field::Prezzo, Field::AnnoPubblicazione}) {
        table.setText(field, QString());
        EXPECT_TRUE(table.isNull(field)) << fieldDef(field).nameString().toStdString();
    }
    table.setText(Field::Prezzo, u"12,5"_s);
    table.post();
    EXPECT_EQ(table.displayText(Field::Prezzo), u"12,50"_s);
    EXPECT_EQ(std::get<double>(table.value(Field::Prezzo)), 12.5);
    EXPECT_EQ(table.displayText(Field::NPagine), QString());
}

TEST_F(CatalogueTableTest, OperationsNeedAnOpenTableAndAPendingRow)
{
    EXPECT_THROW(table.setText(Field::Titolo, u"X"_s), Error);
    EXPECT_THROW(table.edit(), Error); // no row
    table.close();
    EXPECT_THROW(table.append(), Error);
    EXPECT_NO_THROW(table.SaveDataFile(dir.filePath(u"never.dat"_s)));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"never.dat"_s)));
}

TEST_F(CatalogueTableTest, FieldsAreFoundByNameWithoutCase)
{
    EXPECT_EQ(Table::fieldByName(u"NUMSCAD"), Field::NumScad);
    EXPECT_EQ(Table::fieldByName(u"Note"), Field::Note);
    EXPECT_EQ(Table::fieldByName(u"recid"), Field::RecId);
    EXPECT_THROW(Table::fieldByName(u"isbn"), Error);
}

TEST_F(CatalogueTableTest, FindsRowsByKey)
{
    const RowId a = addBook(u"A"_s);
    now += 60;
    const RowId b = addBook(u"B"_s);
    EXPECT_EQ(table.findNumScad(u"050412183005"), a);
    EXPECT_EQ(table.findNumScad(u"050412183105"), b);
    EXPECT_EQ(table.findNumScad(u"999999999999"), NoRow);
    table.moveToRow(a);
    table.remove();
    EXPECT_EQ(table.findNumScad(u"050412183005"), NoRow);
}

TEST_F(CatalogueTableTest, TellsTheViewsWhatChanged)
{
    QSignalSpy inserted(&table, &Table::rowInserted);
    QSignalSpy changed(&table, &Table::rowChanged);
    QSignalSpy removed(&table, &Table::rowRemoved);
    QSignalSpy reset(&table, &Table::rowsReset);
    const RowId row = addBook(u"A"_s);
    table.edit();
    table.setText(Field::Autore, u"X"_s);
    table.post();
    table.remove();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].value<RowId>(), row);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(reset.size(), 0);

    // Suspended, the views hear once, at the end.
    table.disableNotifications();
    addBook(u"B"_s);
    addBook(u"C"_s);
    EXPECT_EQ(inserted.size(), 1);
    table.enableNotifications();
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 1);
}

TEST_F(CatalogueTableTest, EditingInsideTheHandlerIsNoUserChange)
{
    // Moving on from an untouched new row abandons it; a touched one is stored.
    table.append();
    table.first();
    EXPECT_EQ(table.recordCount(), 0);
    table.append();
    table.setText(Field::Titolo, u"X"_s);
    table.first();
    EXPECT_EQ(table.recordCount(), 1);
}
