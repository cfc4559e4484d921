#include "exchange/columnguess.h"

#include "data/bookkeys.h"

#include <algorithm>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Name
{
    const char* name; // as normalise() makes it
    Field field;
    int rank;
};

// Lower ranks are the likelier names for their field.
const Name names[] = {
    // The code: an ISBN-13 column is read before the others.
    {"isbn13", Field::Barcode, 0},
    {"ean", Field::Barcode, 1},
    {"ean13", Field::Barcode, 1},
    {"isbn", Field::Barcode, 1},
    {"isbns", Field::Barcode, 2},
    {"isbn10", Field::Barcode, 2},
    {"barcode", Field::Barcode, 3},
    {"codice", Field::Barcode, 3},
    {"code", Field::Barcode, 3},
    {"titolo", Field::Titolo, 0},
    {"title", Field::Titolo, 0},
    {"booktitle", Field::Titolo, 1},
    {"autore", Field::Autore, 0},
    {"author", Field::Autore, 0},
    {"authors", Field::Autore, 0},
    {"autori", Field::Autore, 0},
    {"primaryauthor", Field::Autore, 0},
    {"authorlf", Field::Autore, 1},
    {"authorsort", Field::Autore, 2},
    {"casaedi", Field::Casaedi, 0},
    {"casaeditrice", Field::Casaedi, 0},
    {"editore", Field::Casaedi, 0},
    {"publisher", Field::Casaedi, 0},
    {"argomento", Field::Argomento, 0},
    {"subject", Field::Argomento, 0},
    {"subjects", Field::Argomento, 0},
    {"genere", Field::Argomento, 1},
    {"genre", Field::Argomento, 1},
    {"genres", Field::Argomento, 1},
    {"category", Field::Argomento, 1},
    {"categoria", Field::Argomento, 1},
    {"annopubblicazione", Field::AnnoPubblicazione, 0},
    {"datapubblicazione", Field::AnnoPubblicazione, 0},
    {"datadipubblicazione", Field::AnnoPubblicazione, 0},
    {"published", Field::AnnoPubblicazione, 0},
    {"publicationdate", Field::AnnoPubblicazione, 0},
    {"datepublished", Field::AnnoPubblicazione, 0},
    {"pubdate", Field::AnnoPubblicazione, 0},
    {"yearpublished", Field::AnnoPubblicazione, 0},
    {"publicationyear", Field::AnnoPubblicazione, 0},
    {"anno", Field::AnnoPubblicazione, 1},
    {"year", Field::AnnoPubblicazione, 1},
    {"date", Field::AnnoPubblicazione, 2},
    {"originalpublicationyear", Field::AnnoPubblicazione, 3},
    {"collana", Field::Collana, 0},
    {"serie", Field::Collana, 0},
    {"series", Field::Collana, 0},
    {"npagine", Field::NPagine, 0},
    {"numeropagine", Field::NPagine, 0},
    {"pagine", Field::NPagine, 0},
    {"pages", Field::NPagine, 0},
    {"numberofpages", Field::NPagine, 0},
    {"pagecount", Field::NPagine, 0},
    {"lingua", Field::Lingua, 0},
    {"language", Field::Lingua, 0},
    {"languages", Field::Lingua, 0},
    {"lingue", Field::Lingua, 0},
    {"formato", Field::Formato, 0},
    {"format", Field::Formato, 0},
    {"binding", Field::Formato, 0},
    {"media", Field::Formato, 1},
    {"formats", Field::Formato, 1},
    {"prezzo", Field::Prezzo, 0},
    {"price", Field::Prezzo, 0},
    {"listprice", Field::Prezzo, 0},
    {"costo", Field::Costo, 0},
    {"cost", Field::Costo, 0},
    {"purchaseprice", Field::Costo, 0},
    {"note", Field::Note, 0},
    {"notes", Field::Note, 0},
    {"descrizione", Field::Note, 0},
    {"description", Field::Note, 0},
    {"comments", Field::Note, 0},
    {"comment", Field::Note, 0},
    {"review", Field::Note, 0},
    {"myreview", Field::Note, 0},
    {"privatenotes", Field::Note, 0},
    {"privatecomment", Field::Note, 0},
};

// Letters and digits only, in lower case and without accents.
QByteArray normalise(QStringView name)
{
    // No name of a field is longer; a long header cell is no name.
    constexpr qsizetype longestName = 64;
    QByteArray folded = BookKeys::folded(name.first(std::min(name.size(), longestName)));
    folded.removeIf([](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return !(byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    });
    return folded;
}

bool looksLikeValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Digits with the separators of numbers, dates and codes.
    return std::all_of(t.begin(), t.end(), [](QChar c) {
        return c.isDigit() || c == u'.' || c == u',' || c == u'/' || c == u'-' || c == u'='
            || c == u'"' || c == u'X' || c == u' ';
    }) && std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

std::vector<int> ImportMapping::columnsOf(Field field) const
{
    std::vector<int> found;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].field == field)
            found.push_back(int(c));
    }
    std::stable_sort(found.begin(), found.end(), [this](int a, int b) {
        return columns[std::size_t(a)].rank < columns[std::size_t(b)].rank;
    });
    return found;
}

bool ImportMapping::mapsAnything() const
{
    return std::any_of(columns.begin(), columns.end(), [](const Column& c) { return c.field; });
}

const std::vector<Field>& importableFields()
{
    static const std::vector<Field> fields = [] {
        std::vector<Field> stored;
        for (const FieldDef& def : allFields()) {
            if (def.isStored() && def.field != Field::NumScad)
                stored.push_back(def.field);
        }
        return stored;
    }();
    return fields;
}

namespace ColumnGuess {

std::optional<Guess> fieldFor(QStringView name)
{
    const QByteArray key = normalise(name);
    for (const Name& known : names) {
        if (key == known.name)
            return Guess {known.field, known.rank};
    }
    return std::nullopt;
}

ImportMapping fromHeader(const std::vector<QString>& header)
{
    ImportMapping mapping;
    mapping.columns.resize(header.size());
    std::map<Field, int> best;
    std::vector<std::optional<Guess>> guesses;
    for (const QString& name : header) {
        guesses.push_back(fieldFor(name));
        if (const auto& guess = guesses.back()) {
            const auto found = best.find(guess->field);
            if (found == best.end() || guess->rank < found->second)
                best[guess->field] = guess->rank;
        }
    }
    std::map<Field, bool> taken;
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::optional<Guess>& guess = guesses[c];
        if (!guess)
            continue;
        const bool several = guess->field == Field::Barcode || guess->field == Field::Note;
        if (!several && (guess->rank != best[guess->field] || taken[guess->field]))
            continue;
        taken[guess->field] = true;
        mapping.columns[c] = {guess->field, guess->rank};
    }
    return mapping;
}

bool looksLikeHeader(const std::vector<QString>& first, const std::vector<QString>& second)
{
    if (std::any_of(first.begin(), first.end(), [](const QString& f) { return fieldFor(f); }))
        return true;
    const bool firstHasValues = std::any_of(first.begin(), first.end(), looksLikeValue);
    const bool secondHasValues = std::any_of(second.begin(), second.end(), looksLikeValue);
    return !firstHasValues && secondHasValues;
}

} // namespace ColumnGuess
