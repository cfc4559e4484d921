/*
 * Builds the entry dialog's notice from a DuplicateIndex over the catalogue table. It looks a book
 * up by its normalised code and, failing that, by title and author, then adds a check-digit
 * warning that does not depend on the lookup.
 */
#include "exchange/duplicatenotice.h"

#include "data/bookkeys.h"
#include "data/catalogtable.h"
#include "data/isbn.h"

using namespace Qt::Literals::StringLiterals;

DuplicateNotice::DuplicateNotice(const CatalogueTable& table)
    : m_table(table)
    , m_index(table)
{ }

// "TITOLO — AUTORE (codice ...)", and how many more books there are.
QString DuplicateNotice::bookText(RowId row, int others) const
{
    const QString title = m_table.displayText(row, Field::Titolo);
    const QString author = m_table.displayText(row, Field::Autore);
    const QString code = m_table.displayText(row, Field::Barcode);
    QString text = title.isEmpty() ? u"(senza titolo)"_s : title;
    if (!author.isEmpty())
        text += u" \u2014 "_s + author;
    if (!code.isEmpty())
        text += u" (codice %1)"_s.arg(code);
    if (others == 1)
        text += u" e un altro libro"_s;
    else if (others > 1)
        text += u" e altri %1 libri"_s.arg(others);
    return u"Gia' nel catalogo: "_s + text;
}

QString DuplicateNotice::textFor(
    QStringView code, QStringView title, QStringView author, RowId self) const
{
    QStringList parts;
    DuplicateIndex::Matches same
        = m_index.find(DuplicateIndex::Key::Code, BookKeys::code(code), self);
    // Title and author are looked up only when no other book shares the code, so the notice names
    // at most one matching book.
    if (same.count == 0) {
        same = m_index.find(
            DuplicateIndex::Key::TitleAndAuthor, BookKeys::titleAndAuthor(title, author), self);
    }
    // The notice names one book and counts the rest: three matches give the first book followed by
    // "e altri 2 libri".
    if (same.count > 0 && same.first != NoRow)
        parts << bookText(same.first, same.count - 1);
    if (Isbn::hasWrongCheckDigit(code))
        parts << u"Cifra di controllo ISBN errata"_s;
    return parts.join(u"; "_s);
}
