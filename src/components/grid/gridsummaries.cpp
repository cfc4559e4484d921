#include "components/grid/gridsummaries.h"

#include "components/grid/bandedtableview.h"
#include "components/grid/columnorder.h"
#include "data/valuetext.h"

#include <QDate>

#include <algorithm>
#include <cmath>

GridSummaries::GridSummaries(BandedTableView& view)
    : QObject(&view)
    , m_view(view)
{
    connect(&view, &BandedTableView::shownBookAdded, this, &GridSummaries::onBookAdded);
    connect(&view, &BandedTableView::shownBookLeaving, this, &GridSummaries::onBookLeaving);
    connect(&view, &BandedTableView::shownBooksReset, this, &GridSummaries::makeStale);
    connect(&view, &BandedTableView::layoutChanged, this, &GridSummaries::onLayoutChanged);
}

GridSummaries::~GridSummaries() = default;

// --- The summaries chosen

const std::vector<SummaryKind>& GridSummaries::kinds(SummaryPlace place) const
{
    return place == SummaryPlace::GroupFooters ? m_groupKinds : m_gridKinds;
}

SummaryKind GridSummaries::kind(SummaryPlace place, int column) const
{
    const std::vector<SummaryKind>& chosen = kinds(place);
    return column >= 0 && std::size_t(column) < chosen.size() ? chosen[std::size_t(column)]
                                                              : SummaryKind::None;
}

bool GridSummaries::allows(Field field, SummaryKind kind)
{
    if (kind != SummaryKind::Sum && kind != SummaryKind::Average)
        return true;
    const FieldKind fieldKind = fieldDef(field).kind;
    return fieldKind == FieldKind::Integer || fieldKind == FieldKind::Float;
}

bool GridSummaries::isEmpty(SummaryPlace place) const
{
    const std::vector<SummaryKind>& chosen = kinds(place);
    return std::all_of(
        chosen.begin(), chosen.end(), [](SummaryKind k) { return k == SummaryKind::None; });
}

void GridSummaries::setKind(SummaryPlace place, int column, SummaryKind kind)
{
    if (column < 0 || column >= int(m_view.layout().columns().size())
        || !allows(m_view.layout().column(column).field, kind) || this->kind(place, column) == kind)
        return;
    std::vector<SummaryKind>& chosen
        = place == SummaryPlace::GroupFooters ? m_groupKinds : m_gridKinds;
    if (std::size_t(column) >= chosen.size())
        chosen.resize(std::size_t(column) + 1, SummaryKind::None);
    chosen[std::size_t(column)] = kind;
    // Figures are kept for the columns with a summary anywhere; a column
    // that joins or leaves them has them worked out anew.
    const std::vector<int> columns = summarizedColumns();
    if (columns != m_columns) {
        m_columns = columns;
        makeStale();
    }
    emit changed();
}

std::vector<int> GridSummaries::summarizedColumns() const
{
    std::vector<int> columns;
    for (int c = 0; c < int(m_view.layout().columns().size()); ++c) {
        if (kind(SummaryPlace::GroupFooters, c) != SummaryKind::None
            || kind(SummaryPlace::GridFooter, c) != SummaryKind::None)
            columns.push_back(c);
    }
    return columns;
}

int GridSummaries::summarizedIndex(int column) const
{
    const auto found = std::find(m_columns.begin(), m_columns.end(), column);
    return found == m_columns.end() ? -1 : int(found - m_columns.begin());
}

const char16_t* GridSummaries::kindName(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::Sum:
        return u"Sum";
    case SummaryKind::Min:
        return u"Min";
    case SummaryKind::Max:
        return u"Max";
    case SummaryKind::Count:
        return u"Count";
    case SummaryKind::Average:
        return u"Average";
    case SummaryKind::None:
        break;
    }
    return u"None";
}

// --- Following the shown books

void GridSummaries::makeStale()
{
    m_stale = true;
    m_all = Tally();
    m_groups.clear();
}

void GridSummaries::onLayoutChanged()
{
    if (!m_stale && m_view.groupedColumns() != m_groupedFor)
        makeStale();
}

void GridSummaries::onBookAdded(RowId row)
{
    if (m_stale || m_columns.empty())
        return;
    add(m_all, row);
    for (const uint64_t path : m_view.groupPathsOf(row))
        add(m_groups.try_emplace(path, emptyTally()).first->second, row);
}

void GridSummaries::onBookLeaving(RowId row)
{
    if (m_stale || m_columns.empty())
        return;
    take(m_all, row);
    for (const uint64_t path : m_view.groupPathsOf(row)) {
        const auto found = m_groups.find(path);
        if (found == m_groups.end())
            continue;
        take(found->second, row);
        if (found->second.books == 0)
            m_groups.erase(found);
    }
}

void GridSummaries::ensureFresh() const
{
    if (m_stale)
        workOutAll();
}

// The innermost groups are counted from their books; each group then passes
// its figures up to its parent, the outermost ones to the whole.
void GridSummaries::workOutAll() const
{
    auto* self = const_cast<GridSummaries*>(this);
    self->m_groupedFor = m_view.groupedColumns();
    m_groups.clear();
    m_all = emptyTally();
    const int levels = int(m_groupedFor.size());
    if (levels == 0) {
        for (int i = 0; i < m_view.dataRowCount(); ++i)
            add(m_all, m_view.dataRowAt(i));
        m_stale = false;
        return;
    }
    for (int g = 0; g < m_view.groupCount(); ++g) {
        const BandedTableView::Group& group = m_view.group(g);
        Tally& tally = m_groups.try_emplace(group.pathHash, emptyTally()).first->second;
        if (group.level == levels - 1) {
            for (uint32_t i = group.begin; i < group.end; ++i)
                add(tally, m_view.dataRowAt(int(i)));
        }
    }
    for (int g = m_view.groupCount() - 1; g >= 0; --g) {
        const BandedTableView::Group& group = m_view.group(g);
        const Tally& tally = m_groups.at(group.pathHash);
        merge(group.parent >= 0 ? m_groups.at(m_view.group(group.parent).pathHash) : m_all, tally);
    }
    m_stale = false;
}

GridSummaries::Tally GridSummaries::emptyTally() const
{
    Tally tally;
    tally.columns.resize(m_columns.size());
    return tally;
}

// --- Figures

void GridSummaries::Sum::add(double x)
{
    const double t = value + x;
    compensation += std::abs(value) >= std::abs(x) ? (value - t) + x : (x - t) + value;
    value = t;
}

GridSummaries::Value GridSummaries::valueOf(RowId row, std::size_t summarized) const
{
    const int column = m_columns[summarized];
    const Field field = m_view.layout().column(column).field;
    const CatalogueTable& table = m_view.table();
    Value value;
    if (fieldDef(field).kind == FieldKind::Text) {
        if (table.textBytes(row, field).isEmpty())
            return value;
    } else {
        const std::optional<double> number = table.number(row, field);
        if (!number)
            return value;
        value.number = *number;
    }
    const ColumnOrder& order = m_view.learnedOrder(column);
    value.present = true;
    value.key = order.key(row);
    value.identity = order.identity(row);
    return value;
}

// Whether a value found comes before the one held, least first or greatest
// first. Ranks of texts move as new texts arrive: the held one's is read
// now.
void GridSummaries::offer(
    Extreme& extreme, const Value& value, RowId row, std::size_t summarized, bool least) const
{
    if (extreme.stale)
        return;
    if (extreme.known) {
        const uint64_t held
            = m_view.learnedOrder(m_columns[summarized]).keyOfIdentity(extreme.identity);
        if (value.key == held) {
            ++extreme.ties;
            return;
        }
        if ((value.key < held) != least)
            return;
    }
    extreme.known = true;
    extreme.identity = value.identity;
    extreme.ties = 1;
    extreme.number = value.number;
    extreme.sample = row;
    extreme.text.clear();
}

void GridSummaries::add(Tally& tally, RowId row) const
{
    ++tally.books;
    for (std::size_t s = 0; s < m_columns.size(); ++s) {
        const Value value = valueOf(row, s);
        if (!value.present)
            continue;
        Figures& figures = tally.columns[s];
        ++figures.count;
        figures.sum.add(value.number);
        offer(figures.least, value, row, s, true);
        offer(figures.greatest, value, row, s, false);
    }
}

void GridSummaries::take(Tally& tally, RowId row) const
{
    --tally.books;
    for (std::size_t s = 0; s < m_columns.size(); ++s) {
        const Value value = valueOf(row, s);
        if (!value.present)
            continue;
        Figures& figures = tally.columns[s];
        --figures.count;
        figures.sum.add(-value.number);
        for (Extreme* extreme : {&figures.least, &figures.greatest}) {
            if (figures.count == 0) {
                *extreme = Extreme();
                continue;
            }
            if (!extreme->known || extreme->stale || value.identity != extreme->identity)
                continue;
            if (--extreme->ties == 0) {
                extreme->stale = true;
            } else if (extreme->sample == row) {
                // Others hold the same value: its text is kept from this one.
                extreme->text = m_view.cellText(row, m_columns[s]);
                extreme->sample = NoRow;
            }
        }
    }
}

bool GridSummaries::beats(
    const Extreme& candidate, const Extreme& held, std::size_t summarized, bool least) const
{
    const ColumnOrder& order = m_view.learnedOrder(m_columns[summarized]);
    const uint64_t a = order.keyOfIdentity(candidate.identity);
    const uint64_t b = order.keyOfIdentity(held.identity);
    return a != b && (a < b) == least;
}

void GridSummaries::merge(Tally& into, const Tally& from) const
{
    into.books += from.books;
    for (std::size_t s = 0; s < m_columns.size(); ++s) {
        Figures& a = into.columns[s];
        const Figures& b = from.columns[s];
        a.count += b.count;
        a.sum.add(b.sum.value);
        a.sum.add(b.sum.compensation);
        const bool least[] = {true, false};
        Extreme* held[] = {&a.least, &a.greatest};
        const Extreme* found[] = {&b.least, &b.greatest};
        for (int k = 0; k < 2; ++k) {
            Extreme& h = *held[k];
            const Extreme& f = *found[k];
            if (!f.known || h.stale)
                continue;
            if (!h.known || f.stale || beats(f, h, s, least[k])) {
                h = f;
            } else if (f.identity == h.identity) {
                h.ties += f.ties;
            }
        }
    }
}

// The least and greatest value of a column looked for again among the
// books of a tally, data rows begin to end of the view.
void GridSummaries::refreshExtremes(Tally& tally, std::size_t summarized, int begin, int end) const
{
    Figures& figures = tally.columns[summarized];
    figures.least = Extreme();
    figures.greatest = Extreme();
    for (int i = begin; i < end; ++i) {
        const RowId row = m_view.dataRowAt(i);
        const Value value = valueOf(row, summarized);
        if (!value.present)
            continue;
        offer(figures.least, value, row, summarized, true);
        offer(figures.greatest, value, row, summarized, false);
    }
}

// --- Texts

QString GridSummaries::numberText(int column, double value) const
{
    const Field field = m_view.layout().column(column).field;
    const RegionalSettings& settings = m_view.table().regionalSettings();
    switch (fieldDef(field).kind) {
    case FieldKind::Float:
        return ValueText::formatAmount(value, settings.decimalSeparator());
    case FieldKind::Date:
        return settings.formatDate(QDate::fromJulianDay(std::llround(value)));
    case FieldKind::Integer:
    case FieldKind::RecordNumber:
    case FieldKind::Text:
        break;
    }
    return QString::number(std::llround(value));
}

QString GridSummaries::text(const Tally& tally, int column, SummaryKind kind) const
{
    const int s = summarizedIndex(column);
    if (s < 0 || kind == SummaryKind::None)
        return QString();
    const Figures& figures = tally.columns[std::size_t(s)];
    switch (kind) {
    case SummaryKind::Count:
        return QString::number(figures.count);
    case SummaryKind::Sum:
        return numberText(column, figures.count > 0 ? figures.sum.total() : 0.0);
    case SummaryKind::Average:
        return figures.count > 0 ? numberText(column, figures.sum.total() / double(figures.count))
                                 : QString();
    case SummaryKind::Min:
    case SummaryKind::Max: {
        const Extreme& extreme = kind == SummaryKind::Min ? figures.least : figures.greatest;
        if (!extreme.known)
            return QString();
        if (fieldDef(m_view.layout().column(column).field).kind != FieldKind::Text)
            return numberText(column, extreme.number);
        return extreme.sample != NoRow ? m_view.cellText(extreme.sample, column) : extreme.text;
    }
    case SummaryKind::None:
        break;
    }
    return QString();
}

QString GridSummaries::groupText(int group, int column) const
{
    const SummaryKind chosen = kind(SummaryPlace::GroupFooters, column);
    if (chosen == SummaryKind::None)
        return QString();
    ensureFresh();
    const BandedTableView::Group& g = m_view.group(group);
    const auto found = m_groups.find(g.pathHash);
    if (found == m_groups.end())
        return QString();
    const int s = summarizedIndex(column);
    if (s >= 0 && (chosen == SummaryKind::Min || chosen == SummaryKind::Max)) {
        const Figures& figures = found->second.columns[std::size_t(s)];
        if (figures.least.stale || figures.greatest.stale)
            refreshExtremes(found->second, std::size_t(s), int(g.begin), int(g.end));
    }
    return text(found->second, column, chosen);
}

QString GridSummaries::gridText(int column) const
{
    const SummaryKind chosen = kind(SummaryPlace::GridFooter, column);
    if (chosen == SummaryKind::None)
        return QString();
    ensureFresh();
    const int s = summarizedIndex(column);
    if (s >= 0 && (chosen == SummaryKind::Min || chosen == SummaryKind::Max)) {
        const Figures& figures = m_all.columns[std::size_t(s)];
        if (figures.least.stale || figures.greatest.stale)
            refreshExtremes(m_all, std::size_t(s), 0, m_view.dataRowCount());
    }
    return text(m_all, column, chosen);
}

bool GridSummaries::isNumber(SummaryPlace place, int column) const
{
    switch (kind(place, column)) {
    case SummaryKind::Count:
    case SummaryKind::Sum:
    case SummaryKind::Average:
        return true;
    case SummaryKind::Min:
    case SummaryKind::Max:
        return fieldDef(m_view.layout().column(column).field).kind != FieldKind::Text;
    case SummaryKind::None:
        break;
    }
    return false;
}
