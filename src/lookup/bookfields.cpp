#include "lookup/bookfields.h"

#include <QStringList>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// Words that belong to the surname that follows them ("van", "de", "di").
bool isSurnameParticle(QStringView word)
{
    static const std::array<QStringView, 19> particles
        = {u"van", u"von", u"der", u"den", u"de", u"di", u"da", u"del", u"della", u"dei", u"degli",
            u"le", u"la", u"lo", u"du", u"des", u"dos", u"das", u"ten"};
    return std::find(particles.begin(), particles.end(), word) != particles.end();
}

// Words that follow a surname ("Jr.", "III") and stay with it.
bool isNameSuffix(QStringView word)
{
    static const std::array<QStringView, 8> suffixes
        = {u"Jr.", u"Jr", u"Sr.", u"Sr", u"II", u"III", u"IV", u"jr."};
    return std::find(suffixes.begin(), suffixes.end(), word) != suffixes.end();
}

} // namespace

BookFields BookFields::of(const FoundBook& book)
{
    BookFields fields;
    fields.titolo = titleWithSubtitle(book);
    QStringList authors;
    for (const QString& name : book.authors)
        authors << surnameFirst(name);
    fields.autore = authors.join(u", "_s);
    fields.casaedi = book.publisher;
    fields.argomento = book.subject;
    fields.annoPubblicazione = book.published;
    fields.collana = book.series;
    fields.npagine = book.pages;
    fields.lingua = languageName(book.language);
    return fields;
}

QString BookFields::titleWithSubtitle(const FoundBook& book)
{
    // Some records repeat the subtitle in the title.
    if (book.subtitle.isEmpty() || book.title.endsWith(book.subtitle, Qt::CaseInsensitive))
        return book.title;
    return book.title + u": "_s + book.subtitle;
}

QString BookFields::surnameFirst(QStringView name)
{
    const QString trimmed = name.trimmed().toString();
    const qsizetype comma = trimmed.indexOf(u',');
    if (comma > 0) {
        const QString surname = trimmed.first(comma).trimmed();
        const QString given = trimmed.sliced(comma + 1).trimmed();
        // "King, Stephen, Jr." and "Eco, Umberto" alike: surname, then names.
        return given.isEmpty() ? surname : surname + u' ' + QString(given).remove(u',');
    }
    QStringList words = trimmed.split(u' ', Qt::SkipEmptyParts);
    QStringList suffix;
    while (words.size() > 1 && isNameSuffix(words.back()))
        suffix.prepend(words.takeLast());
    if (words.size() < 2)
        return (words + suffix).join(u' ');
    qsizetype surnameStart = words.size() - 1;
    while (surnameStart > 1 && isSurnameParticle(words[surnameStart - 1]))
        --surnameStart;
    const QStringList surname = words.mid(surnameStart) + suffix;
    const QStringList given = words.first(surnameStart);
    return (surname + given).join(u' ');
}

QString BookFields::languageName(QStringView code)
{
    struct Language
    {
        std::array<QStringView, 3> codes;
        QStringView name;
    };
    static const std::array<Language, 7> languages = {{
        {{u"it", u"ita", u""}, u"Italiano"},
        {{u"en", u"eng", u""}, u"Inglese"},
        {{u"fr", u"fre", u"fra"}, u"Francese"},
        {{u"de", u"ger", u"deu"}, u"Tedesco"},
        {{u"es", u"spa", u""}, u"Spagnolo"},
        {{u"pt", u"por", u""}, u"Portoghese"},
        {{u"la", u"lat", u""}, u"Latino"},
    }};
    for (const Language& language : languages) {
        for (const QStringView known : language.codes) {
            if (!known.isEmpty() && code.compare(known, Qt::CaseInsensitive) == 0)
                return language.name.toString();
        }
    }
    return code.toString();
}
