#include "components/filter/filterbuilderdialog.h"

#include "components/filter/filterconditionrow.h"
#include "components/filter/filterfile.h"
#include "components/texts/componenttexts.h"
#include "data/error.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

using Path = FilterDraft::Path;

// Rows of the tree are made as they come into view, except the first ones.
constexpr int rowsMadeAtOnce = 50;
constexpr int kindRole = Qt::UserRole;
constexpr int pathRole = Qt::UserRole + 1;

QString pathText(const Path& path)
{
    QStringList parts;
    for (const int index : path)
        parts << QString::number(index);
    return parts.join(u'/');
}

Path parsePath(const QString& text)
{
    Path path;
    if (text.isEmpty())
        return path;
    for (const QStringView part : QStringView(text).split(u'/'))
        path.push_back(part.toInt());
    return path;
}

// The filter file types as Qt's file dialogs take them: each description with
// its patterns in parentheses.
QStringList nameFilters(const QString& types)
{
    const QStringList parts = types.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        filters << (description.trimmed().endsWith(u')') ? description
                                                         : description + u" (" + patterns + u')');
    }
    return filters;
}

} // namespace

FilterBuilderDialog::FilterBuilderDialog(FilterColumns columns, QWidget* parent)
    : QDialog(parent)
    , m_draft(std::move(columns))
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"conditions"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setIndentation(22);
    // Rows as wide as their fields, with a scroll bar when they do not fit.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->viewport()->installEventFilter(this);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &FilterBuilderDialog::makeRowsInView);
    // Rows not made yet take the height of the tallest fields they hold.
    m_rowHeight = QComboBox().sizeHint().height() + 2;

    auto* open = new QPushButton(componentText(u"&Open..."), this);
    open->setObjectName(u"open"_s);
    auto* save = new QPushButton(componentText(u"&Save As..."), this);
    save->setObjectName(u"saveAs"_s);
    auto* ok = new QPushButton(componentText(u"OK"), this);
    ok->setObjectName(u"ok"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(componentText(u"Cancel"), this);
    cancel->setObjectName(u"cancel"_s);
    auto* applyButton = new QPushButton(componentText(u"&Apply"), this);
    applyButton->setObjectName(u"apply"_s);
    for (QPushButton* button : {open, save, applyButton})
        button->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, &FilterBuilderDialog::chooseAndOpen);
    connect(save, &QPushButton::clicked, this, &FilterBuilderDialog::chooseAndSave);
    connect(ok, &QPushButton::clicked, this, &FilterBuilderDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FilterBuilderDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &FilterBuilderDialog::apply);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(applyButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    resize(780, 380);

    updateCaption();
    rebuild();
}

// --- The filter and its file

void FilterBuilderDialog::setFilter(const FilterExpression& filter)
{
    m_filter = filter;
    m_draft.load(filter);
    m_valueSources.clear(); // the rows may have changed since
    rebuild();
}

QString FilterBuilderDialog::fileName() const
{
    return m_fileName.isEmpty() ? componentText(u"untitled.flt") : m_fileName;
}

void FilterBuilderDialog::setFileName(const QString& name)
{
    m_fileName = name;
    updateCaption();
}

void FilterBuilderDialog::updateCaption()
{
    setWindowTitle(componentText(u"Filter builder") + u" - [" + fileName() + u']');
}

QString FilterBuilderDialog::fileTypes()
{
    return componentText(u"Filters (*.flt)|*.flt");
}

QString FilterBuilderDialog::chooseFile(FileAction action, const QString& suggested)
{
    if (m_chooser)
        return m_chooser(action, suggested);
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(nameFilters(fileTypes()));
    dialog.setDefaultSuffix(componentText(u"flt"));
    if (action == FileAction::Open) {
        dialog.setWindowTitle(componentText(u"Open an existing filter"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setWindowTitle(componentText(u"Save the active filter to file"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(suggested);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

void FilterBuilderDialog::openFile(const QString& path)
{
    const FilterExpression filter = FilterFile::load(path, m_draft.columns());
    m_draft.load(filter);
    setFileName(QFileInfo(path).fileName());
    emit fileNameChosen(m_fileName);
    rebuild();
}

bool FilterBuilderDialog::saveFile(const QString& path)
{
    const std::optional<FilterExpression> filter = m_draft.expression();
    if (!filter) {
        markInvalid();
        return false;
    }
    FilterFile::save(path, *filter);
    setFileName(QFileInfo(path).fileName());
    emit fileNameChosen(m_fileName);
    return true;
}

void FilterBuilderDialog::chooseAndOpen()
{
    const QString path = chooseFile(FileAction::Open, fileName());
    if (!path.isEmpty())
        openFile(path);
}

void FilterBuilderDialog::chooseAndSave()
{
    if (!m_draft.expression()) {
        markInvalid();
        return;
    }
    const QString path = chooseFile(FileAction::Save, fileName());
    if (!path.isEmpty())
        saveFile(path);
}

bool FilterBuilderDialog::apply()
{
    std::optional<FilterExpression> filter = m_draft.expression();
    if (!filter) {
        markInvalid();
        return false;
    }
    m_filter = std::move(*filter);
    emit applied(m_filter);
    return true;
}

void FilterBuilderDialog::accept()
{
    std::optional<FilterExpression> filter = m_draft.expression();
    if (!filter) {
        markInvalid();
        return;
    }
    m_filter = std::move(*filter);
    QDialog::accept();
}

// --- The tree

void FilterBuilderDialog::changeShape(const std::function<void()>& change)
{
    change();
    // The row whose menu asked for the change is still at work: the rows are
    // made anew once control is back in the event loop.
    QMetaObject::invokeMethod(this, &FilterBuilderDialog::rebuild, Qt::QueuedConnection);
}

void FilterBuilderDialog::rebuild()
{
    m_tree->clear();
    m_marking = false;
    // The items are made apart from the tree, which then takes them at once.
    Path path;
    auto* top = newItem(nullptr, RowKind::Group, path);
    addGroupRows(top, m_draft.root(), path);
    m_tree->addTopLevelItem(top);
    m_tree->expandAll();
    m_tree->doItemsLayout(); // places the items now, for the rows in view
    // A dialog not shown yet has no rows in view: the first ones are made
    // now, the others as they come into view.
    int made = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it && made < rowsMadeAtOnce; ++it, ++made)
        makeRow(*it);
    makeRowsInView();
}

QTreeWidgetItem* FilterBuilderDialog::newItem(
    QTreeWidgetItem* parent, RowKind kind, const Path& path) const
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
    item->setData(0, kindRole, int(kind));
    item->setData(0, pathRole, pathText(path));
    item->setSizeHint(0, QSize(0, m_rowHeight));
    return item;
}

void FilterBuilderDialog::addGroupRows(
    QTreeWidgetItem* parent, const FilterDraft::Group& group, Path& path)
{
    for (int i = 0; i < int(group.items.size()); ++i) {
        path.push_back(i);
        const auto* inner = std::get_if<FilterDraft::Group>(&group.items[std::size_t(i)].content);
        QTreeWidgetItem* item = newItem(parent, inner ? RowKind::Group : RowKind::Condition, path);
        if (inner)
            addGroupRows(item, *inner, path);
        path.pop_back();
    }
    newItem(parent, RowKind::Prompt, path);
}

void FilterBuilderDialog::makeRowsInView()
{
    const int bottom = m_tree->viewport()->height();
    for (QTreeWidgetItem* item = m_tree->itemAt(0, 0); item; item = m_tree->itemBelow(item)) {
        if (m_tree->visualItemRect(item).top() > bottom)
            break;
        makeRow(item);
    }
}

void FilterBuilderDialog::makeRow(QTreeWidgetItem* item)
{
    if (m_tree->itemWidget(item, 0))
        return;
    const Path path = parsePath(item->data(0, pathRole).toString());
    QWidget* row = nullptr;
    switch (RowKind(item->data(0, kindRole).toInt())) {
    case RowKind::Group:
        row = groupRow(path);
        break;
    case RowKind::Condition:
        row = conditionRow(path, item);
        break;
    case RowKind::Prompt:
        row = promptRow(path);
        break;
    }
    row->setProperty("path", item->data(0, pathRole));
    item->setSizeHint(0, row->sizeHint());
    m_tree->setItemWidget(item, 0, row);
}

bool FilterBuilderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize)
        makeRowsInView();
    return QDialog::eventFilter(watched, event);
}

QWidget* FilterBuilderDialog::menuButton(const Path& path)
{
    auto* button = new QToolButton;
    button->setObjectName(u"rowMenu"_s);
    button->setText(u"..."_s);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    const bool isGroup = m_draft.isGroup(path);
    // A condition's new neighbours go after it, a group's inside it at the end.
    const Path group = isGroup ? path : FilterDraft::parentOf(path);
    const int position = isGroup ? -1 : path.back() + 1;
    menu->addAction(componentText(u"Add &Condition"), this,
        [this, group, position] { changeShape([&] { m_draft.addCondition(group, position); }); });
    menu->addAction(componentText(u"Add &Group"), this,
        [this, group, position] { changeShape([&] { m_draft.addGroup(group, position); }); });
    if (!path.empty()) {
        menu->addSeparator();
        menu->addAction(componentText(u"&Remove Row"), this,
            [this, path] { changeShape([&] { m_draft.remove(path); }); });
    } else if (!m_draft.root().items.empty()) {
        menu->addSeparator();
        menu->addAction(
            componentText(u"Clear &All"), this, [this] { changeShape([&] { m_draft.clear(); }); });
    }
    button->setMenu(menu);
    return button;
}

QWidget* FilterBuilderDialog::groupRow(const Path& path)
{
    auto* row = new QWidget;
    row->setObjectName(u"groupRow"_s);
    QHBoxLayout* layout = filterBuilderRowLayout(row);
    layout->addWidget(menuButton(path));
    if (path.empty()) {
        auto* lead = new QLabel(componentText(u"Filter"), row);
        lead->setObjectName(u"lead"_s);
        layout->addWidget(lead);
    }
    auto* op = new QComboBox(row);
    op->setObjectName(u"groupOperator"_s);
    for (const GroupOperator kind :
        {GroupOperator::And, GroupOperator::Or, GroupOperator::NotAnd, GroupOperator::NotOr})
        op->addItem(groupOperatorName(kind), int(kind));
    op->setCurrentIndex(op->findData(int(m_draft.group(path).op)));
    connect(op, &QComboBox::currentIndexChanged, this, [this, path, op] {
        m_draft.setGroupOperator(path, GroupOperator(op->currentData().toInt()));
    });
    layout->addWidget(op);
    auto* caption = new QLabel(path.empty() ? componentText(u"<root>")
                                            : componentText(u"applies to the following conditions"),
        row);
    caption->setObjectName(u"groupCaption"_s);
    layout->addWidget(caption);
    layout->addStretch();
    return row;
}

QWidget* FilterBuilderDialog::promptRow(const Path& group)
{
    auto* row = new QWidget;
    row->setObjectName(u"promptRow"_s);
    QHBoxLayout* layout = filterBuilderRowLayout(row);
    auto* prompt = new QToolButton(row);
    prompt->setObjectName(u"addConditionPrompt"_s);
    prompt->setText(componentText(u"press the button to add a new condition"));
    prompt->setAutoRaise(true);
    prompt->setCursor(Qt::PointingHandCursor);
    QPalette palette = prompt->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Disabled, QPalette::Text));
    prompt->setPalette(palette);
    connect(prompt, &QToolButton::clicked, this,
        [this, group] { changeShape([&] { m_draft.addCondition(group); }); });
    layout->addWidget(prompt);
    layout->addStretch();
    return row;
}

QWidget* FilterBuilderDialog::conditionRow(const Path& path, QTreeWidgetItem* item)
{
    auto* row = new FilterConditionRow(
        m_draft, path, menuButton(path), [this](Field column) { return valueSource(column); });
    connect(row, &FilterConditionRow::fieldsChanged, this,
        [item, row] { item->setSizeHint(0, row->sizeHint()); });
    // A row that comes into view after the values were checked shows its mark.
    if (m_marking)
        row->showValidity();
    return row;
}

std::function<QStringList()> FilterBuilderDialog::valueSource(Field field)
{
    auto found = m_valueSources.find(int(field));
    if (found == m_valueSources.end()) {
        const FilterColumn* column = m_draft.columns().find(field);
        found = m_valueSources.insert(
            int(field), ValueBox::readOnce(column ? column->distinctValues : nullptr));
    }
    return *found;
}

void FilterBuilderDialog::markInvalid()
{
    m_marking = true;
    const QList<FilterConditionRow*> rows = m_tree->findChildren<FilterConditionRow*>();
    for (FilterConditionRow* row : rows)
        row->showValidity();
}
