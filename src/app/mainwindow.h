#pragma once

#include <QMainWindow>

class BandedGrid;
class BandedTableView;
class ImportPlan;
struct ImportResult;
class GridSearchBox;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class SplitButton;
class StatisticsWindow;
class TDM1;
struct ChangeStep;
enum class ChangeOrigin : unsigned char;
class TFFQRSTSCAD;
class TFMFSCAD;

// The main window: the whole catalogue in the banded grid, and the commands
// to add, change, delete and print books and to leave. Closing it ends the
// program.
class TFFMAIN : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFFMAIN(TDM1& dm, QWidget* parent = nullptr);
    ~TFFMAIN() override;

    BandedGrid* cxGrid1;
    BandedTableView* cxGrid1DBTableView1;
    // Words typed here find books in the grid; Ctrl+F comes here.
    GridSearchBox* ECerca;
    QPushButton* BBInserisci;
    QPushButton* BBModifica;
    QPushButton* BBCancella;
    SplitButton* BBStampa;
    QPushButton* BBEsci;
    QPushButton* BBStatistiche;
    QMenu* PopupMenu1;
    QAction* StampaTOTALE1;
    QAction* StampaHTMLselezione1;
    // After the two designed items and a separator: the books the grid shows
    // out to a CSV file, and books in from one.
    QAction* EsportaCSVselezione1;
    QAction* ImportaCSV1;
    // Ctrl+S saves now; Ctrl+Z takes back the last change, Ctrl+Y (or
    // Ctrl+Shift+Z) makes it again.
    QAction* SalvaOra;
    QAction* Annulla;
    QAction* Ripeti;
    QAction* Cerca;

    // The address of the web link in the footer.
    static QString webAddress();

    // The forms created after this window, which its commands open.
    void setEntryForm(TFMFSCAD* form) { m_entryForm = form; }
    void setReportForm(TFFQRSTSCAD* form) { m_reportForm = form; }
    // The statistics window, once "Statistiche" has opened it.
    StatisticsWindow* statisticsWindow() const { return m_statisticsWindow; }

public slots:
    void FormShow();
    void BBInserisciClick();
    void BBModificaClick();
    void BBCancellaClick();
    void BBEsciClick();
    void BBStatisticheClick();
    void StampaTOTALE1Click();
    void StampaHTMLselezione1Click();
    void EsportaCSVselezione1Click();
    void ImportaCSV1Click();
    void SalvaOraClick();
    void AnnullaClick();
    void RipetiClick();

signals:
    // The window has closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool hasFocusedBook();
    void tellNoBookFocused();
    QWidget* makeHeader();
    QWidget* makeSearchStrip();
    QWidget* makeButtonColumn();
    QWidget* makeFooter();
    QPushButton* makeCommandButton(
        const char* name, const QString& caption, int top, QWidget* column);
    void makeShortcuts();
    void importBooks(const ImportPlan& plan);
    void tellImport(const ImportResult& result);
    void tellChange(const ChangeStep& step, ChangeOrigin origin);

    TDM1& m_dm;
    TFMFSCAD* m_entryForm = nullptr;
    TFFQRSTSCAD* m_reportForm = nullptr;
    StatisticsWindow* m_statisticsWindow = nullptr;
};
