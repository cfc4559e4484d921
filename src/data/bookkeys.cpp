#include "data/bookkeys.h"

#include "data/codepage.h"

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <array>

namespace {

// What a byte becomes in a folded key: up to a few bytes, none, or a blank
// that separates words.
struct FoldedByte
{
    std::array<char, 7> bytes {};
    unsigned char size = 0;
    bool blank = false;
};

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
    const FoldedByte& folded(unsigned char byte) const { return m_folded[byte]; }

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

    static FoldedByte fold(QChar c)
    {
        const CodePage& page = CodePage::windows1252();
        FoldedByte result;
        if (c.isSpace() || c.unicode() < 0x20) {
            result.blank = true;
            return result;
        }
        QString decomposed = QString(c).normalized(QString::NormalizationForm_KD);
        decomposed.removeIf([](QChar part) { return part.isMark(); });
        const QString folded = decomposed.toCaseFolded();
        if (!folded.isEmpty() && folded.size() <= qsizetype(result.bytes.size())
            && page.holds(folded)) {
            page.encodeInto(folded, result.bytes.data());
            result.size = static_cast<unsigned char>(folded.size());
            return result;
        }
        // A character without a plain form in the code page stays itself,
        // in lower case where it has one.
        const QChar lower = c.toLower();
        const QChar kept = page.holds(char32_t(lower.unicode())) ? lower : c;
        result.bytes[0] = page.fromUnicode(kept.unicode());
        result.size = 1;
        return result;
    }

    std::array<char, 256> m_upper {};
    std::array<FoldedByte, 256> m_folded;
};

// Appends the folded bytes of a text; runs of blanks become one blank
// between words. Returns how many bytes were written; out has room for
// 7 bytes for each byte of the text.
qsizetype foldInto(QByteArrayView bytes, char* out)
{
    const KeyTables& tables = KeyTables::get();
    qsizetype size = 0;
    bool pendingBlank = false;
    for (const char c : bytes) {
        const FoldedByte& part = tables.folded(static_cast<unsigned char>(c));
        if (part.blank) {
            pendingBlank = size > 0;
            continue;
        }
        if (part.size == 0)
            continue;
        if (pendingBlank)
            out[size++] = ' ';
        pendingBlank = false;
        for (unsigned char k = 0; k < part.size; ++k)
            out[size++] = part.bytes[k];
    }
    return size;
}

// The compact code: no spaces or hyphens, letters in upper case. out has
// room for the whole code.
qsizetype compactInto(QByteArrayView bytes, char* out)
{
    const KeyTables& tables = KeyTables::get();
    qsizetype size = 0;
    for (const char c : bytes) {
        if (c != ' ' && c != '-')
            out[size++] = tables.upper(static_cast<unsigned char>(c));
    }
    return size;
}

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

// Makes a compact code that is an ISBN-10 with a right check digit its
// ISBN-13, in place (out has room for 13 bytes); returns the new size.
qsizetype widenIsbn10(char* code, qsizetype size)
{
    const QByteArrayView view(code, size);
    if (size != 10 || !allDigits(view.first(9)) || !(code[9] == 'X' || isDigit(code[9]))
        || isbn10CheckDigit(view) != code[9])
        return size;
    char nine[9];
    std::copy(code, code + 9, nine);
    std::copy(nine, nine + 9, code + 3);
    code[0] = '9';
    code[1] = '7';
    code[2] = '8';
    code[12] = isbn13CheckDigit(QByteArrayView(code, 12));
    return 13;
}

} // namespace

namespace BookKeys {

// Longer texts than any field holds are keyed by their first bytes.
constexpr qsizetype longestText = 512;

QByteArray code(QByteArrayView bytes)
{
    bytes = bytes.first(std::min(bytes.size(), longestText));
    char compact[longestText + 3];
    const qsizetype size = widenIsbn10(compact, compactInto(bytes, compact));
    return QByteArray(compact, size);
}

QByteArray code(QStringView text)
{
    return code(CodePage::windows1252().encode(text));
}

QByteArray folded(QByteArrayView bytes)
{
    QByteArray key(bytes.size() * qsizetype(sizeof(FoldedByte::bytes)), Qt::Uninitialized);
    key.truncate(foldInto(bytes, key.data()));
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

uint64_t codeHash(QByteArrayView bytes)
{
    bytes = bytes.first(std::min(bytes.size(), longestText));
    char compact[longestText + 3];
    const qsizetype size = widenIsbn10(compact, compactInto(bytes, compact));
    return size == 0 ? 0 : hash(QByteArrayView(compact, size));
}

uint64_t titleAndAuthorHash(QByteArrayView title, QByteArrayView author)
{
    constexpr qsizetype room = qsizetype(sizeof(FoldedByte::bytes));
    title = title.first(std::min(title.size(), longestText));
    author = author.first(std::min(author.size(), longestText));
    char key[(2 * longestText) * room + 1];
    const qsizetype titleSize = foldInto(title, key);
    if (titleSize == 0)
        return 0;
    key[titleSize] = '\x1F';
    const qsizetype size = titleSize + 1 + foldInto(author, key + titleSize + 1);
    return hash(QByteArrayView(key, size));
}

} // namespace BookKeys
