// The entry dialog's notice of a book already in the catalogue, and of a
// wrong ISBN check digit: it follows what is typed and every change of the
// catalogue, and never stands in the way of "Conferma".
#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "app/mainwindow.h"
#include "components/platform/elidedlabel.h"
#include "data/datamodule.h"
#include "messageboxes.h"
#include "testenvironment.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

class DuplicateNoticeTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TFFMAIN> window;
    std::unique_ptr<TFMFSCAD> dialog;

    CatalogueTable& table() const { return dm->ScadData; }

    RowId addBook(const QString& code, const QString& title, const QString& author)
    {
        table().append();
        table().setText(Field::Barcode, code);
        table().setText(Field::Titolo, title);
        table().setText(Field::Autore, author);
        table().post();
        return table().currentRow();
    }

    void show(TFMFSCAD::TEditMode mode)
    {
        dialog->EditMode = mode;
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }

    void close()
    {
        dialog->Button2Click();
        QVERIFY(!dialog->isVisible());
    }

    QString notice() const { return dialog->NoticeLine->fullText(); }

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        TDM1::Options options;
        options.executablePath = dir->filePath(u"Tomario"_s);
        options.settings = RegionalSettings::italian();
        dm = std::make_unique<TDM1>(options);
        dm->ScadData.open();
        addBook(u"0-306-40615-2"_s, u"IL NOME DELLA ROSA"_s, u"ECO"_s);
        addBook(u"A1"_s, u"LA COSCIENZA DI ZENO"_s, u"SVEVO"_s);
        addBook(QString(), u"LE CITT\u00C0 INVISIBILI"_s, u"CALVINO"_s);
        window = std::make_unique<TFFMAIN>(*dm);
        dialog = std::make_unique<TFMFSCAD>(dm->ScadData);
        window->setEntryForm(dialog.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        if (dialog->isVisible())
            dialog->Button2Click();
        dialog.reset();
        window.reset();
        dm.reset();
        dir.reset();
    }

    // Below the buttons, clear of every designed control.
    void noticeLineBelowTheButtons()
    {
        QCOMPARE(dialog->NoticeLine->parentWidget(), dialog->Panel1);
        QCOMPARE(dialog->NoticeLine->geometry(), QRect(8, 399, 641, 17));
        for (const TFMFSCAD::Control& control : TFMFSCAD::controls()) {
            QVERIFY2(
                !dialog->widget(control)->geometry().intersects(dialog->NoticeLine->geometry()),
                control.name);
        }
        show(TFMFSCAD::emInsert);
        QVERIFY(dialog->NoticeLine->isVisible());
        QCOMPARE(notice(), QString());
    }

    // The edits follow the table's current row while the dialog is hidden:
    // that alone neither works out a notice nor makes the index, which would
    // cost a moment after every load or import of a large catalogue.
    void hiddenDialogLeavesTheIndexAlone()
    {
        table().first();
        table().last();
        QVERIFY(!dialog->duplicates().isPrepared());
        show(TFMFSCAD::emInsert);
        QVERIFY(dialog->duplicates().isPrepared());
    }

    void noticeWhileTyping_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("expected");
        const QString rosa
            = u"Gia' nel catalogo: IL NOME DELLA ROSA \u2014 ECO (codice 0-306-40615-2)"_s;
        QTest::newRow("isbn13_of_an_isbn10")
            << u"978-0-306-40615-7"_s << QString() << QString() << rosa;
        QTest::newRow("isbn10_without_hyphens")
            << u"0306406152"_s << QString() << QString() << rosa;
        QTest::newRow("code_with_a_space")
            << u"A 1"_s << QString() << QString()
            << u"Gia' nel catalogo: LA COSCIENZA DI ZENO \u2014 SVEVO (codice A1)"_s;
        QTest::newRow("title_and_author_without_accents")
            << QString() << u"le citta invisibili"_s << u"calvino"_s
            << u"Gia' nel catalogo: LE CITT\u00C0 INVISIBILI \u2014 CALVINO"_s;
        QTest::newRow("same_title_other_author")
            << QString() << u"IL NOME DELLA ROSA"_s << u"U. ECO"_s << QString();
        QTest::newRow("wrong_check_digit")
            << u"9780306406158"_s << QString() << QString() << u"Cifra di controllo ISBN errata"_s;
        QTest::newRow("wrong_check_digit_of_a_book_already_there")
            << u"9780306406158"_s << u"IL NOME DELLA ROSA"_s << u"ECO"_s
            << rosa + u"; Cifra di controllo ISBN errata"_s;
        QTest::newRow("nothing_to_say") << u"B9"_s << u"ALTRO"_s << u"ECO"_s << QString();
    }
    void noticeWhileTyping()
    {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, author);
        QFETCH(QString, expected);
        show(TFMFSCAD::emInsert);
        type(dialog->EBarcode, code);
        type(dialog->ETitolo, title);
        type(dialog->EAutore, author);
        QCOMPARE(notice(), expected);
    }

    // The notice follows the books stored in the dialog itself, and those
    // deleted and changed between its uses; a book being changed is not its
    // own duplicate.
    void noticeFollowsTheCatalogue()
    {
        show(TFMFSCAD::emInsert);
        type(dialog->EBarcode, u"A1"_s);
        QVERIFY(notice().contains(u"LA COSCIENZA DI ZENO"_s));
        type(dialog->EBarcode, QString());
        QCOMPARE(notice(), QString());

        type(dialog->EBarcode, u"N-1"_s);
        type(dialog->ETitolo, u"NUOVO"_s);
        dialog->BBInserisci->click();
        QCOMPARE(notice(), QString()); // the next book's empty boxes
        type(dialog->EBarcode, u"n1"_s);
        QCOMPARE(notice(), u"Gia' nel catalogo: NUOVO (codice N-1)"_s);
        close();

        for (int position = 0; position < table().recordCount(); ++position) {
            if (table().displayText(table().rowAt(position), Field::Barcode) == u"A1"_s) {
                table().moveTo(position);
                table().remove();
                break;
            }
        }
        show(TFMFSCAD::emInsert);
        type(dialog->EBarcode, u"A1"_s);
        QCOMPARE(notice(), QString());
        close();

        // The book itself, in modify mode: nothing to say until its code is
        // another book's.
        for (int position = 0; position < table().recordCount(); ++position) {
            if (table().displayText(table().rowAt(position), Field::Titolo) == u"NUOVO"_s)
                table().moveTo(position);
        }
        show(TFMFSCAD::emModify);
        QCOMPARE(notice(), QString());
        type(dialog->EBarcode, u"0306406152"_s);
        QVERIFY(notice().startsWith(u"Gia' nel catalogo: IL NOME DELLA ROSA"_s));
        close();
    }

    // A notice, never a question: "Conferma" and the Insert key store the
    // book as before.
    void confirmStoresADuplicate()
    {
        show(TFMFSCAD::emInsert);
        const MessageBoxes::ModalWatch watch;
        type(dialog->EBarcode, u"A1"_s);
        type(dialog->ETitolo, u"LA COSCIENZA DI ZENO"_s);
        type(dialog->EAutore, u"SVEVO"_s);
        QVERIFY(!notice().isEmpty());
        dialog->BBInserisci->click();
        QCOMPARE(table().recordCount(), 4);
        type(dialog->EBarcode, u"A1"_s);
        type(dialog->ETitolo, u"ANCORA"_s);
        QVERIFY(notice().contains(u"e un altro libro"_s));
        dialog->EArgomento->setFocus();
        QTest::keyClick(dialog->EArgomento, Qt::Key_Insert);
        QCOMPARE(table().recordCount(), 5);
        QVERIFY(!watch.opened());
    }

    // Too long for its line, the notice is cut with an ellipsis and shown
    // whole in its tool tip.
    void longNoticeIsElided()
    {
        const QString title = QString(70, u'T');
        const QString author = QString(40, u'A');
        addBook(u"LUNGO-1234567890"_s, title, author);
        show(TFMFSCAD::emInsert);
        type(dialog->EBarcode, u"LUNGO1234567890"_s);
        const QString whole
            = u"Gia' nel catalogo: %1 \u2014 %2 (codice LUNGO-1234567890)"_s.arg(title, author);
        QCOMPARE(notice(), whole);
        QVERIFY(dialog->NoticeLine->isElided());
        QVERIFY(dialog->NoticeLine->text().endsWith(u'\u2026'));
        QCOMPARE(dialog->NoticeLine->toolTip(), whole);
        type(dialog->EBarcode, u"A1"_s);
        QVERIFY(!dialog->NoticeLine->isElided());
        QCOMPARE(dialog->NoticeLine->toolTip(), QString());
    }
};

QTEST_MAIN(DuplicateNoticeTest)
#include "duplicatenotice_test.moc"
