#include "data/bookkeys.h"

#include "data/codepage.h"

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr char blank = ' ';

// What each byte of the code page becomes in a key, worked out once from
// the characters the bytes stand for.
class KeyTables
{
public:
    static const KeyTables& get()
    {
        static const KeyTables tables;
        return tables;
    }

    char upper(unsigned char byte) const { return m_upper[byte]; }
    // Folded: empty for a byte that folds to nothing, a blank for one that
    // separates words.
    const std::string& folded(unsigned char byte) const { return m_folded[byte]; }

private:
    KeyTables()
    {
        const CodePage& page = CodePage::windows1252();
        for (int byte = 0; byte < 256; ++byte) {
            const QChar c(page.toUnicode(static_cast<unsigned char>(byte)));
            const QChar upper = c.toUpper();
            m_upper[std::size_t(byte)] = upper != c && page.holds(char32_t(upper.unicode()))
                ? page.fromUnicode(upper.unicode())
                : char(byte);
            m_folded[std::size_t(byte)] = fold(c);
        }
    }

    static std::string fold(QChar c)
    {
        const CodePage& page = CodePage::windows1252();
        if (c.isSpace() || c.unicode() < 0x20)
            return std::string(1, blank);
        QString decomposed = QString(c).normalized(QString::NormalizationForm_KD);
        decomposed.removeIf([](QChar part) { return part.isMark(); });
        const QString folded = decomposed.toCaseFolded();
        if (!folded.isEmpty() && page.holds(folded)) {
            const QByteArray bytes = page.encode(folded);
            return std::string(bytes.constData(), std::size_t(bytes.size()));
        }
        // A character without a plain form in the code page stays itself,
        // in lower case where it has one.
        const QChar lower = c.toLower();
        const QChar kept = page.holds(char32_t(lower.unicode())) ? lower : c;
        return std::string(1, page.fromUnicode(kept.unicode()));
    }

    std::array<char, 256> m_upper {};
    std::array<std::string, 256> m_folded;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), isDigit);
}

char isbn13CheckDigit(QByteArrayView twelve)
{
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i)
        sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return char('0' + (10 - sum % 10) % 10);
}

char isbn10CheckDigit(QByteArrayView nine)
{
    int sum = 0;
    for (qsizetype i = 0; i < 9; ++i)
        sum += (nine[i] - '0') * int(10 - i);
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? 'X' : char('0' + check);
}

// The ISBN-13 of a compact code that is an ISBN with a right check digit;
// the code itself otherwise.
QByteArray asIsbn13(QByteArray compact)
{
    const QByteArrayView code(compact);
    if (code.size() == 13 && allDigits(code) && (code.startsWith("978") || code.startsWith("979"))
        && isbn13CheckDigit(code) == code[12])
        return compact;
    if (code.size() == 10 && allDigits(code.first(9)) && (code[9] == 'X' || isDigit(code[9]))
        && isbn10CheckDigit(code) == code[9]) {
        QByteArray isbn13 = "978" + code.first(9).toByteArray();
        isbn13 += isbn13CheckDigit(isbn13);
        return isbn13;
    }
    return compact;
}

} // namespace

namespace BookKeys {

QByteArray code(QByteArrayView bytes)
{
    const KeyTables& tables = KeyTables::get();
    QByteArray compact;
    compact.reserve(bytes.size());
    for (const char c : bytes) {
        if (c != ' ' && c != '-')
            compact += tables.upper(static_cast<unsigned char>(c));
    }
    return asIsbn13(std::move(compact));
}

QByteArray code(QStringView text)
{
    return code(CodePage::windows1252().encode(text));
}

QByteArray folded(QByteArrayView bytes)
{
    const KeyTables& tables = KeyTables::get();
    QByteArray key;
    key.reserve(bytes.size());
    bool pendingBlank = false;
    for (const char c : bytes) {
        const std::string& part = tables.folded(static_cast<unsigned char>(c));
        if (part.size() == 1 && part[0] == blank) {
            pendingBlank = !key.isEmpty();
            continue;
        }
        if (part.empty())
            continue;
        if (pendingBlank)
            key += blank;
        pendingBlank = false;
        key.append(part.data(), qsizetype(part.size()));
    }
    return key;
}

QByteArray folded(QStringView text)
{
    return folded(CodePage::windows1252().encode(text));
}

QByteArray titleAndAuthor(QByteArrayView title, QByteArrayView author)
{
    QByteArray key = folded(title);
    if (key.isEmpty())
        return key;
    key += '\x1F';
    key += folded(author);
    return key;
}

QByteArray titleAndAuthor(QStringView title, QStringView author)
{
    const CodePage& page = CodePage::windows1252();
    return titleAndAuthor(page.encode(title), page.encode(author));
}

uint64_t hash(QByteArrayView key)
{
    const uint64_t value = qHashBits(key.data(), std::size_t(key.size()), 0x7A3C'5E91);
    return value == 0 ? 1 : value;
}

} // namespace BookKeys
