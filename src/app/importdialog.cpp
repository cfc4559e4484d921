/*
 * A dialog that lets the user set how a CSV file is read (separator, encoding, header row) and
 * which catalogue field each file column goes into. The ImportPlan holds all of these choices; the
 * dialog only writes choices into it and reads its columns and preview back. Changing the layout
 * rebuilds both the column table and the preview. Changing a single field mapping rebuilds only
 * the preview. The constructor ends by filling everything once from the plan.
 */
#include "app/importdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The fields as the grid names them.
QString caption(Field field)
{
    // Fields without an Italian caption here (Note, NumScad, RecId) fall back to the name from
    // their field definition.
    switch (field) {
    case Field::Barcode:
        return u"Codice"_s;
    case Field::Titolo:
        return u"Titolo"_s;
    case Field::Autore:
        return u"Autore"_s;
    case Field::Casaedi:
        return u"Casa editrice"_s;
    case Field::Argomento:
        return u"Argomento"_s;
    case Field::AnnoPubblicazione:
        return u"Data pubblicazione"_s;
    case Field::Collana:
        return u"Collana"_s;
    case Field::NPagine:
        return u"N.Pagine"_s;
    case Field::Lingua:
        return u"Lingua"_s;
    case Field::Formato:
        return u"Formato"_s;
    case Field::Prezzo:
        return u"Prezzo"_s;
    case Field::Costo:
        return u"Costo"_s;
    case Field::Note:
    case Field::NumScad:
    case Field::RecId:
        break;
    }
    return fieldDef(field).nameString();
}

// The first item of every field box. It carries no data, so fieldChosen turns it into no field.
const QString notImported = u"(non importare)"_s;
// Width cap in pixels for preview columns. The outcome column gets twice this, 440.
constexpr int widestPreviewColumn = 220;

// A value of the file on one line, short enough for a cell.
QString cellValue(const QString& value)
{
    // CR LF is replaced before the lone CR and LF, so that one break gives one mark and not two.
    // Example: "a\r\nb" becomes "a ↵ b". A value of 100 characters keeps its first 80, followed by
    // an ellipsis.
    constexpr qsizetype longest = 80;
    QString line = value;
    line.replace(u"\r\n"_s, u" \u21B5 "_s);
    line.replace(u'\n', u" \u21B5 "_s);
    line.replace(u'\r', u" \u21B5 "_s);
    return line.size() > longest ? line.first(longest) + u"\u2026"_s : line;
}

QString fieldNames(const std::vector<Field>& fields)
{
    QStringList names;
    for (const Field field : fields)
        names << caption(field);
    return names.join(u", "_s);
}

// What the import does with a row, as the preview says it.
QString outcome(const ImportRow& row)
{
    // An error takes precedence over emptiness. Only a row that is added lists its notes, which
    // are joined by "; ".
    if (row.error)
        return u"non aggiunta: "_s + *row.error;
    if (row.empty)
        return u"non aggiunta: nessun valore nelle colonne da importare"_s;
    QStringList notes;
    if (!row.cut.empty())
        notes << u"testo tagliato in "_s + fieldNames(row.cut);
    if (!row.replaced.empty())
        notes << u"\"?\" per caratteri non rappresentabili in "_s + fieldNames(row.replaced);
    if (row.unclosedQuote)
        notes << u"virgolette non chiuse: letta fino a fine riga"_s;
    return notes.isEmpty() ? u"aggiunta"_s : u"aggiunta; "_s + notes.join(u"; "_s);
}

} // namespace

ImportDialog::ImportDialog(
    ImportPlan& plan, const QString& fileName, const RegionalSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_plan(plan)
    , m_settings(settings)
    , m_separator(new QComboBox(this))
    , m_encoding(new QComboBox(this))
    , m_header(new QCheckBox(u"La prima riga contiene i nomi delle colonne"_s, this))
    , m_columns(new QTableWidget(this))
    , m_preview(new QTableWidget(this))
    , m_summary(new QLabel(this))
    , m_import(new QPushButton(u"Importa"_s, this))
{
    setObjectName(u"ImportDialog"_s);
    setWindowTitle(u"Importa CSV - "_s + QFileInfo(fileName).fileName());
    resize(920, 640);

    m_separator->setObjectName(u"Separator"_s);
    // The item data is the separator character, and layoutChanged finds the plan's separator by
    // this data.
    m_separator->addItem(u"; (punto e virgola)"_s, QChar(u';'));
    m_separator->addItem(u", (virgola)"_s, QChar(u','));
    m_separator->addItem(u"TAB (tabulazione)"_s, QChar(u'\t'));
    m_encoding->setObjectName(u"Encoding"_s);
    // Each encoding is stored as an int, so layoutChanged can find the plan's encoding with
    // findData.
    for (const CsvEncoding encoding :
        {CsvEncoding::Utf8, CsvEncoding::Windows1252, CsvEncoding::Utf16})
        m_encoding->addItem(CsvText::name(encoding), int(encoding));
    m_header->setObjectName(u"HasHeader"_s);

    auto* options = new QHBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(u"&Separatore:"_s, m_separator);
    form->addRow(u"&Codifica:"_s, m_encoding);
    options->addLayout(form);
    options->addWidget(m_header, 1, Qt::AlignBottom);

    m_columns->setObjectName(u"Columns"_s);
    m_columns->setColumnCount(3);
    m_columns->setHorizontalHeaderLabels(
        {u"Colonna del file"_s, u"Primo valore"_s, u"Campo del catalogo"_s});
    m_columns->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_columns->verticalHeader()->hide();
    m_columns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_columns->setSelectionMode(QAbstractItemView::NoSelection);

    m_preview->setObjectName(u"Preview"_s);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->setWordWrap(false);

    auto* columnsBox = new QWidget(this);
    auto* columnsLayout = new QVBoxLayout(columnsBox);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->addWidget(new QLabel(u"Colonne del file e campi in cui vanno:"_s, columnsBox));
    columnsLayout->addWidget(m_columns);
    auto* previewBox = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(new QLabel(
        u"Anteprima delle prime %1 righe, come saranno lette:"_s.arg(previewRows), previewBox));
    previewLayout->addWidget(m_preview);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(columnsBox);
    split->addWidget(previewBox);

    m_summary->setObjectName(u"Summary"_s);
    m_summary->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    m_import->setObjectName(u"Importa"_s);
    buttons->addButton(m_import, QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(u"Annulla"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"Annulla"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(split, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);

    // While layoutChanged sets the boxes from the plan they emit change signals. m_filling keeps
    // those signals from writing the same values back into the plan and starting layoutChanged
    // again.
    connect(m_separator, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) {
            m_plan.setSeparator(m_separator->currentData().toChar());
            layoutChanged();
        }
    });
    connect(m_encoding, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling) {
            m_plan.setEncoding(CsvEncoding(m_encoding->currentData().toInt()));
            layoutChanged();
        }
    });
    connect(m_header, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_filling) {
            m_plan.setHasHeader(checked);
            layoutChanged();
        }
    });
    // Fills the boxes, the column table and the preview from the plan's initial state.
    layoutChanged();
}

QComboBox* ImportDialog::fieldBox(int column) const
{
    // Row N of the column table is file column N, and its third cell holds that column's field
    // box.
    return qobject_cast<QComboBox*>(m_columns->cellWidget(column, 2));
}

// The layout's boxes show the plan's, and the columns and the preview are
// read anew.
void ImportDialog::layoutChanged()
{
    m_filling = true;
    const CsvLayout& layout = m_plan.layout();
    m_separator->setCurrentIndex(m_separator->findData(layout.separator));
    m_encoding->setCurrentIndex(m_encoding->findData(int(layout.encoding)));
    m_header->setChecked(layout.hasHeader);
    m_filling = false;
    fillColumns();
    fillPreview();
}

void ImportDialog::fillColumns()
{
    // Clearing first deletes the old items and field boxes, so that every row gets built anew for
    // the new column count.
    m_columns->setRowCount(0);
    const int count = m_plan.columnCount();
    m_columns->setRowCount(count);
    const std::vector<Field>& fields = importableFields();
    for (int c = 0; c < count; ++c) {
        // Relies on columnNames and sampleValues having at least columnCount entries each.
        m_columns->setItem(c, 0, new QTableWidgetItem(m_plan.columnNames()[std::size_t(c)]));
        m_columns->setItem(
            c, 1, new QTableWidgetItem(cellValue(m_plan.sampleValues()[std::size_t(c)])));
        auto* box = new QComboBox(m_columns);
        box->setObjectName(u"Field%1"_s.arg(c + 1));
        box->addItem(notImported);
        for (const Field field : fields)
            box->addItem(caption(field), int(field));
        const std::optional<Field> mapped = m_plan.mapping().columns[std::size_t(c)].field;
        // A file column with no field shows "(non importare)". The index is set before the signal
        // is connected, so that filling the box does not call fieldChosen.
        box->setCurrentIndex(mapped ? box->findData(int(*mapped)) : 0);
        // Each box carries its own column number c, so the plan knows which file column the user
        // changed.
        connect(box, &QComboBox::currentIndexChanged, this,
            [this, c](int index) { fieldChosen(c, index); });
        m_columns->setCellWidget(c, 2, box);
    }
    m_columns->resizeColumnToContents(0);
    m_columns->resizeColumnToContents(2);
}

void ImportDialog::fieldChosen(int column, int index)
{
    const QVariant chosen = fieldBox(column)->itemData(index);
    // Setting one field leaves the column table as it is and refreshes only the preview.
    m_plan.setField(column, chosen.isValid() ? std::optional(Field(chosen.toInt())) : std::nullopt);
    fillPreview();
}

void ImportDialog::fillPreview()
{
    std::vector<Field> shown;
    // Only the fields that at least one file column maps to get a preview column, in the order of
    // importableFields.
    for (const Field field : importableFields()) {
        if (!m_plan.mapping().columnsOf(field).empty())
            shown.push_back(field);
    }
    // The outcome comes first, so that it is seen without scrolling; a row
    // that adds no book shows what was read of it all the same.
    QStringList headers {u"Riga"_s, u"Esito"_s};
    for (const Field field : shown)
        headers << caption(field);
    m_preview->clear();
    m_preview->setColumnCount(int(headers.size()));
    m_preview->setHorizontalHeaderLabels(headers);
    const std::vector<ImportRow> rows = m_plan.preview(previewRows);
    m_preview->setRowCount(int(rows.size()));
    const QColor refused(255, 220, 220);
    for (int r = 0; r < int(rows.size()); ++r) {
        const ImportRow& row = rows[std::size_t(r)];
        m_preview->setItem(r, 0, new QTableWidgetItem(QString::number(row.line)));
        auto* said = new QTableWidgetItem(outcome(row));
        said->setToolTip(said->text());
        m_preview->setItem(r, 1, said);
        for (std::size_t k = 0; k < shown.size(); ++k) {
            // Of a refused row, only its texts: its numbers and dates were not
            // all read.
            const bool readWhole
                = row.addsBook() || (row.error && fieldDef(shown[k]).kind == FieldKind::Text);
            const QString value
                = readWhole ? ImportPlan::shownValue(row.book, shown[k], m_settings) : QString();
            auto* item = new QTableWidgetItem(cellValue(value));
            item->setToolTip(value);
            m_preview->setItem(r, int(k) + 2, item);
        }
        // Every cell of the row was set above, so item(r, c) exists for every column here.
        if (!row.addsBook()) {
            for (int c = 0; c < m_preview->columnCount(); ++c)
                m_preview->item(r, c)->setBackground(refused);
        }
    }
    // Long texts leave room for the other columns and the outcome; the tool
    // tip shows them whole.
    m_preview->resizeColumnsToContents();
    // Each column first takes its content width, then the width is capped. A 600-pixel title
    // shrinks to 220, while a 90-pixel year stays at 90.
    for (int c = 0; c < m_preview->columnCount(); ++c) {
        const int widest = c == 1 ? 2 * widestPreviewColumn : widestPreviewColumn;
        m_preview->setColumnWidth(c, std::min(m_preview->columnWidth(c), widest));
    }
    // The plan must map at least one column to a field before the import button is enabled; the
    // summary says why when it is not.
    const bool mapped = m_plan.mapping().mapsAnything();
    m_import->setEnabled(mapped);
    m_summary->setText(mapped
            ? u"\"Importa\" aggiunge un libro nuovo per ogni riga che si puo' leggere; poi "
              "dice quante righe sono state aggiunte e quali no."_s
            : u"Nessuna colonna va in un campo del catalogo: sceglierne almeno una."_s);
}
