#pragma once

#include "data/fields.h"
#include "data/tablechange.h"
#include "statistics/amountfigures.h"
#include "statistics/publicationyears.h"
#include "statistics/valuecounts.h"

#include <QObject>

#include <map>
#include <memory>

class BandedTableView;
class CaselessCollation;
class CatalogueTable;

// The figures of the summary line of the books shown.
struct StatisticsSummary
{
    struct Amounts
    {
        qint64 books = 0; // with an amount
        double sum = 0;
        std::optional<double> average;
        std::optional<double> minimum;
        std::optional<double> maximum;
    };

    qint64 shownBooks = 0;
    qint64 totalBooks = 0;
    Amounts prezzo;
    Amounts costo;
    qint64 pages = 0;
    qint64 withoutCode = 0;
    qint64 withoutAuthor = 0;
    qint64 withoutDate = 0;
};

// The groups of a column with the most books, and the rest together.
struct GroupRanking
{
    std::vector<ValueGroup> largest;
    qint64 otherBooks = 0;
    qint64 otherGroups = 0;
};

// Figures of the books a grid shows (its filter decides which; its sorting
// and grouping do not matter): the summary, the books by publication year,
// and the books of each value of one text column with their prices and
// costs. While it follows the grid's view they are kept up to date one book
// at a time, as books join and leave the books shown, and are counted again
// only when the view chooses its books anew.
class CatalogueStatistics : public QObject
{
    Q_OBJECT

public:
    explicit CatalogueStatistics(BandedTableView& view, QObject* parent = nullptr);
    ~CatalogueStatistics() override;

    const BandedTableView& view() const { return m_view; }

    // Following, the figures are counted at once and kept up to date; not
    // following, they stay as they were and cost the grid nothing.
    void setFollowing(bool following);
    bool isFollowing() const { return m_following; }

    // The text column whose values are counted (Lingua at first).
    void setGroupField(Field field);
    Field groupField() const { return m_groupField; }

    StatisticsSummary summary() const;
    const PublicationYears& years() const { return m_years; }
    GroupRanking ranking(std::size_t largest) const;

    // The text that a pick in the column's filter drop-down gives for a
    // group's value: the value as the first book in the catalogue's order
    // writes it.
    QString filterText(const ValueGroup& group) const;

signals:
    // The figures changed.
    void changed();

private:
    struct Column
    {
        std::unique_ptr<ValueCounts> counts;
        // The index of each row's text plus one, by RowId; 0 when not known.
        std::vector<uint32_t> rowText;

        // The index of the row's text plus one; 0 when not known.
        uint32_t knownText(RowId row) const { return row < rowText.size() ? rowText[row] : 0; }
    };
    struct BookValues;
    BookValues valuesOf(RowId row) const;
    void count(RowId row, const BookValues& book, int sign, bool valueChanged);
    // The index of a row's text in the counted column, remembered until the
    // row changes; read afresh when its value may have changed.
    uint32_t textIndexOf(Column& column, RowId row, bool afresh);
    void countWaiting(Column& column, const std::vector<RowId>& waiting);
    void forgetRow(RowId row);
    void forgetRows();
    void bookJoined(RowId row);
    void bookLeaving(RowId row);
    void countAgain();
    template<typename Visit>
    void forEachShownBook(Visit visit) const;
    Column& groupColumn();
    ValueCounts& groupCounts() { return *groupColumn().counts; }

    BandedTableView& m_view;
    const CatalogueTable& m_table;
    std::shared_ptr<const CaselessCollation> m_collation;
    bool m_following = false;
    std::vector<QMetaObject::Connection> m_connections;

    qint64 m_shown = 0;
    qint64 m_pages = 0;
    qint64 m_withoutCode = 0;
    qint64 m_withoutAuthor = 0;
    AmountFigures m_prezzo;
    AmountFigures m_costo;
    PublicationYears m_years;
    Field m_groupField = Field::Lingua;
    // What each column learned of its values, kept while another is counted.
    std::map<Field, Column> m_values;
};
