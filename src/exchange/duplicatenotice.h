#pragma once

#include "data/duplicateindex.h"

#include <QString>
#include <QStringView>

class CatalogueTable;

// The notice of the entry dialog while a book is typed or changed, never a
// question: another book of the catalogue with the same code (an ISBN-10 and
// its ISBN-13 as one) or the same title and author ("Gia' nel catalogo:
// TITOLO — AUTORE (codice ...)"), and a code that has the shape of an ISBN
// but a wrong check digit ("Cifra di controllo ISBN errata").
class DuplicateNotice
{
public:
    explicit DuplicateNotice(const CatalogueTable& table);

    // The notice for a book with these texts; self is the book being
    // changed, which is no other book. Empty when there is nothing to say.
    QString textFor(QStringView code, QStringView title, QStringView author, RowId self) const;

    // Makes the index ready, so that the first key typed is answered at once.
    void prepare() const { m_index.prepare(); }
    const DuplicateIndex& index() const { return m_index; }

private:
    QString bookText(RowId row, int others) const;

    const CatalogueTable& m_table;
    DuplicateIndex m_index;
};
