#include "data/isbn.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int digit(QChar c)
{
    return c.unicode() - u'0';
}

// The check digit of the first twelve digits of an ISBN-13.
QChar isbn13CheckDigit(QStringView twelve)
{
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i)
        sum += digit(twelve[i]) * (i % 2 == 0 ? 1 : 3);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// The check character of the first nine digits of an ISBN-10: a digit or X.
QChar isbn10CheckDigit(QStringView nine)
{
    int sum = 0;
    for (qsizetype i = 0; i < 9; ++i)
        sum += digit(nine[i]) * int(10 - i);
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? QChar(u'X') : QChar(u'0' + check);
}

bool hasIsbn13Shape(QStringView code)
{
    return code.size() == 13 && allDigits(code)
        && (code.startsWith(u"978") || code.startsWith(u"979"));
}

bool hasIsbn10Shape(QStringView code)
{
    return code.size() == 10 && allDigits(code.first(9))
        && (code[9] == u'X' || allDigits(code.sliced(9)));
}

} // namespace

QString Isbn::compact(QStringView code)
{
    QString result;
    result.reserve(code.size());
    for (const QChar c : code) {
        if (c != u' ' && c != u'-')
            result += c.toUpper();
    }
    return result;
}

bool Isbn::hasIsbnShape(QStringView code)
{
    const QString compacted = compact(code);
    return hasIsbn13Shape(compacted) || hasIsbn10Shape(compacted);
}

std::optional<QString> Isbn::toIsbn13(QStringView code)
{
    const QString compacted = compact(code);
    if (hasIsbn13Shape(compacted)) {
        if (isbn13CheckDigit(compacted) != compacted[12])
            return std::nullopt;
        return compacted;
    }
    if (hasIsbn10Shape(compacted)) {
        if (isbn10CheckDigit(compacted) != compacted[9])
            return std::nullopt;
        const QString twelve = u"978"_s + QStringView(compacted).first(9);
        return twelve + isbn13CheckDigit(twelve);
    }
    return std::nullopt;
}

QString Isbn::matchKey(QStringView code)
{
    if (std::optional<QString> isbn13 = toIsbn13(code))
        return *std::move(isbn13);
    return compact(code);
}
