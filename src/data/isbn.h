#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Book codes that are ISBNs. A code is read without its spaces and hyphens,
// letters in upper case. It has the shape of an ISBN-13 when it is thirteen
// digits beginning with 978 or 979, and of an ISBN-10 when it is nine digits
// followed by a digit or X; it is an ISBN when it has one of these shapes and
// its check digit is right. An ISBN-10 and the ISBN-13 made from it (978 and
// its first nine digits) name the same book.
class Isbn
{
public:
    // The code without spaces and hyphens, letters in upper case.
    static QString compact(QStringView code);

    // Whether the code has the shape of an ISBN, right check digit or not.
    static bool hasIsbnShape(QStringView code);
    // The code as an ISBN-13 when it is an ISBN with a right check digit.
    static std::optional<QString> toIsbn13(QStringView code);
    static bool isValid(QStringView code) { return toIsbn13(code).has_value(); }
    // Whether the code has the shape of an ISBN but a wrong check digit.
    static bool hasWrongCheckDigit(QStringView code)
    {
        return hasIsbnShape(code) && !isValid(code);
    }

    // The key under which two codes count as the same: the ISBN-13 of an ISBN,
    // otherwise the compact code. Empty for a code of only spaces and hyphens.
    static QString matchKey(QStringView code);
};
