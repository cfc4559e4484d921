/*
 * Keeps the summary figures, the publication years and the per-value counts of one text column for
 * the books a BandedTableView shows. setFollowing connects to the view's join, leave and reset
 * signals. Each join or leave goes through count(), which adds or takes away one book's BookValues
 * with a sign, and a reset runs countAgain() over every shown book. Each text column has a Column
 * in m_values whose rowText remembers each row's text index; forgetRow and forgetRows clear it
 * when the table changes, so a recount reads text only for unknown rows, which countWaiting passes
 * to ValueCounts::addBooks in one batch.
 */
#include "statistics/catalogstatistics.h"

#include "components/filter/caselesscollation.h"
#include "components/grid/bandedtableview.h"
#include "data/catalogtable.h"
#include "data/codepage.h"

#include <numeric>

// One book's share of every figure; date stays empty for a book without a publication date, which
// PublicationYears counts as undated.
struct CatalogueStatistics::BookValues
{
    std::optional<double> prezzo;
    std::optional<double> costo;
    std::optional<int> date;
    qint64 pages = 0;
    bool withoutCode = false;
    bool withoutAuthor = false;
};

CatalogueStatistics::CatalogueStatistics(BandedTableView& view, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_table(view.table())
{
    // What each row's text is, counted or not, stays known until the row
    // changes: counting the books again then reads no text.
    connect(&m_table, &CatalogueTable::rowInserted, this, &CatalogueStatistics::forgetRow);
    connect(&m_table, &CatalogueTable::rowChanged, this, &CatalogueStatistics::forgetRow);
    connect(&m_table, &CatalogueTable::rowsReset, this, &CatalogueStatistics::forgetRows);
}

CatalogueStatistics::~CatalogueStatistics() = default;

void CatalogueStatistics::setFollowing(bool following)
{
    // Setting the same state again does nothing, so the view's signals are never connected twice,
    // which would count each book twice.
    if (following == m_following)
        return;
    m_following = following;
    if (!following) {
        // Only the connections made here are dropped; the constructor's connections to the table
        // stay, so remembered texts keep being forgotten while not following.
        for (const QMetaObject::Connection& connection : m_connections)
            disconnect(connection);
        m_connections.clear();
        return;
    }
    // Emits without touching any figure: summary() reads the number of books in the catalogue from
    // the table at each call.
    const auto totalChanged = [this] { emit changed(); };
    m_connections = {
        connect(&m_view, &BandedTableView::shownBookAdded, this, &CatalogueStatistics::bookJoined),
        connect(
            &m_view, &BandedTableView::shownBookLeaving, this, &CatalogueStatistics::bookLeaving),
        connect(&m_view, &BandedTableView::shownBooksReset, this, &CatalogueStatistics::countAgain),
        // A book stored or removed while the filter hides it changes only the
        // number of books in the catalogue.
        connect(&m_table, &CatalogueTable::rowInserted, this, totalChanged),
        connect(&m_table, &CatalogueTable::rowRemoved, this, totalChanged),
    };
    // The figures kept while not following may be stale, so following starts with a full count.
    countAgain();
}

CatalogueStatistics::Column& CatalogueStatistics::groupColumn()
{
    // operator[] creates the field's Column on first use; its counts are made once and kept when
    // another field is counted, so switching back reuses the texts learned.
    Column& column = m_values[m_groupField];
    if (!column.counts) {
        if (!m_collation) {
            // One collation, built from the regional collation locale, is shared by every column's
            // ValueCounts and by filterText.
            m_collation
                = std::make_shared<CaselessCollation>(m_table.regionalSettings().collationLocale());
        }
        column.counts = std::make_unique<ValueCounts>(m_collation);
    }
    return column;
}

uint32_t CatalogueStatistics::textIndexOf(Column& column, RowId row, bool afresh)
{
    // rowText holds the index plus one so that 0 can mean unknown: text index 0 is stored as 1.
    // With afresh set, a remembered index is ignored and the text is read and looked up again.
    if (const uint32_t known = column.knownText(row); known != 0 && !afresh)
        return known - 1;
    const uint32_t index = column.counts->textIndex(m_table.textBytes(row, m_groupField));
    std::vector<uint32_t>& rowText = column.rowText;
    // Growing straight to rowIdLimit spares a resize for each new row met; the new entries are 0,
    // unknown.
    if (row >= rowText.size())
        rowText.resize(std::max<std::size_t>(row + 1, m_table.rowIdLimit()));
    rowText[row] = index + 1;
    return index;
}

// The books whose text is not known yet are counted together, their texts
// read on all the cores.
void CatalogueStatistics::countWaiting(Column& column, const std::vector<RowId>& waiting)
{
    std::vector<uint32_t>& rowText = column.rowText;
    // Sized up front because the learned callback writes rowText[waiting[i]] without any bounds
    // check or growth.
    rowText.resize(std::max<std::size_t>(rowText.size(), m_table.rowIdLimit()));
    const Field field = m_groupField;
    // addBooks calls the first callback from several threads at once when there are 50000 books or
    // more, so it only reads the table; the learned callback runs afterwards on this thread, in
    // book order.
    column.counts->addBooks(
        waiting.size(),
        [&](std::size_t i) {
            const RowId row = waiting[i];
            return CountedBook {m_table.textBytes(row, field), m_table.number(row, Field::Prezzo),
                m_table.number(row, Field::Costo)};
        },
        [&](std::size_t i, uint32_t text) { rowText[waiting[i]] = text + 1; });
}

void CatalogueStatistics::forgetRow(RowId row)
{
    // Every column is cleared, not only the counted one, since the row's text may have changed in
    // any of them.
    for (auto& [field, column] : m_values) {
        if (row < column.rowText.size())
            column.rowText[row] = 0;
    }
}

void CatalogueStatistics::forgetRows()
{
    for (auto& [field, column] : m_values)
        column.rowText.clear();
}

void CatalogueStatistics::setGroupField(Field field)
{
    // Only text columns can be counted by value; the assertion checks it in debug builds.
    Q_ASSERT(fieldDef(field).kind == FieldKind::Text);
    if (field == m_groupField)
        return;
    m_groupField = field;
    // Not following, only the field is stored; the next setFollowing(true) counts with it.
    if (!m_following)
        return;
    Column& column = groupColumn();
    // Only the per-value counts depend on the field, so the summary and the years are left as they
    // are.
    column.counts->clearCounts();
    std::vector<RowId> waiting;
    waiting.reserve(std::size_t(m_view.dataRowCount()));
    forEachShownBook([&](RowId row) {
        // Rows with a remembered index are added at once; the others are collected and counted
        // together by countWaiting.
        if (const uint32_t known = column.knownText(row)) {
            column.counts->add(
                known - 1, m_table.number(row, Field::Prezzo), m_table.number(row, Field::Costo));
        } else {
            waiting.push_back(row);
        }
    });
    countWaiting(column, waiting);
    emit changed();
}

CatalogueStatistics::BookValues CatalogueStatistics::valuesOf(RowId row) const
{
    BookValues book;
    book.prezzo = m_table.number(row, Field::Prezzo);
    book.costo = m_table.number(row, Field::Costo);
    // The date is read as a number and cut to an int; PublicationYears takes it as a Julian day.
    if (const std::optional<double> day = m_table.number(row, Field::AnnoPubblicazione))
        book.date = int(*day);
    // A book without a page count adds 0 pages; a fractional count is cut to a whole number.
    book.pages = qint64(m_table.number(row, Field::NPagine).value_or(0));
    book.withoutCode = m_table.textBytes(row, Field::Barcode).isEmpty();
    book.withoutAuthor = m_table.textBytes(row, Field::Autore).isEmpty();
    return book;
}

// A book joins with the values it has now, which may be new; it leaves with
// the values it was counted with, which are still its own.
void CatalogueStatistics::count(RowId row, const BookValues& book, int sign, bool valueChanged)
{
    // sign is +1 for a join and -1 for a leave: a book of 320 pages leaving takes 320 from
    // m_pages.
    m_shown += sign;
    m_pages += sign * book.pages;
    m_withoutCode += sign * int(book.withoutCode);
    m_withoutAuthor += sign * int(book.withoutAuthor);
    // A book without an amount leaves that amount's figures alone, so their count is of books with
    // an amount.
    if (book.prezzo)
        sign > 0 ? m_prezzo.add(*book.prezzo) : m_prezzo.remove(*book.prezzo);
    if (book.costo)
        sign > 0 ? m_costo.add(*book.costo) : m_costo.remove(*book.costo);
    // The date is passed even when empty, so the undated books are counted too.
    sign > 0 ? m_years.add(book.date) : m_years.remove(book.date);
    Column& column = groupColumn();
    // A joining book's text is always read anew, since it may just have been stored or changed; a
    // leaving book uses its remembered index if known, taking it from the group it was added to.
    const uint32_t text = textIndexOf(column, row, valueChanged);
    ValueCounts& counts = *column.counts;
    sign > 0 ? counts.add(text, book.prezzo, book.costo)
             : counts.remove(text, book.prezzo, book.costo);
}

void CatalogueStatistics::bookJoined(RowId row)
{
    count(row, valuesOf(row), 1, true);
    emit changed();
}

void CatalogueStatistics::bookLeaving(RowId row)
{
    count(row, valuesOf(row), -1, false);
    emit changed();
}

// Visits the books shown in the order they lie in memory, the quickest way
// through them, whatever order the grid shows them in.
template<typename Visit>
void CatalogueStatistics::forEachShownBook(Visit visit) const
{
    // A closed table visits nothing, so countAgain then gives zeros.
    if (!m_table.isOpen())
        return;
    const RowId limit = m_table.rowIdLimit();
    const int shown = m_view.dataRowCount();
    // When the view shows every record, each row the table contains is visited without asking the
    // view for each; RowId 0 is never visited.
    if (shown == m_table.recordCount()) {
        for (RowId row = 1; row < limit; ++row) {
            if (m_table.contains(row))
                visit(row);
        }
        return;
    }
    // Otherwise the view's rows are marked by RowId and visited in RowId order: rows shown as 7
    // then 3 are visited 3 then 7.
    std::vector<bool> isShown(limit);
    for (int i = 0; i < shown; ++i)
        isShown[m_view.dataRow(i)] = true;
    for (RowId row = 1; row < limit; ++row) {
        if (isShown[row])
            visit(row);
    }
}

void CatalogueStatistics::countAgain()
{
    // The amount figures are not cleared here; assign replaces them at the end.
    m_shown = m_pages = m_withoutCode = m_withoutAuthor = 0;
    m_years.clear();
    Column& column = groupColumn();
    column.counts->clearCounts();
    std::vector<RowId> waiting;
    waiting.reserve(std::size_t(m_view.dataRowCount()));
    // The amounts are gathered and handed to assign in one go rather than added book by book.
    std::vector<double> prezzi, costi;
    prezzi.reserve(std::size_t(m_view.dataRowCount()));
    costi.reserve(std::size_t(m_view.dataRowCount()));
    forEachShownBook([&](RowId row) {
        const BookValues book = valuesOf(row);
        ++m_shown;
        m_pages += book.pages;
        m_withoutCode += int(book.withoutCode);
        m_withoutAuthor += int(book.withoutAuthor);
        if (book.prezzo)
            prezzi.push_back(*book.prezzo);
        if (book.costo)
            costi.push_back(*book.costo);
        m_years.add(book.date);
        if (const uint32_t known = column.knownText(row))
            column.counts->add(known - 1, book.prezzo, book.costo);
        else
            waiting.push_back(row);
    });
    // The waiting rows' other figures were already counted in the loop; only their texts are
    // counted here.
    countWaiting(column, waiting);
    m_prezzo.assign(std::move(prezzi));
    m_costo.assign(std::move(costi));
    emit changed();
}

StatisticsSummary CatalogueStatistics::summary() const
{
    const auto amounts = [](const AmountFigures& figures) {
        StatisticsSummary::Amounts a;
        a.books = figures.count();
        a.sum = figures.sum();
        a.average = figures.average();
        a.minimum = figures.minimum();
        a.maximum = figures.maximum();
        return a;
    };
    StatisticsSummary s;
    s.shownBooks = m_shown;
    s.totalBooks = m_table.isOpen() ? m_table.recordCount() : 0;
    s.prezzo = amounts(m_prezzo);
    s.costo = amounts(m_costo);
    s.pages = m_pages;
    s.withoutCode = m_withoutCode;
    s.withoutAuthor = m_withoutAuthor;
    s.withoutDate = m_years.undated();
    return s;
}

GroupRanking CatalogueStatistics::ranking(std::size_t largest) const
{
    GroupRanking ranking;
    const auto found = m_values.find(m_groupField);
    // Before any column has been counted the ranking is empty.
    if (found == m_values.end())
        return ranking;
    const ValueCounts& counts = *found->second.counts;
    ranking.largest = counts.largest(largest);
    // The other books and groups are what the ranking leaves out: counts of 1000 books in 12
    // groups whose 5 largest hold 800 give 200 other books in 7 other groups.
    const qint64 ranked = std::accumulate(ranking.largest.begin(), ranking.largest.end(), qint64(0),
        [](qint64 sum, const ValueGroup& group) { return sum + group.books; });
    ranking.otherBooks = counts.books() - ranked;
    ranking.otherGroups = counts.groupCount() - qint64(ranking.largest.size());
    return ranking;
}

QString CatalogueStatistics::filterText(const ValueGroup& group) const
{
    // The blank group gives no text to pick, and nothing matches before a collation exists.
    if (group.blank || !m_collation)
        return QString();
    // The group's text is encoded to Windows-1252 bytes so it can be compared with the stored
    // bytes under the same caseless collation.
    const QByteArray wanted = CodePage::windows1252().encode(group.text);
    const int count = m_table.recordCount();
    // Walked in catalogue order, so the first matching book's spelling wins, even a book the
    // filter hides.
    for (int position = 0; position < count; ++position) {
        const QByteArrayView text = m_table.textBytes(m_table.rowAt(position), m_groupField);
        if (!text.isEmpty() && m_collation->equalBytes(text, wanted))
            return CatalogueTable::textFromBytes(text);
    }
    // No book holds the value any longer, so the group's own spelling is returned.
    return group.text;
}
