#pragma once

#include "lookup/foundbook.h"

#include <QDate>
#include <QString>
#include <QStringView>

// A found book as the catalogue writes its fields, before the entry dialog's
// own input rules (letter case, code page, field sizes) take the texts.
struct BookFields
{
    QString titolo;
    QString autore;
    QString casaedi;
    QString argomento;
    QDate annoPubblicazione;
    QString collana;
    int npagine = 0;
    QString lingua;

    static BookFields of(const FoundBook& book);

    // The title with its subtitle, as the catalogue keeps both in one field.
    static QString titleWithSubtitle(const FoundBook& book);

    // An author's name as the catalogue writes it, surname first: "Umberto
    // Eco" as "Eco Umberto", "Ludwig van Beethoven" as "van Beethoven Ludwig",
    // "Eco, Umberto" as "Eco Umberto". A single word stays as it is.
    static QString surnameFirst(QStringView name);

    // The Italian name of a language from its code of two or three letters
    // ("it" and "ita" give "Italiano"); an unknown code as it is.
    static QString languageName(QStringView code);
};
