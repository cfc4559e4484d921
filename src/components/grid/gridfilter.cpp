#include "components/grid/gridfilter.h"

#include "components/filter/customfilterdialog.h"
#include "components/filter/filterbuilderdialog.h"
#include "components/filter/filtercolumns.h"
#include "components/grid/bandedtableview.h"

GridFilter::GridFilter(BandedGrid& grid)
    : QObject(&grid)
    , m_grid(grid)
{
    connect(&grid, &BandedGrid::columnFilterPicked, this, &GridFilter::applyPick);
    connect(&grid, &BandedGrid::customizeFilterRequested, this, [this] { editFilter(); });
}

void GridFilter::applyPick(int column, const ColumnFilterPick& pick)
{
    const Field field = view().layout().column(column).field;
    using Kind = ColumnFilterPick::Kind;
    if (pick.kind == Kind::Custom) {
        editColumnFilter(column);
        return;
    }
    FilterGroup group;
    switch (pick.kind) {
    case Kind::Blanks:
        group.items.push_back(FilterCondition {field, FilterOperator::Blank, {}});
        break;
    case Kind::NonBlanks:
        group.items.push_back(FilterCondition {field, FilterOperator::NotBlank, {}});
        break;
    case Kind::Value:
        if (const std::optional<FieldValue> value
            = view().filterColumns().parseValue(field, pick.value))
            group.items.push_back(FilterCondition {field, FilterOperator::Equal, {*value}});
        break;
    case Kind::All:
    case Kind::Custom:
        break;
    }
    view().setFilter(withColumnFilter(view().filter(), field, std::move(group)));
}

void GridFilter::prepare(QDialog& dialog)
{
    if (m_dialogHook)
        m_dialogHook(dialog);
}

void GridFilter::editColumnFilter(int column)
{
    const Field field = view().layout().column(column).field;
    const FilterGroup current = columnFilter(view().filter(), field);
    if (!CustomFilterDialog::canShow(current, field)) {
        editFilter();
        return;
    }
    CustomFilterDialog dialog(view().filterColumns(), field, m_grid.window());
    dialog.setFilter(current);
    prepare(dialog);
    if (dialog.exec() == QDialog::Accepted)
        view().setFilter(withColumnFilter(view().filter(), field, dialog.filter()));
}

void GridFilter::editFilter(const QString& file)
{
    FilterBuilderDialog dialog(view().filterColumns(), m_grid.window());
    dialog.setFilter(view().filter());
    dialog.setFileName(m_fileName);
    connect(&dialog, &FilterBuilderDialog::fileNameChosen, this,
        [this](const QString& name) { m_fileName = name; });
    if (!file.isEmpty())
        dialog.openFile(file);
    // "Apply" filters the grid at once; "OK" filters it and closes.
    connect(&dialog, &FilterBuilderDialog::applied, this,
        [this](const FilterExpression& filter) { view().setFilter(filter); });
    prepare(dialog);
    if (dialog.exec() == QDialog::Accepted)
        view().setFilter(dialog.filter());
}
