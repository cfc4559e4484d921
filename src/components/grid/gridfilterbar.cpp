#include "components/grid/gridfilterbar.h"

#include "components/texts/componenttexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

GridFilterBar::GridFilterBar(QWidget* parent)
    : QWidget(parent)
    , m_enabled(new QCheckBox(this))
    , m_text(new QLabel(this))
    , m_search(new QLabel(this))
    , m_customize(new QPushButton(componentText(u"Customize..."), this))
    , m_repeated(new QLabel(this))
    , m_showAll(new QPushButton(u"Mostra tutti"_s, this))
{
    setObjectName(u"FilterBar"_s);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Midlight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_enabled);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_search);
    layout->addWidget(m_customize);
    layout->addWidget(m_repeated);
    layout->addWidget(m_showAll);
    m_text->setTextFormat(Qt::PlainText);
    m_search->setTextFormat(Qt::PlainText);
    m_search->setObjectName(u"SearchShown"_s);
    m_search->hide();
    m_customize->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_repeated->setTextFormat(Qt::PlainText);
    m_repeated->setObjectName(u"RepeatedValues"_s);
    m_showAll->setObjectName(u"ShowAll"_s);
    m_showAll->setToolTip(u"Mostra di nuovo tutti i libri"_s);
    m_showAll->setFocusPolicy(Qt::NoFocus);
    m_repeated->hide();
    m_showAll->hide();
    // The bar is worked with the mouse: Tab goes from the grid to the next
    // control of the window.
    m_enabled->setFocusPolicy(Qt::NoFocus);
    m_customize->setFocusPolicy(Qt::NoFocus);
    connect(m_enabled, &QCheckBox::toggled, this, &GridFilterBar::enabledToggled);
    connect(m_customize, &QPushButton::clicked, this, &GridFilterBar::customizeClicked);
    connect(m_showAll, &QPushButton::clicked, this, &GridFilterBar::showAllClicked);
}

void GridFilterBar::show(const QString& text, bool enabled)
{
    const QSignalBlocker quiet(m_enabled);
    m_enabled->setChecked(enabled);
    m_text->setText(text.isEmpty() ? componentText(u"<Filter is Empty>") : text);
    m_customize->setText(componentText(u"Customize..."));
    m_enabled->setVisible(true);
    m_text->setVisible(true);
    static_cast<QBoxLayout*>(layout())->setStretchFactor(m_search, 0);
    setVisible(true);
}

void GridFilterBar::showWithoutFilter()
{
    m_enabled->setVisible(false);
    m_text->setVisible(false);
    static_cast<QBoxLayout*>(layout())->setStretchFactor(m_search, 1);
    m_customize->setText(componentText(u"Customize..."));
    setVisible(true);
}

void GridFilterBar::setSearch(const QString& search)
{
    m_search->setText(u"Cerca: \u00AB%1\u00BB"_s.arg(search));
    m_search->setVisible(!search.isEmpty());
}

void GridFilterBar::showRepeated(const QString& text)
{
    m_repeated->setText(text);
    m_repeated->setVisible(!text.isEmpty());
    m_showAll->setVisible(!text.isEmpty());
}
