#include "catalogfixture.h"
#include "data/error.h"
#include "data/roworder.h"

#include <QSignalSpy>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Titles that are small numbers, so that many rows share one.
struct NumberedTitles
{
    std::vector<int> title = std::vector<int>(1, 0); // by row id; row 0 unused

    RowId add(int value)
    {
        title.push_back(value);
        return RowId(title.size() - 1);
    }
    int operator()(RowId a, RowId b) const { return title[a] - title[b]; }
};

} // namespace

// The blocked order, split into blocks of any size, gives the very sequence
// the flat one gives under the same rules, equal titles included.
class BlockedOrderTest : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(BlockedOrderTest, FollowsTheFlatOrderStepByStep)
{
    std::mt19937 random(7);
    NumberedTitles titles;
    std::vector<RowId> flatIds;
    for (int i = 0; i < 40; ++i) {
        FlatOrder flat(flatIds);
        placeRow(flat, titles.add(int(random() % 6)), std::cref(titles));
    }
    BlockedOrder blocked(flatIds, GetParam());
    FlatOrder flat(flatIds);

    std::vector<RowId> stored(flatIds);
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const unsigned what = random() % 3;
        if (what == 0 || stored.empty()) {
            const RowId row = titles.add(int(random() % 6));
            const auto inFlat = placeRow(flat, row, std::cref(titles));
            const auto inBlocks = placeRow(blocked, row, std::cref(titles));
            ASSERT_EQ(blocked.position(inBlocks), flat.position(inFlat));
            stored.push_back(row);
            continue;
        }
        const std::size_t pick = random() % stored.size();
        const RowId row = stored[pick];
        const auto inFlat = findRow(flat, row, std::cref(titles));
        const auto inBlocks = findRow(blocked, row, std::cref(titles));
        ASSERT_TRUE(inFlat && inBlocks);
        ASSERT_EQ(blocked.position(*inBlocks), flat.position(*inFlat));
        if (what == 1) {
            flat.erase(*inFlat);
            blocked.erase(*inBlocks);
            stored.erase(stored.begin() + std::ptrdiff_t(pick));
        } else {
            titles.title[row] = int(random() % 6);
            const auto placedFlat = placeAfterTitleChange(flat, *inFlat, std::cref(titles));
            const auto placedBlocks = placeAfterTitleChange(blocked, *inBlocks, std::cref(titles));
            ASSERT_EQ(blocked.position(placedBlocks), flat.position(placedFlat));
        }
        ASSERT_EQ(blocked.size(), flatIds.size());
    }
    EXPECT_EQ(blocked.flatten(), flatIds);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, BlockedOrderTest, ::testing::Values(1, 2, 5, 64, 4096));

// --- Rows put back whole

class PutRowTest : public CatalogueFixture
{
protected:
    RowImage imageWithTitle(const QString& title)
    {
        table.append();
        table.setText(Field::Titolo, title);
        table.setText(Field::Autore, u"AUTORE DI "_s + title);
        table.setText(Field::Prezzo, u"12,50"_s);
        RowImage values;
        table.post();
        const RowId row = table.currentRow();
        values = table.image(row);
        table.remove();
        return values;
    }
};

TEST_F(PutRowTest, RemovedRowComesBackWithItsNumberValuesAndPlace)
{
    for (const char* title : {"ALFA", "BETA", "GAMMA", "DELTA"})
        addBook(QString::fromLatin1(title));
    const RowId beta = table.rowAt(1);
    const RowImage values = table.image(beta);
    table.moveToRow(beta);
    table.remove();
    ASSERT_FALSE(table.contains(beta));
    table.first();

    QSignalSpy inserted(&table, &CatalogueTable::rowInserted);
    QSignalSpy stored(&table, &CatalogueTable::changeStored);
    table.putRow(beta, values);
    EXPECT_TRUE(table.contains(beta));
    EXPECT_EQ(table.image(beta), values);
    EXPECT_EQ(titlesInOrder(), (QStringList {u"ALFA"_s, u"BETA"_s, u"DELTA"_s, u"GAMMA"_s}));
    EXPECT_EQ(table.currentRow(), beta);
    EXPECT_EQ(inserted.count(), 1);
    // Putting rows back is no change of the user's.
    EXPECT_EQ(stored.count(), 0);
}

TEST_F(PutRowTest, NextNumberMakesANewRowAndOthersAreRefused)
{
    addBook(u"UNO"_s);
    const RowImage values = imageWithTitle(u"DUE"_s);
    const RowId next = table.rowIdLimit();
    EXPECT_FALSE(table.canPutRow(next + 1));
    EXPECT_THROW(table.putRow(next + 1, values), Error);
    table.putRow(next, values);
    EXPECT_EQ(table.rowIdLimit(), next + 1);
    EXPECT_EQ(table.image(next), values);
    EXPECT_EQ(table.recordCount(), 2);
    // A row appended afterwards takes the number after it.
    EXPECT_EQ(addBook(u"TRE"_s), next + 1);
}

TEST_F(PutRowTest, ChangedTitleMovesTheRowAsAnEditDoes)
{
    const RowId alfa = addBook(u"ALFA"_s);
    addBook(u"BETA"_s);
    addBook(u"GAMMA"_s);
    RowImage values = table.image(alfa);
    values.texts[std::size_t(fieldDef(Field::Titolo).textSlot)] = "ZETA";
    table.putRow(alfa, values);
    EXPECT_EQ(titlesInOrder(), (QStringList {u"BETA"_s, u"GAMMA"_s, u"ZETA"_s}));
    EXPECT_EQ(table.currentPosition(), 2);
    table.dropRow(table.rowAt(0));
    EXPECT_EQ(titlesInOrder(), (QStringList {u"GAMMA"_s, u"ZETA"_s}));
    EXPECT_EQ(table.currentPosition(), 0);
    EXPECT_THROW(table.dropRow(NoRow), Error);
}

TEST_F(PutRowTest, OnlyWhileBrowsing)
{
    const RowId row = addBook(u"UNO"_s);
    const RowImage values = table.image(row);
    table.edit();
    EXPECT_THROW(table.putRow(row, values), Error);
    EXPECT_THROW(table.dropRow(row), Error);
    table.cancel();
}

// The same changes made one by one and in bulk leave the same table: the same
// order (equal titles included), the same current row.
TEST_F(PutRowTest, BulkChangesEndLikeSingleOnes)
{
    std::mt19937 random(11);
    std::vector<RowImage> images;
    for (int i = 0; i < 6; ++i)
        images.push_back(imageWithTitle(QString(QChar(u'A' + i))));
    for (int i = 0; i < 300; ++i)
        addBook(QString(QChar(u'A' + int(random() % 6))));

    TDM1 other(options());
    CatalogueTable& bulk = other.ScadData;
    bulk.open();
    bulk.loadFromBytes(table.saveToBytes());
    table.close();
    table.open();
    table.loadFromBytes(bulk.saveToBytes());

    bulk.beginBulkChanges();
    for (int step = 0; step < 2000; ++step) {
        const RowId row = RowId(1 + random() % (table.rowIdLimit() + 1));
        if (!table.canPutRow(row))
            continue;
        if (table.contains(row) && random() % 3 == 0) {
            table.dropRow(row);
            bulk.dropRow(row);
        } else {
            const RowImage& values = images[random() % images.size()];
            table.putRow(row, values);
            bulk.putRow(row, values);
        }
    }
    QSignalSpy reset(&bulk, &CatalogueTable::rowsReset);
    bulk.endBulkChanges();
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(bulk.recordCount(), table.recordCount());
    for (int position = 0; position < table.recordCount(); ++position)
        ASSERT_EQ(bulk.rowAt(position), table.rowAt(position)) << position;
    EXPECT_EQ(bulk.currentRow(), table.currentRow());
}

// --- The changes the table tells of

TEST_F(PutRowTest, StoredChangesCarryTheRowBeforeAndAfter)
{
    QSignalSpy stored(&table, &CatalogueTable::changeStored);
    table.loadFromBytes("titolo\r\nUNO\r\n");
    EXPECT_EQ(stored.count(), 0); // the load is no change of the user's

    const RowId due = addBook(u"DUE"_s);
    ASSERT_EQ(stored.count(), 1);
    auto change = stored.takeFirst().at(0).value<TableChange>();
    EXPECT_EQ(change.kind, TableChange::Kind::Insert);
    EXPECT_EQ(change.row, due);
    EXPECT_EQ(change.after, table.image(due));

    const RowImage before = table.image(due);
    table.moveToRow(due);
    table.edit();
    table.setText(Field::Titolo, u"DUE"_s); // the same value again
    table.post();
    EXPECT_EQ(stored.count(), 0);
    table.edit();
    table.setText(Field::Autore, u"ROSSI"_s);
    table.post();
    ASSERT_EQ(stored.count(), 1);
    change = stored.takeFirst().at(0).value<TableChange>();
    EXPECT_EQ(change.kind, TableChange::Kind::Update);
    EXPECT_EQ(change.before, before);
    EXPECT_EQ(change.after, table.image(due));

    const RowImage last = table.image(due);
    table.moveToRow(due);
    table.remove();
    ASSERT_EQ(stored.count(), 1);
    change = stored.takeFirst().at(0).value<TableChange>();
    EXPECT_EQ(change.kind, TableChange::Kind::Delete);
    EXPECT_EQ(change.before, last);
    EXPECT_EQ(change.inverse().kind, TableChange::Kind::Insert);
    EXPECT_EQ(change.inverse().after, last);
}

// An import stores its books in title order as one change of the user's: the
// views hear of them once, the current book stays, and the step that undo
// takes back holds every book.
TEST_F(PutRowTest, AppendedRowsAreOneStepAndOneNotification)
{
    const std::vector<RowImage> books
        = {imageWithTitle(u"ZETA"_s), imageWithTitle(u"ALFA"_s), imageWithTitle(u"MEDIO"_s)};
    addBook(u"BETA"_s);
    const RowId beta = table.currentRow();
    QSignalSpy reset(&table, &CatalogueTable::rowsReset);
    QSignalSpy inserted(&table, &CatalogueTable::rowInserted);
    QSignalSpy single(&table, &CatalogueTable::changeStored);
    QSignalSpy steps(&table, &CatalogueTable::changesStored);

    table.appendRows(books);
    EXPECT_EQ(titlesInOrder(), (QStringList {u"ALFA"_s, u"BETA"_s, u"MEDIO"_s, u"ZETA"_s}));
    EXPECT_EQ(table.currentRow(), beta);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(single.count(), 0);
    ASSERT_EQ(steps.count(), 1);
    const auto step = steps.takeFirst().at(0).value<ChangeStep>();
    ASSERT_EQ(step.changes.size(), books.size());
    for (std::size_t k = 0; k < books.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(step.changes[k].kind, TableChange::Kind::Insert);
        EXPECT_TRUE(table.contains(step.changes[k].row));
        EXPECT_EQ(step.changes[k].after, books[k]);
        EXPECT_EQ(table.image(step.changes[k].row), books[k]);
    }
}

TEST_F(PutRowTest, AppendedRowsInAnEmptyTableMakeTheFirstCurrent)
{
    const std::vector<RowImage> books = {imageWithTitle(u"ZETA"_s), imageWithTitle(u"ALFA"_s)};
    ASSERT_EQ(table.recordCount(), 0);
    table.appendRows(books);
    EXPECT_EQ(table.currentPosition(), 0);
    EXPECT_EQ(table.displayText(Field::Titolo), u"ALFA"_s);
}

TEST_F(PutRowTest, AppendedRowsOnlyWhileBrowsing)
{
    const std::vector<RowImage> books = {imageWithTitle(u"ALFA"_s)};
    table.append();
    EXPECT_THROW(table.appendRows(books), Error);
    table.cancel();
    QSignalSpy steps(&table, &CatalogueTable::changesStored);
    table.appendRows({});
    EXPECT_EQ(steps.count(), 0);
    EXPECT_EQ(table.recordCount(), 0);
}
