#pragma once

#include "app/fieldlink.h"
#include "exchange/duplicatenotice.h"

#include <QDialog>
#include <QPoint>
#include <QRect>

#include <optional>
#include <span>
#include <variant>
#include <vector>

class BevelPanel;
class CatalogueTable;
class DataControl;
class DataSource;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class ElidedLabel;
class EntryLookup;
class IsbnLookup;
class NotesMemo;
class QLabel;
class QPushButton;

// The book entry dialog. In insert mode it adds a continuous series of new
// books, one after the other, until the user leaves; in modify mode it
// changes the table's current book and closes when the change is confirmed.
// Its edits show and change the table's pending row directly; the notes box
// is copied to and from the notes field by the dialog. Whenever it closes,
// a new row or change not confirmed is abandoned.
class TFMFSCAD : public QDialog
{
    Q_OBJECT

public:
    enum TEditMode { emInsert = 1, emModify = 2 };

    explicit TFMFSCAD(CatalogueTable& scadData, QWidget* parent = nullptr);
    ~TFMFSCAD() override;

    // The mode set by the operation that opened the dialog.
    TEditMode EditMode = emInsert;
    // The message of the last failed check; emptied at every check.
    QString ValidationMessage;
    // The control that receives the focus after a failed check.
    QWidget* ValidationControl = nullptr;

    DataSource* DataSource1;
    BevelPanel* Panel1;
    BevelPanel* Panel2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    DBEdit* EBarcode;
    DBEdit* ETitolo;
    DBEdit* EAutore;
    DBEdit* ECasaEdi;
    DBEdit* EArgomento;
    DBDateEdit* EDPubblica;
    DBEdit* ECollana;
    DBEdit* ENPagine;
    DBEdit* ELingua;
    DBComboBox* CBFormato;
    DBEdit* EPrezzo;
    DBEdit* ECosto;
    NotesMemo* MENote;
    QPushButton* BBInserisci;
    QPushButton* BBEsci;
    // Below the buttons: another book with the same code, or the same title
    // and author, and a wrong ISBN check digit. A notice, never a question.
    ElidedLabel* NoticeLine;

    // The on-line catalogues in which "Codice" is looked up; none leaves the
    // dialog without a look-up.
    void setBookLookup(IsbnLookup* lookup);
    EntryLookup* bookLookup() const { return m_lookup; }

    // Show the dialog modally in its mode; return when it has closed.
    void OpenForInsert();
    // Works on the table's current row, which the caller has made sure exists.
    void OpenForModify();

    // True when the entry may be stored; without check, only resets the
    // message.
    bool ValidateEntry(bool check);

    // The controls on the dialog's panel, in the order they are made, which
    // is the tab order of those that take the focus.
    struct Control;
    static std::span<const Control> controls();
    // The control made from a row of the table, and its label.
    QWidget* widget(const Control& control) const;
    QLabel* label(const Control& control) const;

    // The books by code and by title and author that the notice looks up;
    // made ready when the dialog is shown.
    const DuplicateIndex& duplicates() const { return m_notice.index(); }

public slots:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void FormClose();
    // A key pressed in one of the dialog's edits that confirm with the Insert
    // key (sender): Insert confirms the entry, as "Conferma" does.
    void DBComboBox3KeyDown(QObject* sender, int key);

public:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeControls();
    void make(const Control& control);
    QLabel* makeLabel(const Control& control);
    void make(DBEdit*& edit, const Control& control);
    void make(DBDateEdit*& editor, const Control& control);
    void make(DBComboBox*& box, const Control& control);
    void make(NotesMemo*& memo, const Control& control);
    void make(BevelPanel*& strip, const Control& control);
    void make(QPushButton*& button, const Control& control);
    void startEntry();
    void openModally(TEditMode mode);
    void makeNoticeLine();
    void updateNotice();

    CatalogueTable& m_table;
    std::vector<DataControl*> m_dataControls;
    DuplicateNotice m_notice;
    EntryLookup* m_lookup;
};

// A row of the dialog's table of controls.
struct TFMFSCAD::Control
{
    // The label at the left of a field's control.
    struct Label
    {
        QLabel* TFMFSCAD::*member = nullptr; // none for other controls
        const char* name = nullptr;
        const char* caption = nullptr;
        QPoint at;
        bool wraps = false;
    };
    // The member that holds the control; its type is the kind of control.
    using Member
        = std::variant<DBEdit * TFMFSCAD::*, DBDateEdit * TFMFSCAD::*, DBComboBox * TFMFSCAD::*,
            NotesMemo * TFMFSCAD::*, BevelPanel * TFMFSCAD::*, QPushButton * TFMFSCAD::*>;

    Label label;
    Member member;
    const char* name = nullptr;
    // The field a data control shows.
    std::optional<Field> field;
    QRect geometry;
    // How an edit turns letters, and whether the Insert key in it confirms
    // the entry.
    LetterCase letterCase = LetterCase::AsTyped;
    bool insertConfirms = false;
    // The choices of a combo box.
    std::span<const char* const> choices;
    // A button's caption and what it does.
    const char* caption = nullptr;
    void (TFMFSCAD::*clicked)() = nullptr;
};
