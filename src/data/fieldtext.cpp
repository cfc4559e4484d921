#include "data/fieldtext.h"

#include "data/error.h"
#include "data/regionalsettings.h"
#include "data/rowstorage.h"
#include "data/valuetext.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The text as a message quotes it: a text of thousands of characters is
// shortened so that the message stays readable.
QString quoted(QStringView text)
{
    constexpr qsizetype longest = 200;
    if (text.size() <= longest)
        return text.toString();
    return text.first(longest).toString() + u"..."_s;
}

[[noreturn]] void refuse(Field field, QStringView text)
{
    const FieldDef& def = fieldDef(field);
    switch (def.kind) {
    case FieldKind::Integer:
        throw FieldText::ValueError(u"'%1' is not a valid integer value for field '%2'"_s.arg(
                                        quoted(text), def.nameString()),
            field);
    case FieldKind::Float:
        throw FieldText::ValueError(
            u"'%1' is not a valid floating point value for field '%2'"_s.arg(
                quoted(text), def.nameString()),
            field);
    case FieldKind::Date:
        throw FieldText::ValueError(u"'%1' is not a valid date"_s.arg(quoted(text)), field);
    case FieldKind::Text:
    case FieldKind::RecordNumber:
        break;
    }
    throw Error(u"Type mismatch for field '%1'"_s.arg(def.nameString()));
}

} // namespace

void FieldText::read(
    Field field, QStringView text, const RegionalSettings& settings, RowScalars& scalars)
{
    switch (fieldDef(field).kind) {
    case FieldKind::Integer:
        if (const std::optional<qint32> number = ValueText::parseInteger(text)) {
            scalars.npagine = *number;
            break;
        }
        refuse(field, text);
    case FieldKind::Float:
        if (const std::optional<double> amount
            = ValueText::parseAmount(text, settings.decimalSeparator())) {
            (field == Field::Prezzo ? scalars.prezzo : scalars.costo) = *amount;
            break;
        }
        refuse(field, text);
    case FieldKind::Date:
        if (const std::optional<QDate> date = settings.parseDate(text)) {
            scalars.date = int32_t(date->toJulianDay());
            break;
        }
        refuse(field, text);
    case FieldKind::Text:
    case FieldKind::RecordNumber:
        refuse(field, text);
    }
    scalars.setNull(field, false);
}
