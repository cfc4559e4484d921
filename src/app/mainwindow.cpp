#include "app/mainwindow.h"

#include "app/application.h"
#include "app/entrydialog.h"
#include "app/gridexport.h"
#include "app/importdialog.h"
#include "app/maingrid.h"
#include "app/shellopen.h"
#include "app/statisticswindow.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridsearchbox.h"
#include "components/platform/busyprogress.h"
#include "components/platform/fittedpicture.h"
#include "components/platform/linklabel.h"
#include "components/platform/platformfonts.h"
#include "components/platform/splitbutton.h"
#include "components/platform/windowplacement.h"
#include "data/changejournal.h"
#include "data/datamodule.h"
#include "data/error.h"
#include "listings/html/htmllisting.h"
#include "listings/report/catalogreport.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// The pictures of the program live in the application library; they are
// registered before the first window uses them.
static void registerResources()
{
    Q_INIT_RESOURCE(app);
}

namespace {

// The column of command buttons. The buttons stand at fixed places; the
// column is never made shorter than its lowest button and a margin as wide as
// the one above the first, so that every button shows whole.
class ButtonColumn : public QFrame
{
public:
    using QFrame::QFrame;

    QSize minimumSizeHint() const override
    {
        const QRect buttons = childrenRect();
        if (buttons.isEmpty())
            return QFrame::minimumSizeHint();
        return {buttons.right() + 1 + buttons.left(), buttons.bottom() + 1 + buttons.top()};
    }
};

// A panel with a lowered bevel of the given width, in the light 3D colour.
template<class Panel = QFrame>
Panel* bevelPanel(const char* name, int bevel, QWidget* parent)
{
    auto* panel = new Panel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(bevel);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Midlight);
    return panel;
}

} // namespace

TFFMAIN::TFFMAIN(TDM1& dm, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
{
    registerResources();
    setObjectName(u"FFMAIN"_s);
    setWindowTitle(Application::title());
    setFont(designFont("MS Sans Serif", 8));
    setBackgroundRole(QPalette::Button);
    placeOnScreen(*this, {966, 587}, screen());

    cxGrid1DBTableView1 = new BandedTableView(dm.ScadData, this);
    configureMainGrid(*cxGrid1DBTableView1);
    cxGrid1 = new BandedGrid(*cxGrid1DBTableView1, this);
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1->setAccessibleName(u"Catalogo dei libri"_s);
    connect(cxGrid1, &BandedGrid::noBookFocused, this, &TFFMAIN::tellNoBookFocused);

    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    central->setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    auto* gridSide = new QVBoxLayout;
    gridSide->setSpacing(0);
    gridSide->addWidget(makeSearchStrip());
    gridSide->addWidget(cxGrid1, 1);
    middle->addLayout(gridSide, 1);
    middle->addWidget(makeButtonColumn());
    layout->addLayout(middle, 1);
    layout->addWidget(makeFooter());
    setCentralWidget(central);

    setTabOrder(ECerca, cxGrid1);
    setTabOrder(cxGrid1, BBInserisci);
    setTabOrder(BBInserisci, BBModifica);
    setTabOrder(BBModifica, BBCancella);
    setTabOrder(BBCancella, BBStampa);
    setTabOrder(BBStampa, BBEsci);
    setTabOrder(BBEsci, BBStatistiche);
    makeShortcuts();
}

// The statistics window follows the grid's view: it goes first.
TFFMAIN::~TFFMAIN()
{
    delete m_statisticsWindow;
}

void TFFMAIN::makeShortcuts()
{
    auto command = [this](const char* name, const QList<QKeySequence>& keys) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        addAction(action);
        return action;
    };
    SalvaOra = command("SalvaOra", {QKeySequence(Qt::CTRL | Qt::Key_S)});
    Annulla = command("Annulla", {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    Ripeti = command("Ripeti",
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(SalvaOra, &QAction::triggered, this, &TFFMAIN::SalvaOraClick);
    connect(Annulla, &QAction::triggered, this, &TFFMAIN::AnnullaClick);
    connect(Ripeti, &QAction::triggered, this, &TFFMAIN::RipetiClick);
    Cerca = command("Cerca", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    connect(Cerca, &QAction::triggered, this, [this] {
        ECerca->setFocus(Qt::ShortcutFocusReason);
        ECerca->selectAll();
    });
    // The status line tells what a deletion, an undo or a redo did.
    statusBar()->setObjectName(u"StatusLine"_s);
    statusBar()->setSizeGripEnabled(false);
    connect(&m_dm.journal(), &ChangeJournal::changeMade, this, &TFFMAIN::tellChange);
    // The folder of the catalogue in use, for a person who keeps more than one.
    auto* folder
        = new QLabel(u"Catalogo: %1"_s.arg(QDir::toNativeSeparators(m_dm.ProgramDir)), statusBar());
    folder->setObjectName(u"CatalogFolder"_s);
    statusBar()->addPermanentWidget(folder);
    // Said once: the catalogue was read in forms of dates and amounts other
    // than the present settings'.
    if (!m_dm.formsNote().isEmpty())
        statusBar()->showMessage(m_dm.formsNote());
}

QString TFFMAIN::webAddress()
{
    return u"www.tomario.example"_s;
}

QWidget* TFFMAIN::makeHeader()
{
    QFrame* header = bevelPanel("Panel1", 3, this);
    header->setFixedHeight(89);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(3, 3, 3, 3);
    // On a screen too narrow for the designed width the picture gives up
    // width, scaled down; the captions keep theirs.
    auto* banner = new FittedPicture(QPixmap(u":/tomario/banner.png"_s), header);
    banner->setObjectName(u"Image1"_s);
    banner->setAccessibleName(u"TOMARIO"_s);
    layout->addWidget(banner, 1);

    auto* box = new QWidget(header);
    box->setFixedWidth(168);
    auto* captions = new QVBoxLayout(box);
    captions->setContentsMargins(2, 2, 2, 2);
    captions->setSpacing(2);
    auto caption = [box](const char* name, const char* text, const QFont& f) {
        auto* label = new QLabel(QString::fromLatin1(text), box);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(f);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        label->setForegroundRole(QPalette::Highlight);
        return label;
    };
    QLabel* libri = caption("Label1", "LIBRI", designFont("Tahoma", 12, true));
    libri->setFixedHeight(39);
    captions->addWidget(libri);
    captions->addWidget(caption("Label2", "Versione free 1.0", designFont("Tahoma", 11)));
    layout->addWidget(box);
    return header;
}

// A slim strip above the grid: the search box, whose first focus makes the
// search ready, with a progress window where that takes long.
QWidget* TFFMAIN::makeSearchStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(u"SearchStrip"_s);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setSpacing(6);
    auto* label = new QLabel(u"Cerca:"_s, strip);
    label->setObjectName(u"LabelCerca"_s);
    ECerca = new GridSearchBox(*cxGrid1DBTableView1, cxGrid1, strip);
    ECerca->setMinimumWidth(160);
    ECerca->setMaximumWidth(360);
    label->setBuddy(ECerca);
    ECerca->setPreparation([this] {
        BusyProgress progress(u"Preparazione della ricerca..."_s, this);
        cxGrid1DBTableView1->prepareSearch(
            [&progress](int percent) { progress.setPercent(percent); });
    });
    layout->addWidget(label);
    layout->addWidget(ECerca, 1);
    layout->addStretch(1);
    return strip;
}

QPushButton* TFFMAIN::makeCommandButton(
    const char* name, const QString& caption, int top, QWidget* column)
{
    QPushButton* button = qstrcmp(name, "BBStampa") == 0 ? new SplitButton(caption, column)
                                                         : new QPushButton(caption, column);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(8, top, 121, 33);
    button->setFont(designFont("Tahoma", 11));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(this);
    QPalette colors = button->palette();
    colors.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(colors);
    return button;
}

QWidget* TFFMAIN::makeButtonColumn()
{
    QFrame* column = bevelPanel<ButtonColumn>("Panel2", 2, this);
    column->setFrameStyle(QFrame::Box | QFrame::Sunken);
    column->setFixedWidth(142);
    BBInserisci = makeCommandButton("BBInserisci", u"Inserisci"_s, 8, column);
    BBModifica = makeCommandButton("BBModifica", u"Modifica"_s, 40, column);
    BBCancella = makeCommandButton("BBCancella", u"Cancella"_s, 72, column);
    BBStampa = static_cast<SplitButton*>(makeCommandButton("BBStampa", u"Stampa"_s, 104, column));
    BBEsci = makeCommandButton("BBEsci", u"Esci"_s, 160, column);
    BBStatistiche = makeCommandButton("BBStatistiche", u"Statistiche"_s, 200, column);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    StampaTOTALE1 = PopupMenu1->addAction(u"Stampa TOTALE"_s);
    StampaTOTALE1->setObjectName(u"StampaTOTALE1"_s);
    StampaHTMLselezione1 = PopupMenu1->addAction(u"Stampa HTML (selezione)"_s);
    StampaHTMLselezione1->setObjectName(u"StampaHTMLselezione1"_s);
    PopupMenu1->addSeparator();
    EsportaCSVselezione1 = PopupMenu1->addAction(u"Esporta CSV (selezione)"_s);
    EsportaCSVselezione1->setObjectName(u"EsportaCSVselezione1"_s);
    ImportaCSV1 = PopupMenu1->addAction(u"Importa CSV..."_s);
    ImportaCSV1->setObjectName(u"ImportaCSV1"_s);
    BBStampa->setDropDownMenu(PopupMenu1);

    connect(BBInserisci, &QPushButton::clicked, this, &TFFMAIN::BBInserisciClick);
    connect(BBModifica, &QPushButton::clicked, this, &TFFMAIN::BBModificaClick);
    connect(BBCancella, &QPushButton::clicked, this, &TFFMAIN::BBCancellaClick);
    connect(BBEsci, &QPushButton::clicked, this, &TFFMAIN::BBEsciClick);
    connect(BBStatistiche, &QPushButton::clicked, this, &TFFMAIN::BBStatisticheClick);
    connect(StampaTOTALE1, &QAction::triggered, this, &TFFMAIN::StampaTOTALE1Click);
    connect(StampaHTMLselezione1, &QAction::triggered, this, &TFFMAIN::StampaHTMLselezione1Click);
    connect(EsportaCSVselezione1, &QAction::triggered, this, &TFFMAIN::EsportaCSVselezione1Click);
    connect(ImportaCSV1, &QAction::triggered, this, &TFFMAIN::ImportaCSV1Click);
    return column;
}

QWidget* TFFMAIN::makeFooter()
{
    QFrame* footer = bevelPanel("Panel3", 3, this);
    footer->setFixedHeight(49);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);

    auto* credit = new QLabel(u"TOMARIO - il catalogo dei tuoi libri"_s, footer);
    credit->setObjectName(u"Label3"_s);
    credit->setFont(designFont("MS Sans Serif", 12));
    credit->setAlignment(Qt::AlignCenter);
    credit->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QPalette black = credit->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    credit->setPalette(black);
    layout->addWidget(credit, 1);

    auto* linkBox = new QWidget(footer);
    linkBox->setFixedWidth(226);
    auto* linkLayout = new QHBoxLayout(linkBox);
    linkLayout->setContentsMargins(4, 0, 4, 0);
    auto* link = new LinkLabel(webAddress(), linkBox);
    link->setObjectName(u"cxHyperLinkEdit1"_s);
    QFont linkFont = designFont("MS Sans Serif", 12);
    linkFont.setUnderline(true);
    link->setFont(linkFont);
    link->setAlignment(Qt::AlignCenter);
    linkLayout->addWidget(link);
    connect(
        link, &LinkLabel::activated, this, [](const QUrl& url) { QDesktopServices::openUrl(url); });
    layout->addWidget(linkBox);
    layout->addSpacing(4);

    QFrame* rightBox = bevelPanel("Panel4", 1, footer);
    rightBox->setFixedWidth(170);
    for (const char* caption : {"?", "i"}) {
        auto* hidden = new QPushButton(QString::fromLatin1(caption), rightBox);
        hidden->hide();
    }
    layout->addWidget(rightBox);
    return footer;
}

void TFFMAIN::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

// The focus mark shows from the start, as after a Tab.
void TFFMAIN::FormShow()
{
    setAttribute(Qt::WA_KeyboardFocusChange);
    BBInserisci->setFocus(Qt::TabFocusReason);
}

// No button is a default button: Enter, like the space bar, presses the
// button that has the focus, and only that one.
bool TFFMAIN::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// Makes the row that was current when it was made current again when it
// ends, wherever that row went meanwhile.
class ReturnToCurrentRow
{
public:
    explicit ReturnToCurrentRow(CatalogueTable& table)
        : m_table(table)
        , m_bookmark(table.remember())
    { }
    ~ReturnToCurrentRow()
    {
        m_table.returnTo(m_bookmark);
        m_table.forget(m_bookmark);
    }
    ReturnToCurrentRow(const ReturnToCurrentRow&) = delete;
    ReturnToCurrentRow& operator=(const ReturnToCurrentRow&) = delete;

private:
    CatalogueTable& m_table;
    Bookmark m_bookmark;
};

} // namespace

void TFFMAIN::BBInserisciClick()
{
    if (!m_entryForm)
        return;
    ReturnToCurrentRow current(m_dm.ScadData);
    m_entryForm->OpenForInsert();
}

// The book the commands act on: the grid's focused book, which is the
// table's current row. None when the grid shows no book or its focus is on a
// group row: the commands then do nothing, and the status line says why. On
// an empty catalogue they do nothing and say nothing.
bool TFFMAIN::hasFocusedBook()
{
    if (m_dm.ScadData.recordCount() == 0)
        return false;
    if (cxGrid1DBTableView1->focusedBook() != NoRow)
        return true;
    tellNoBookFocused();
    return false;
}

void TFFMAIN::tellNoBookFocused()
{
    statusBar()->showMessage(u"Selezionare un libro"_s);
}

void TFFMAIN::BBModificaClick()
{
    if (!hasFocusedBook() || !m_entryForm)
        return;
    ReturnToCurrentRow current(m_dm.ScadData);
    m_entryForm->OpenForModify();
}

void TFFMAIN::BBCancellaClick()
{
    CatalogueTable& table = m_dm.ScadData;
    if (!hasFocusedBook())
        return;
    QMessageBox question(QMessageBox::Question, u"Confirm"_s,
        u"Confermi cancellazione nominativo ?"_s, QMessageBox::Yes | QMessageBox::No);
    question.setObjectName(u"ConfirmDelete"_s);
    // The buttons keep their English texts whatever language Qt speaks.
    question.button(QMessageBox::Yes)->setText(u"&Yes"_s);
    question.button(QMessageBox::No)->setText(u"&No"_s);
    question.setDefaultButton(QMessageBox::Yes);
    question.setEscapeButton(QMessageBox::No);
    Application::fitCaption(question);
    if (question.exec() == QMessageBox::Yes)
        table.remove();
}

void TFFMAIN::BBEsciClick()
{
    close();
}

// The window is made at the first press and kept; a press while it is open
// brings it to the front.
void TFFMAIN::BBStatisticheClick()
{
    if (!m_statisticsWindow) {
        if (m_dm.ScadData.recordCount() == 0)
            return;
        m_statisticsWindow = new StatisticsWindow(
            *cxGrid1, m_reportForm ? &m_reportForm->report() : nullptr, this);
    }
    m_statisticsWindow->showOrRaise();
}

void TFFMAIN::StampaTOTALE1Click()
{
    if (m_dm.ScadData.recordCount() == 0 || !m_reportForm)
        return;
    m_reportForm->PreviewReport();
}

void TFFMAIN::StampaHTMLselezione1Click()
{
    // The filter plays no part here: with every book filtered out the page
    // still shows the headers.
    if (m_dm.ScadData.recordCount() == 0)
        return;
    try {
        BusyProgress progress(u"Scrittura della pagina HTML..."_s, this);
        WriteHtmlListing(m_dm.ProgramDir + HtmlListFileName, *cxGrid1DBTableView1,
            [&progress](int percent) { progress.setPercent(percent); });
    } catch (const Error& error) {
        Application::showErrorBox(error.message());
        return;
    } catch (const std::exception& error) {
        Application::showErrorBox(QString::fromLocal8Bit(error.what()));
        return;
    }
    ShellOpen(HtmlListFileName, QString(), m_dm.ProgramDir, 5);
}

// --- Books out to a CSV file and in from one

namespace {

constexpr const char* csvFilter = "File CSV (*.csv);;Tutti i file (*)";
constexpr const char* importFilter = "File CSV o di testo (*.csv *.tsv *.txt);;Tutti i file (*)";

// A file dialog the tests can find: the name of its kind, the folder or file
// it proposes.
QString askFile(QWidget* parent, const char* name, const QString& caption, const QString& proposed,
    const char* filter, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, caption, proposed, QString::fromLatin1(filter));
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(
        mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (mode == QFileDialog::AcceptSave)
        dialog.setDefaultSuffix(u"csv"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// At most this many rows of each kind are listed; the rest are counted.
constexpr std::size_t listedRows = 1000;

template<typename Rows, typename TextOf>
void listRows(QStringList& lines, const QString& heading, const Rows& rows, TextOf textOf)
{
    if (rows.empty())
        return;
    lines << heading;
    for (std::size_t k = 0; k < rows.size() && k < listedRows; ++k)
        lines << textOf(rows[k]);
    if (rows.size() > listedRows)
        lines << u"... e altre %1 righe"_s.arg(rows.size() - listedRows);
    lines << QString();
}

QString rowCount(std::size_t count, const char* one, const char* many)
{
    return count == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(count);
}

} // namespace

void TFFMAIN::EsportaCSVselezione1Click()
{
    if (m_dm.ScadData.recordCount() == 0)
        return;
    const QString path = askFile(this, "ExportFileDialog", u"Esporta CSV (selezione)"_s,
        m_dm.ProgramDir + u"LibrLst.csv"_s, csvFilter, QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    try {
        BusyProgress progress(u"Scrittura del file CSV..."_s, this);
        GridExport::writeFile(
            path, *cxGrid1DBTableView1, [&progress](int percent) { progress.setPercent(percent); });
    } catch (const Error& error) {
        Application::showErrorBox(error.message());
        return;
    }
    statusBar()->showMessage(
        u"Esportati %1 libri in \"%2\"."_s.arg(cxGrid1DBTableView1->dataRowCount())
            .arg(QDir::toNativeSeparators(path)));
}

void TFFMAIN::ImportaCSV1Click()
{
    const QString path = askFile(this, "ImportFileDialog", u"Importa CSV"_s, m_dm.ProgramDir,
        importFilter, QFileDialog::AcceptOpen);
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw Error(u"Cannot open file \"%1\". %2"_s.arg(
                QDir::toNativeSeparators(path), systemErrorText(file.errorString())));
        }
        bytes = ImportPlan::readDevice(file);
    } catch (const Error& error) {
        Application::showErrorBox(error.message());
        return;
    }
    ImportPlan plan(std::move(bytes), m_dm.ScadData.regionalSettings());
    if (const std::optional<QString> problem = plan.problem()) {
        Application::showMessage(problem->endsWith(u'.') ? *problem : *problem + u'.');
        return;
    }
    ImportDialog dialog(plan, path, m_dm.ScadData.regionalSettings(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    importBooks(plan);
}

// Every row of the file read, then its books added in one go: one change,
// which one Ctrl+Z takes back.
void TFFMAIN::importBooks(const ImportPlan& plan)
{
    ImportResult result;
    try {
        BusyProgress progress(u"Importazione dei libri..."_s, this);
        result = plan.readAll(
            m_dm.newKey(), [&progress](int percent) { progress.setPercent(percent * 3 / 4); });
        m_dm.ScadData.appendRows(result.books);
    } catch (const Error& error) {
        Application::showErrorBox(error.message());
        return;
    }
    tellImport(result);
}

// How many books were added, and the rows to tell of, each with its line.
void TFFMAIN::tellImport(const ImportResult& result)
{
    QStringList summary;
    summary << (result.books.empty()
            ? u"Nessun libro aggiunto."_s
            : rowCount(result.books.size(), "Aggiunto 1 libro.", "Aggiunti %1 libri."));
    if (!result.unreadable.empty()) {
        summary << rowCount(result.unreadable.size(),
            "1 riga non letta: per essa non e' stato aggiunto nessun libro.",
            "%1 righe non lette: per esse non e' stato aggiunto nessun libro.");
    }
    if (!result.empty.empty()) {
        summary << rowCount(result.empty.size(),
            "1 riga senza valori nelle colonne importate non e' stata aggiunta.",
            "%1 righe senza valori nelle colonne importate non sono state aggiunte.");
    }
    if (!result.cut.empty()) {
        summary << rowCount(result.cut.size(),
            "1 riga con testi tagliati alla lunghezza dei campi.",
            "%1 righe con testi tagliati alla lunghezza dei campi.");
    }
    if (!result.replaced.empty()) {
        summary << rowCount(result.replaced.size(),
            "1 riga con caratteri che il catalogo non puo' contenere, scritti come \"?\".",
            "%1 righe con caratteri che il catalogo non puo' contenere, scritti come \"?\".");
    }
    if (!result.unclosedQuotes.empty()) {
        summary << rowCount(result.unclosedQuotes.size(),
            "1 riga con virgolette non chiuse, letta fino a fine riga.",
            "%1 righe con virgolette non chiuse, lette fino a fine riga.");
    }
    if (!result.books.empty())
        summary << u"Ctrl+Z toglie tutti i libri importati."_s;

    QStringList lines;
    const auto noted
        = [](const ImportNote& note) { return u"Riga %1: %2"_s.arg(note.line).arg(note.text); };
    const auto line = [](int at) { return u"Riga %1"_s.arg(at); };
    listRows(lines, u"Righe non lette:"_s, result.unreadable, noted);
    listRows(lines, u"Righe senza valori da importare:"_s, result.empty, line);
    listRows(lines, u"Righe aggiunte con testi tagliati:"_s, result.cut, noted);
    listRows(lines, u"Righe aggiunte con caratteri scritti come \"?\":"_s, result.replaced, noted);
    listRows(lines, u"Righe con virgolette non chiuse:"_s, result.unclosedQuotes, line);

    QDialog report(this);
    report.setObjectName(u"ImportReport"_s);
    report.setWindowTitle(Application::title());
    auto* layout = new QVBoxLayout(&report);
    auto* text = new QLabel(summary.join(u'\n'), &report);
    text->setObjectName(u"ImportSummary"_s);
    layout->addWidget(text);
    if (!lines.isEmpty()) {
        auto* list = new QPlainTextEdit(lines.join(u'\n').trimmed(), &report);
        list->setObjectName(u"ImportRows"_s);
        list->setReadOnly(true);
        list->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(list, 1);
        report.resize(640, 420);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &report);
    connect(buttons, &QDialogButtonBox::accepted, &report, &QDialog::accept);
    layout->addWidget(buttons);
    report.exec();
}

void TFFMAIN::SalvaOraClick()
{
    try {
        m_dm.saveNow();
    } catch (const Error& error) {
        Application::showErrorBox(error.message());
        return;
    }
    statusBar()->showMessage(u"Catalogo salvato."_s);
}

void TFFMAIN::AnnullaClick()
{
    if (!m_dm.journal().canUndo()) {
        statusBar()->showMessage(u"Nessuna modifica da annullare."_s);
        return;
    }
    try {
        m_dm.journal().undo();
    } catch (const Error& error) {
        Application::showErrorBox(error.message());
    }
}

void TFFMAIN::RipetiClick()
{
    if (!m_dm.journal().canRedo()) {
        statusBar()->showMessage(u"Nessuna modifica da ripetere."_s);
        return;
    }
    try {
        m_dm.journal().redo();
    } catch (const Error& error) {
        Application::showErrorBox(error.message());
    }
}

namespace {

// "cancellazione di "TITOLO"" and the like, for the change as the user made it.
QString changeText(TableChange::Kind kind, const QString& title)
{
    switch (kind) {
    case TableChange::Kind::Insert:
        return u"inserimento di \"%1\""_s.arg(title);
    case TableChange::Kind::Delete:
        return u"cancellazione di \"%1\""_s.arg(title);
    case TableChange::Kind::Update:
        break;
    }
    return u"modifica di \"%1\""_s.arg(title);
}

// A step of several changes is an import: its books came in together, or
// went out together when it was taken back.
QString stepText(const ChangeStep& step)
{
    if (step.isSingle())
        return changeText(step.changes.front().kind, step.changes.front().title());
    const qsizetype count = qsizetype(step.changes.size());
    return step.changes.front().kind == TableChange::Kind::Insert
        ? u"importazione di %1 libri"_s.arg(count)
        : u"rimozione dei %1 libri importati"_s.arg(count);
}

} // namespace

void TFFMAIN::tellChange(const ChangeStep& step, ChangeOrigin origin)
{
    if (step.changes.empty())
        return;
    switch (origin) {
    case ChangeOrigin::User:
        if (step.isSingle() && step.changes.front().kind == TableChange::Kind::Delete) {
            statusBar()->showMessage(
                u"Cancellato \"%1\". Ctrl+Z lo ripristina."_s.arg(step.changes.front().title()));
        } else if (!step.isSingle()) {
            statusBar()->showMessage(
                u"Importati %1 libri. Ctrl+Z li toglie tutti."_s.arg(step.changes.size()));
        } else {
            statusBar()->clearMessage();
        }
        return;
    case ChangeOrigin::Undo:
        statusBar()->showMessage(
            u"Annullato: %1. Ctrl+Y per ripetere."_s.arg(stepText(step.inverse())));
        return;
    case ChangeOrigin::Redo:
        statusBar()->showMessage(u"Ripetuto: %1."_s.arg(stepText(step)));
        return;
    }
}

void TFFMAIN::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
