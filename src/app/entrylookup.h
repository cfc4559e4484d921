#pragma once

#include "lookup/scandetector.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class CatalogueTable;
class IsbnLookup;
class LookupJob;
class QLabel;
class QPushButton;
class QShortcut;
class TFMFSCAD;
struct FoundBook;
struct LookupResult;

// The look-up of a book by its ISBN in the entry dialog. Enter in "Codice"
// holding an ISBN, F3 anywhere in the dialog, or the button "Cerca" right of
// "Codice" asks the on-line catalogues; a line below the buttons tells how
// it goes. The dialog stays usable meanwhile. The answer fills only the
// fields that are empty or hold a new book's defaults, each through its
// edit's own input rules; a reply that comes after the book was confirmed or
// left, or after "Codice" changed, is dropped. A code scanned into "Codice"
// (quick keys ended by Enter or Tab) is looked up the same way, and the
// answer moves the focus on to the first field still empty.
class EntryLookup : public QObject
{
    Q_OBJECT

public:
    // The line's texts.
    static QString searchingText();
    static QString notFoundText();
    static QString unreachableText();
    static QString wrongCheckDigitText();
    static QString notAnIsbnText();
    static QString foundText(const QString& source);
    static QString otherTitleText(const QString& title);

    EntryLookup(TFMFSCAD& dialog, CatalogueTable& table);
    ~EntryLookup() override;

    // The catalogues to ask; none, or one switched off, leaves the dialog as
    // it was: no button, no key, nothing sent.
    void setLookup(IsbnLookup* lookup);
    bool isAvailable() const;

    QPushButton* button() const { return m_button; }
    QLabel* line() const { return m_line; }
    // The whole text of the line, which shows it shortened when it is long.
    const QString& lineText() const { return m_lineText; }
    bool isSearching() const { return !m_job.isNull(); }

    // What F3 and "Cerca" do: look up the code in "Codice".
    void lookUpCode();

    // A book is shown for entry, or the dialog closes: a look-up under way
    // is dropped and the line emptied.
    void entryStarted();
    void entryEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Asked { ByCommand, ByEnter, ByScanEndedWithTab };
    // Starts a look-up of the code when it is an ISBN; false when the code is
    // no ISBN and nothing was said.
    bool start(Asked asked);
    void drop();
    void answered(const LookupResult& result);
    void fill(const FoundBook& book);
    bool titleDiffers(const FoundBook& book) const;
    void focusFirstEmptyField();
    void setLine(const QString& text);
    void codeEdited();

    TFMFSCAD& m_dialog;
    CatalogueTable& m_table;
    IsbnLookup* m_lookup = nullptr;
    QPushButton* m_button;
    QLabel* m_line;
    QShortcut* m_shortcut;
    // "Codice", whose keys are watched.
    QObject* m_code;
    QString m_lineText;
    QPointer<LookupJob> m_job;
    // Where the focus was left when the look-up started, and what that
    // control held: the answer moves the focus on only when the user has not.
    QPointer<QWidget> m_focusLeftAt;
    QString m_focusLeftText;
    ScanDetector m_scan;
    QElapsedTimer m_clock;
};
