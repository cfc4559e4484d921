#pragma once

#include "components/filter/filterdraft.h"
#include "components/filter/valuebox.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;

// One condition of the filter builder's tree as a row of fields: the row's
// menu, the column, the operator, the value fields the operator takes (none,
// one, two joined by "and", or a list that grows and shrinks) and the mark
// of an invalid value. Each change of a field edits the condition at the
// row's place in the draft.
class FilterConditionRow : public QWidget
{
    Q_OBJECT

public:
    // The values a column's value fields offer.
    using ValueSources = std::function<ValueBox::Source(Field column)>;

    // The row takes the menu button and puts it first. The draft must
    // outlive the row.
    FilterConditionRow(FilterDraft& draft, FilterDraft::Path path, QWidget* menu,
        ValueSources sources, QWidget* parent = nullptr);

    const FilterDraft::Path& path() const { return m_path; }
    // Shows the mark of an invalid value while a value does not suit the
    // column, and hides it otherwise.
    void showValidity();

signals:
    // The value fields were made anew: the row's size may have changed.
    void fieldsChanged();

private:
    const FilterDraft::Condition& condition() const { return m_draft.condition(m_path); }
    void showOperators();
    void showValues();
    void addValueBox(int index, const ValueBox::Source& source);
    void addListButtons();
    void columnChosen();
    void operatorChosen();
    void valueTyped(int index, const QString& text);

    FilterDraft& m_draft;
    const FilterDraft::Path m_path;
    ValueSources m_sources;
    QComboBox* m_column = nullptr;
    QComboBox* m_operator = nullptr;
    QWidget* m_values = nullptr;
    QHBoxLayout* m_valueLayout = nullptr;
    QLabel* m_invalid = nullptr;
};

// The layout that every row of the filter builder's tree has.
QHBoxLayout* filterBuilderRowLayout(QWidget* row);
