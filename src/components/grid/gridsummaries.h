#pragma once

#include "data/tablechange.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <unordered_map>
#include <vector>

class BandedTableView;
class ColumnOrder;

// What a footer cell shows of its column's values over the books of its
// group, or over every shown book in the grid's footer.
enum class SummaryKind : unsigned char { None, Sum, Min, Max, Count, Average };

// The footers a summary stands in: every group footer, or the grid's footer.
enum class SummaryPlace : unsigned char { GroupFooters, GridFooter };

// The summaries of a banded grid's footers and their figures, kept one book
// at a time as the shown books change (the view's shownBookAdded,
// shownBookLeaving and shownBooksReset), so that a stored or deleted book
// costs the same whatever the catalogue's size. The figures are worked out
// whole only when a summary is chosen, the grouping changes or the shown
// books are chosen anew, and then only once they are read.
//
// Counts count the books with a value in the column; sums and averages take
// numbers only; the least and greatest value follow the column's order
// (texts by the collation, dates by day). A value shows in its column's
// display form: amounts with two decimals, pages and counts as whole
// numbers, dates in the regional form.
class GridSummaries : public QObject
{
    Q_OBJECT

public:
    explicit GridSummaries(BandedTableView& view);
    ~GridSummaries() override;

    SummaryKind kind(SummaryPlace place, int column) const;
    // Chooses the summary of a column's footer cells; a kind the column
    // does not allow is refused (nothing changes).
    void setKind(SummaryPlace place, int column, SummaryKind kind);
    // Sum and average need numbers; the others suit any column.
    static bool allows(Field field, SummaryKind kind);
    // Whether any summary is chosen for a place.
    bool isEmpty(SummaryPlace place) const;

    // The text of a column's cell in a group's footer and in the grid's
    // footer; empty without a summary.
    QString groupText(int group, int column) const;
    QString gridText(int column) const;
    // Whether that text is a number (or a date), which a narrow cell hides
    // rather than cuts.
    bool isNumber(SummaryPlace place, int column) const;
    // The summary's English name, which the component texts show in
    // Italian ("Sum": "Somma").
    static const char16_t* kindName(SummaryKind kind);

signals:
    // A summary was chosen or dropped.
    void changed();

private:
    // A compensated sum: adding and taking away many amounts keeps it as
    // exact as the amounts themselves.
    struct Sum
    {
        double value = 0;
        double compensation = 0;
        void add(double x);
        double total() const { return value + compensation; }
    };
    // The least or greatest value, by its key in the column's order, and how
    // many books hold it; stale once the last of them left, until it is
    // looked for again among the books.
    struct Extreme
    {
        bool known = false;
        bool stale = false;
        uint64_t identity = 0;
        uint32_t ties = 0;
        double number = 0;
        // A book that holds the value, whose text is read when shown; once
        // it leaves while others hold the value too, the text itself.
        RowId sample = NoRow;
        QString text;
    };
    struct Figures
    {
        int64_t count = 0;
        Sum sum;
        Extreme least, greatest;
    };
    // The figures of a set of books, for each summarized column.
    struct Tally
    {
        int64_t books = 0;
        std::vector<Figures> columns;
    };
    // A book's value in a column, read once for all its figures.
    struct Value
    {
        bool present = false;
        uint64_t key = 0;
        uint64_t identity = 0;
        double number = 0;
    };

    void onBookAdded(RowId row);
    void onBookLeaving(RowId row);
    void onLayoutChanged();
    void makeStale();
    void ensureFresh() const;
    void workOutAll() const;

    Value valueOf(RowId row, std::size_t summarized) const;
    void add(Tally& tally, RowId row) const;
    void take(Tally& tally, RowId row) const;
    void merge(Tally& into, const Tally& from) const;
    void refreshExtremes(Tally& tally, std::size_t summarized, int begin, int end) const;
    bool beats(
        const Extreme& candidate, const Extreme& held, std::size_t summarized, bool least) const;
    void offer(
        Extreme& extreme, const Value& value, RowId row, std::size_t summarized, bool least) const;
    Tally emptyTally() const;

    QString text(const Tally& tally, int column, SummaryKind kind) const;
    QString numberText(int column, double value) const;
    int summarizedIndex(int column) const;
    std::vector<int> summarizedColumns() const;
    const std::vector<SummaryKind>& kinds(SummaryPlace place) const;

    BandedTableView& m_view;
    std::vector<SummaryKind> m_groupKinds; // by layout column
    std::vector<SummaryKind> m_gridKinds;
    std::vector<int> m_groupedFor; // the grouping the figures were worked out for

    // The columns with a summary in either place, and their figures.
    std::vector<int> m_columns;
    mutable bool m_stale = true;
    mutable Tally m_all;
    mutable std::unordered_map<uint64_t, Tally> m_groups; // by group path
};
