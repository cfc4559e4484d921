/*
 * Shows the catalogue statistics for a grid as a summary line and three bar charts (groups of a
 * chosen column, publication years, price and cost), and lets the user copy, save, print or save
 * as PDF what they show. m_statistics only follows the catalogue while the window is shown:
 * showEvent turns following on and refreshes, and hideEvent turns it off unless the window was
 * only minimised. While following, every changed signal is folded into one queued refresh, which
 * fills the summary and all three charts. Clicks on a bar of the group or value chart become a
 * filter pick on the grid's column. Printing and PDF draw a page with freshly built charts rather
 * than the ones on screen.
 */
#include "app/statisticswindow.h"

#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridfilter.h"
#include "components/platform/platformfonts.h"
#include "components/platform/windowplacement.h"
#include "components/report/report.h"
#include "data/atomicfile.h"
#include "statistics/statisticstext.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Charts drawn on paper are laid out as on a screen of this resolution,
// then scaled to the paper.
constexpr double layoutDpi = 96;

// The same look with its fonts sized in pixels: a chart scaled onto paper
// scales them with it, where sizes in points would follow the printer's
// resolution instead.
ChartLook withPixelFonts(ChartLook look)
{
    // A font sized in pixels reports a point size of -1, so it is left alone; a 9 pt font becomes
    // 9 × 96 / 72 = 12 px.
    for (QFont* font : {&look.titleFont, &look.labelFont}) {
        if (font->pointSizeF() > 0)
            font->setPixelSize(int(std::lround(font->pointSizeF() * layoutDpi / 72)));
    }
    return look;
}

// Draws a chart laid out at a size in layout pixels into a box of the
// painter's device.
void renderChart(QPainter& painter, QChart* chart, const QRectF& box, double scale)
{
    // The scene takes ownership of the chart and deletes it when the scene goes out of scope, so
    // each chart handed in here lives only for this call.
    QGraphicsScene scene;
    scene.addItem(chart);
    // The chart is laid out at the box's size divided by scale and drawn back up to the box. With
    // a 300 dpi printer scale is about 3.125, so a 2000-pixel box lays the chart out at 640
    // pixels.
    chart->resize(box.size() / scale);
    // Laying out may turn the labels of an axis, which asks for another
    // layout: until the chart stands still.
    for (int pass = 0; pass < 4; ++pass) {
        // The loop stops at the first pass where there is no layout or the layout is already
        // activated, with at most four passes.
        QGraphicsLayout* layout = chart->layout();
        if (!layout || layout->isActivated())
            break;
        layout->activate();
    }
    // The source is the chart's own geometry, so its whole laid-out area fills the box with its
    // proportions kept.
    scene.render(&painter, box, chart->geometry(), Qt::KeepAspectRatio);
}

} // namespace

// --- StatisticsChartView

StatisticsChartView::StatisticsChartView(StatisticsChart* chart, QWidget* parent)
    : QChartView(chart, parent)
    , m_chart(chart)
{
    setRenderHint(QPainter::Antialiasing, false);
    // Tracking delivers mouseMoveEvent with no button held, which the cursor change over bars
    // needs.
    setMouseTracking(true);
    setMinimumSize(300, 180);
}

int StatisticsChartView::barUnder(QPoint point) const
{
    // The widget point goes through scene coordinates into the chart's own before barAt is asked.
    // A view that is not clickable never reports a bar, so it neither emits clicks nor shows the
    // hand cursor.
    return m_clickable ? m_chart->barAt(m_chart->mapFromScene(mapToScene(point))) : -1;
}

void StatisticsChartView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a bar is consumed; any other press, or a left press beside the bars,
    // goes to QChartView's default handling.
    const int bar = event->button() == Qt::LeftButton ? barUnder(event->pos()) : -1;
    if (bar < 0) {
        QChartView::mousePressEvent(event);
        return;
    }
    event->accept();
    emit barClicked(bar);
}

void StatisticsChartView::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(barUnder(event->pos()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QChartView::mouseMoveEvent(event);
}

// --- StatisticsWindow

StatisticsWindow::StatisticsWindow(BandedGrid& grid, Report* report, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_grid(grid)
    , m_report(report)
    , m_statistics(grid.view())
{
    setObjectName(u"Statistiche"_s);
    setWindowTitle(u"STATISTICHE"_s);
    setFont(designFont("MS Sans Serif", 8));
    // Closing only hides the window, so it and its statistics remain for showOrRaise to bring
    // back.
    setAttribute(Qt::WA_DeleteOnClose, false);

    const ChartLook look = ChartLook::ofGrid(grid.view());
    const RegionalSettings& settings = grid.view().table().regionalSettings();
    ChartLibri = new StatisticsChartView(new GroupChart(look, settings), this);
    ChartLibri->setObjectName(u"ChartLibri"_s);
    // Only the group and value charts are clickable, because only their bars map back to a group
    // of the column; the year chart stays inert.
    ChartLibri->setClickable(true);
    ChartAnni = new StatisticsChartView(new YearChart(look, settings), this);
    ChartAnni->setObjectName(u"ChartAnni"_s);
    ChartValore = new StatisticsChartView(new ValueChart(look, settings), this);
    ChartValore->setObjectName(u"ChartValore"_s);
    ChartValore->setClickable(true);
    // groupOf gives nothing for the "Altri" bar, and filterGridBy then does nothing.
    connect(ChartLibri, &StatisticsChartView::barClicked, this,
        [this](int bar) { filterGridBy(groupChart().groupOf(bar)); });
    connect(ChartValore, &StatisticsChartView::barClicked, this,
        [this](int bar) { filterGridBy(valueChart().groupOf(bar)); });

    LSommario = new QLabel(this);
    LSommario->setObjectName(u"LSommario"_s);
    LSommario->setWordWrap(true);
    LSommario->setFont(designFont("Tahoma", 9));
    LSommario->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LSommario->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LSommario->setMargin(4);
    // Room for three lines whatever the figures say: a line more or less
    // would lay the charts out anew at every change.
    LSommario->setFixedHeight(
        3 * LSommario->fontMetrics().lineSpacing() + 2 * 4 + 2 * LSommario->frameWidth());
    LSommario->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* libriPer = new QLabel(u"Libri per..."_s, this);
    CBLibriPer = new QComboBox(this);
    CBLibriPer->setObjectName(u"CBLibriPer"_s);
    // Each item carries its field as an int, which chooseColumn reads back to set the group field.
    for (const StatisticsText::GroupColumn& column : StatisticsText::groupColumns())
        CBLibriPer->addItem(QString::fromUtf16(column.caption), int(column.field));
    libriPer->setBuddy(CBLibriPer);
    connect(CBLibriPer, &QComboBox::currentIndexChanged, this, &StatisticsWindow::chooseColumn);

    auto* choice = new QHBoxLayout;
    choice->addWidget(libriPer);
    choice->addWidget(CBLibriPer);
    choice->addStretch(1);

    auto* charts = new QGridLayout;
    // The group chart spans both rows on the left, with years over value on the right, the same
    // arrangement paintPage uses on landscape paper.
    charts->addWidget(makeChartBox(ChartLibri, Chart::Groups), 0, 0, 2, 1);
    charts->addWidget(makeChartBox(ChartAnni, Chart::Years), 0, 1);
    charts->addWidget(makeChartBox(ChartValore, Chart::Value), 1, 1);
    charts->setColumnStretch(0, 1);
    charts->setColumnStretch(1, 1);

    auto command = [this](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    };
    BBStampa = command("BBStampa", u"Stampa..."_s);
    BBSalvaPdf = command("BBSalvaPdf", u"Salva PDF..."_s);
    BBChiudi = command("BBChiudi", u"Chiudi"_s);
    connect(BBStampa, &QPushButton::clicked, this, &StatisticsWindow::BBStampaClick);
    connect(BBSalvaPdf, &QPushButton::clicked, this, &StatisticsWindow::BBSalvaPdfClick);
    connect(BBChiudi, &QPushButton::clicked, this, &QWidget::close);
    // Without a report, printing and PDF are disabled; savePdf and BBStampaClick also return early
    // in that case.
    BBStampa->setEnabled(report != nullptr);
    BBSalvaPdf->setEnabled(report != nullptr);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(BBStampa);
    commands->addWidget(BBSalvaPdf);
    commands->addWidget(BBChiudi);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LSommario);
    layout->addLayout(choice);
    layout->addLayout(charts, 1);
    layout->addLayout(commands);

    connect(&m_statistics, &CatalogueStatistics::changed, this, &StatisticsWindow::scheduleRefresh);
    resize(1200, 820);
    // The window is bounded to 95% of the available area of the parent's screen, or of its own
    // screen when there is no parent. On 1366 × 768 that room is 1298 × 730, so the window becomes
    // 1200 × 730.
    if (const QScreen* shown = parent ? parent->screen() : screen()) {
        const QSize room = shown->availableGeometry().size() * 0.95;
        resize(size().boundedTo(room));
    }
}

StatisticsWindow::~StatisticsWindow() = default;

QWidget* StatisticsWindow::makeChartBox(StatisticsChartView* view, Chart chart)
{
    auto* box = new QWidget(this);
    auto* copy = new QPushButton(u"Copia"_s, box);
    copy->setObjectName(view->objectName() + u"Copia"_s);
    copy->setAutoDefault(false);
    auto* save = new QPushButton(u"Salva immagine..."_s, box);
    save->setObjectName(view->objectName() + u"Salva"_s);
    save->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, [this, chart] { copyChart(chart); });
    connect(save, &QPushButton::clicked, this, [this, chart] { saveChartAs(chart); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    return box;
}

// Any value other than Groups or Years falls through to the value view.
StatisticsChartView& StatisticsWindow::chartView(Chart chart) const
{
    switch (chart) {
    case Chart::Groups:
        return *ChartLibri;
    case Chart::Years:
        return *ChartAnni;
    case Chart::Value:
        break;
    }
    return *ChartValore;
}

GroupChart& StatisticsWindow::groupChart() const
{
    // ChartLibri is built around a GroupChart in the constructor, and the cast relies on that;
    // valueChart relies on ChartValore's ValueChart in the same way.
    return static_cast<GroupChart&>(ChartLibri->statisticsChart());
}

ValueChart& StatisticsWindow::valueChart() const
{
    return static_cast<ValueChart&>(ChartValore->statisticsChart());
}

void StatisticsWindow::showOrRaise()
{
    // An already visible window is only restored from minimised and brought forward, with no new
    // refresh.
    if (isVisible()) {
        if (isMinimized())
            setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
        return;
    }
    // The window is centred only when the statistics are not being followed, such as on a first
    // showing or after a close.
    if (!m_statistics.isFollowing() && parentWidget())
        centreOnScreen(*this, parentWidget()->screen());
    show();
    raise();
    activateWindow();
}

void StatisticsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Following must be on before refresh, which returns early otherwise.
    m_statistics.setFollowing(true);
    refresh();
}

void StatisticsWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window still shows on the task bar; a closed one is no
    // longer looked at.
    if (!isMinimized())
        m_statistics.setFollowing(false);
}

QString StatisticsWindow::columnCaption() const
{
    return StatisticsText::captionOf(m_statistics.groupField());
}

void StatisticsWindow::chooseColumn(int index)
{
    m_statistics.setGroupField(Field(CBLibriPer->itemData(index).toInt()));
}

void StatisticsWindow::scheduleRefresh()
{
    // Several changed signals arriving before the event loop runs produce a single queued refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &StatisticsWindow::refresh, Qt::QueuedConnection);
}

void StatisticsWindow::refresh()
{
    // The flag is cleared first, so a change arriving during or after this refresh schedules
    // another one.
    m_refreshPending = false;
    if (!m_statistics.isFollowing())
        return;
    const RegionalSettings& settings = m_grid.view().table().regionalSettings();
    LSommario->setText(StatisticsText::summaryLine(m_statistics.summary(), settings));
    // One ranking of GroupChart::bars groups is computed and shared by the group and value charts.
    const GroupRanking ranking = m_statistics.ranking(GroupChart::bars);
    groupChart().show(ranking, columnCaption());
    static_cast<YearChart&>(ChartAnni->statisticsChart()).show(m_statistics.years().buckets());
    valueChart().show(ranking, columnCaption());
}

// The same as picking the value in the column's filter drop-down.
void StatisticsWindow::filterGridBy(const std::optional<ValueGroup>& group)
{
    if (!group)
        return;
    // The pick targets the grid column that currently shows the statistics' group field. A blank
    // group becomes a Blanks pick; otherwise the statistics supply the value's filter text.
    const int column = m_grid.view().layout().columnOf(m_statistics.groupField());
    ColumnFilterPick pick;
    pick.kind = group->blank ? ColumnFilterPick::Kind::Blanks : ColumnFilterPick::Kind::Value;
    pick.value = m_statistics.filterText(*group);
    m_grid.filter().applyPick(column, pick);
}

// --- Pictures

QImage StatisticsWindow::chartImage(Chart chart) const
{
    // The image is the widget grabbed at its on-screen pixel size, so a larger window gives a
    // larger picture.
    return chartView(chart).grab().toImage();
}

QByteArray StatisticsWindow::chartSvg(Chart chart) const
{
    StatisticsChartView& view = chartView(chart);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // Size and view box both equal the widget's size, so one SVG unit matches one widget pixel,
    // declared at layoutDpi.
    svg.setResolution(int(layoutDpi));
    svg.setSize(view.size());
    svg.setViewBox(QRect(QPoint(0, 0), view.size()));
    svg.setTitle(view.chart()->title());
    QPainter painter(&svg);
    view.render(&painter);
    // The painter is ended so the generator finishes writing into the buffer before the bytes are
    // returned.
    painter.end();
    return bytes;
}

void StatisticsWindow::copyChart(Chart chart)
{
    QGuiApplication::clipboard()->setImage(chartImage(chart));
}

void StatisticsWindow::saveChart(Chart chart, const QString& path)
{
    QByteArray bytes;
    // The format follows the path's extension, case-insensitively; anything other than .svg is
    // written as PNG.
    if (path.endsWith(u".svg"_s, Qt::CaseInsensitive)) {
        bytes = chartSvg(chart);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        chartImage(chart).save(&buffer, "PNG");
    }
    writeFileAtomically(path, bytes);
}

namespace {

// The name of a file to write, asked in Italian, with the file's name
// suggested; empty when the user cancels. The filter chosen is told back.
QString askFileToWrite(QWidget* parent, const QString& title, const QString& suggested,
    const QStringList& filters, QString* chosenFilter = nullptr)
{
    QFileDialog dialog(parent, title);
    // The Qt dialog is used instead of the native one so the Italian labels set below take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog opens in the documents folder when it exists, or in the home folder otherwise.
    dialog.setDirectory(QDir(folder).exists() ? folder : QDir::homePath());
    dialog.selectFile(suggested);
    dialog.setLabelText(QFileDialog::LookIn, u"Cartella:"_s);
    dialog.setLabelText(QFileDialog::FileName, u"Nome del file:"_s);
    dialog.setLabelText(QFileDialog::FileType, u"Tipo di file:"_s);
    dialog.setLabelText(QFileDialog::Accept, u"Salva"_s);
    dialog.setLabelText(QFileDialog::Reject, u"Annulla"_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void StatisticsWindow::saveChartAs(Chart chart)
{
    QString filter;
    QString path
        = askFileToWrite(this, u"Salva immagine"_s, chartView(chart).chart()->title() + u".png"_s,
            {u"Immagine PNG (*.png)"_s, u"Disegno SVG (*.svg)"_s}, &filter);
    if (path.isEmpty())
        return;
    // The chosen filter only decides a missing suffix. For example, "grafico" under the SVG filter
    // becomes "grafico.svg", while "grafico.svg" under the PNG filter keeps its name and saveChart
    // writes SVG by the extension.
    const bool svg = filter.contains(u"*.svg"_s);
    const QString suffix = svg ? u".svg"_s : u".png"_s;
    if (!path.endsWith(u".png"_s, Qt::CaseInsensitive)
        && !path.endsWith(u".svg"_s, Qt::CaseInsensitive))
        path += suffix;
    saveChart(chart, path);
}

// --- The page

void StatisticsWindow::paintPage(QPainter& painter, const QRect& paper) const
{
    const bool landscape = paper.width() > paper.height();
    // Millimetres are derived from the paper's width taken as A4, 210 mm upright or 297 mm on its
    // side. The area then keeps 10 mm margins.
    const double perMm = paper.width() / (landscape ? 297.0 : 210.0);
    const QRectF area = QRectF(paper).adjusted(10 * perMm, 10 * perMm, -10 * perMm, -10 * perMm);
    painter.save();
    painter.fillRect(paper, Qt::white);

    QFont title = designFont("Tahoma", 14, true);
    painter.setFont(title);
    painter.setPen(QColor(0, 0, 138));
    const QRectF titleBox(area.left(), area.top(), area.width(), 9 * perMm);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, windowTitle());

    painter.setFont(designFont("Tahoma", 9));
    painter.setPen(Qt::black);
    const QRectF textBox(area.left(), titleBox.bottom() + 2 * perMm, area.width(), area.height());
    // The wrapped summary's real height is measured so the charts start 4 mm below its last line.
    const QRectF summary = painter.boundingRect(textBox, Qt::TextWordWrap, LSommario->text());
    painter.drawText(summary, Qt::TextWordWrap, LSommario->text());

    // The charts below, as on screen on paper lying on its side: the books
    // by value on one side, the years over the value on the other; on
    // upright paper one above the other, each as wide as the page.
    const QRectF charts(area.left(), summary.bottom() + 4 * perMm, area.width(),
        area.bottom() - summary.bottom() - 4 * perMm);
    const double gap = 4 * perMm;
    QRectF groups, years, value;
    if (landscape) {
        const double half = (charts.width() - gap) / 2;
        groups = QRectF(charts.left(), charts.top(), half, charts.height());
        const double halfHeight = (charts.height() - gap) / 2;
        years = QRectF(groups.right() + gap, charts.top(), half, halfHeight);
        value = QRectF(years.left(), years.bottom() + gap, half, halfHeight);
    } else {
        // On upright paper, the height left after two gaps is shared 42%, 26% and 32% among
        // groups, years and value.
        const double free = charts.height() - 2 * gap;
        groups = QRectF(charts.left(), charts.top(), charts.width(), free * 0.42);
        years = QRectF(charts.left(), groups.bottom() + gap, charts.width(), free * 0.26);
        value = QRectF(charts.left(), years.bottom() + gap, charts.width(), free * 0.32);
    }
    // Pixel-sized fonts grow with the chart when it is scaled onto paper.
    const ChartLook look = withPixelFonts(ChartLook::ofGrid(m_grid.view()));
    const RegionalSettings& settings = m_grid.view().table().regionalSettings();
    // Device pixels per layout pixel: pixels per millimetre × 25.4 gives the device's dpi, divided
    // by the 96 of the layout.
    const double scale = perMm * 25.4 / layoutDpi;
    const GroupRanking ranking = m_statistics.ranking(GroupChart::bars);
    {
        // New charts are built for the page, so the views on screen are not touched; renderChart's
        // scene deletes each one afterwards.
        auto* chart = new GroupChart(look, settings);
        chart->show(ranking, columnCaption());
        renderChart(painter, chart, groups, scale);
    }
    {
        auto* chart = new YearChart(look, settings);
        chart->show(m_statistics.years().buckets());
        renderChart(painter, chart, years, scale);
    }
    {
        auto* chart = new ValueChart(look, settings);
        chart->show(ranking, columnCaption());
        renderChart(painter, chart, value, scale);
    }
    painter.restore();
}

void StatisticsWindow::savePdf(const QString& path)
{
    if (!m_report)
        return;
    m_report->writeDrawnPageAsPdf(
        path, windowTitle(),
        [this](QPainter& painter, const QRect& paper) { paintPage(painter, paper); }, this);
}

void StatisticsWindow::BBStampaClick()
{
    if (!m_report)
        return;
    m_report->printDrawnPage(
        windowTitle(), [this](QPainter& painter, const QRect& paper) { paintPage(painter, paper); },
        this);
}

void StatisticsWindow::BBSalvaPdfClick()
{
    QString path
        = askFileToWrite(this, u"Salva PDF"_s, u"Statistiche.pdf"_s, {u"Documento PDF (*.pdf)"_s});
    if (path.isEmpty())
        return;
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    savePdf(path);
}
