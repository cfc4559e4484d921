#include "components/filter/filterconditionrow.h"

#include "components/texts/componenttexts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Replaces the widgets of a layout; the old ones go once their events are
// done, since one of them may be the sender of the change.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

QHBoxLayout* filterBuilderRowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    return layout;
}

FilterConditionRow::FilterConditionRow(FilterDraft& draft, FilterDraft::Path path, QWidget* menu,
    ValueSources sources, QWidget* parent)
    : QWidget(parent)
    , m_draft(draft)
    , m_path(std::move(path))
    , m_sources(std::move(sources))
{
    setObjectName(u"conditionRow"_s);
    QHBoxLayout* layout = filterBuilderRowLayout(this);
    layout->addWidget(menu);

    m_column = new QComboBox(this);
    m_column->setObjectName(u"column"_s);
    for (const FilterColumn& c : m_draft.columns().columns())
        m_column->addItem(c.caption, int(c.field));
    m_column->setCurrentIndex(m_column->findData(int(condition().column)));
    m_operator = new QComboBox(this);
    m_operator->setObjectName(u"operator"_s);
    m_values = new QWidget(this);
    m_values->setObjectName(u"values"_s);
    m_valueLayout = new QHBoxLayout(m_values);
    m_valueLayout->setContentsMargins(0, 0, 0, 0);
    m_valueLayout->setSpacing(4);
    m_invalid = new QLabel(componentText(u"Invalid value"), this);
    m_invalid->setObjectName(u"invalidValue"_s);
    m_invalid->setStyleSheet(u"color: #c00000"_s);
    m_invalid->hide();
    layout->addWidget(m_column);
    layout->addWidget(m_operator);
    layout->addWidget(m_values);
    layout->addWidget(m_invalid);
    layout->addStretch();

    showOperators();
    showValues();
    connect(m_column, &QComboBox::currentIndexChanged, this, &FilterConditionRow::columnChosen);
    connect(m_operator, &QComboBox::currentIndexChanged, this, &FilterConditionRow::operatorChosen);
}

void FilterConditionRow::showValidity()
{
    m_invalid->setVisible(!m_draft.isConditionValid(m_path));
}

// The operators the column offers, the condition's one chosen.
void FilterConditionRow::showOperators()
{
    const QSignalBlocker blocker(m_operator);
    m_operator->clear();
    for (const FilterOperator op : FilterDraft::operatorsFor(condition().column))
        m_operator->addItem(operatorName(op), int(op));
    m_operator->setCurrentIndex(m_operator->findData(int(condition().op)));
}

void FilterConditionRow::showValues()
{
    clearLayout(m_valueLayout);
    const FilterDraft::Condition& shown = condition();
    const ValueBox::Source source = m_sources(shown.column);
    const Arity arity = operatorInfo(shown.op).arity;
    for (int i = 0; i < shown.values.size(); ++i) {
        if (i == 1 && arity == Arity::Two)
            m_valueLayout->addWidget(new QLabel(componentText(u"and"), m_values));
        addValueBox(i, source);
    }
    if (arity == Arity::List)
        addListButtons();
    // Fields made while the row is on screen would show only once control
    // is back in the event loop, and take no room until then: they show now,
    // so that the row's size counts them.
    for (int i = 0; i < m_valueLayout->count(); ++i)
        m_valueLayout->itemAt(i)->widget()->show();
    m_invalid->hide();
    emit fieldsChanged();
}

void FilterConditionRow::addValueBox(int index, const ValueBox::Source& source)
{
    auto* box = new ValueBox(source, m_values);
    box->setObjectName(u"value"_s);
    box->setProperty("index", index);
    box->setEditText(condition().values[index]);
    connect(box, &QComboBox::editTextChanged, this,
        [this, index](const QString& text) { valueTyped(index, text); });
    m_valueLayout->addWidget(box);
}

// "+" and "-" beside the values of a list: one more value, or one fewer.
void FilterConditionRow::addListButtons()
{
    auto* more = new QToolButton(m_values);
    more->setObjectName(u"addValue"_s);
    more->setText(u"+"_s);
    auto* fewer = new QToolButton(m_values);
    fewer->setObjectName(u"removeValue"_s);
    fewer->setText(u"\u2212"_s);
    fewer->setEnabled(condition().values.size() > 1);
    m_valueLayout->addWidget(more);
    m_valueLayout->addWidget(fewer);
    connect(more, &QToolButton::clicked, this, [this] {
        m_draft.addListValue(m_path);
        showValues();
    });
    connect(fewer, &QToolButton::clicked, this, [this] {
        m_draft.removeListValue(m_path);
        showValues();
    });
}

void FilterConditionRow::columnChosen()
{
    m_draft.setColumn(m_path, Field(m_column->currentData().toInt()));
    showOperators();
    showValues();
}

void FilterConditionRow::operatorChosen()
{
    m_draft.setOperator(m_path, FilterOperator(m_operator->currentData().toInt()));
    showValues();
}

void FilterConditionRow::valueTyped(int index, const QString& text)
{
    m_draft.setValue(m_path, index, text);
    // A marked condition loses its mark once its values suit.
    if (m_invalid->isVisible())
        m_invalid->setVisible(!m_draft.isConditionValid(m_path));
}
