#include "app/mainwindow.h"

#include "app/application.h"
#include "app/entrydialog.h"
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
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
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
    BBStampa->setDropDownMenu(PopupMenu1);

    connect(BBInserisci, &QPushButton::clicked, this, &TFFMAIN::BBInserisciClick);
    connect(BBModifica, &QPushButton::clicked, this, &TFFMAIN::BBModificaClick);
    connect(BBCancella, &QPushButton::clicked, this, &TFFMAIN::BBCancellaClick);
    connect(BBEsci, &QPushButton::clicked, this, &TFFMAIN::BBEsciClick);
    connect(BBStatistiche, &QPushButton::clicked, this, &TFFMAIN::BBStatisticheClick);
    connect(StampaTOTALE1, &QAction::triggered, this, &TFFMAIN::StampaTOTALE1Click);
    connect(StampaHTMLselezione1, &QAction::triggered, this, &TFFMAIN::StampaHTMLselezione1Click);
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
// group row; the commands then do nothing, as on an empty catalogue.
bool TFFMAIN::hasFocusedBook() const
{
    return m_dm.ScadData.recordCount() > 0 && cxGrid1DBTableView1->focusedBook() != NoRow;
}

void TFFMAIN::BBModificaClick()
{
    if (!m_entryForm || !hasFocusedBook())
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

} // namespace

void TFFMAIN::tellChange(const TableChange& change, ChangeOrigin origin)
{
    switch (origin) {
    case ChangeOrigin::User:
        if (change.kind == TableChange::Kind::Delete) {
            statusBar()->showMessage(
                u"Cancellato \"%1\". Ctrl+Z lo ripristina."_s.arg(change.title()));
        } else {
            statusBar()->clearMessage();
        }
        return;
    case ChangeOrigin::Undo:
        statusBar()->showMessage(u"Annullato: %1. Ctrl+Y per ripetere."_s.arg(
            changeText(change.inverse().kind, change.title())));
        return;
    case ChangeOrigin::Redo:
        statusBar()->showMessage(u"Ripetuto: %1."_s.arg(changeText(change.kind, change.title())));
        return;
    }
}

void TFFMAIN::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
