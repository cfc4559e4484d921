#pragma once

#include "data/error.h"
#include "data/fields.h"

#include <QStringView>

class RegionalSettings;
struct RowScalars;

// A field of a book read from its text form, as the user types it and as the
// data file holds it: a date in the regional short date format, a whole
// number in decimal, an amount with the regional decimal separator.
namespace FieldText {

// The error of a text that its field cannot take; its message is the field's.
class ValueError : public Error
{
public:
    ValueError(QString message, Field field)
        : Error(std::move(message))
        , m_field(field)
    { }
    Field field() const { return m_field; }

private:
    Field m_field;
};

// Sets a date, whole-number or amount field of the scalars from its text and
// marks it present. A text the field cannot take leaves the scalars as they
// were and throws ValueError with the field's message, which quotes the text
// (the beginning of a very long one).
void read(Field field, QStringView text, const RegionalSettings& settings, RowScalars& scalars);

} // namespace FieldText
