// Writing CSV for spreadsheets, and reading it back.
#include "data/error.h"
#include "exchange/csvreader.h"
#include "exchange/csvwriter.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray written(const std::vector<std::vector<QString>>& records, QChar separator)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, separator);
    for (const auto& record : records)
        writer.writeRecord(record);
    writer.flush();
    return bytes;
}

} // namespace

TEST(CsvWriter, MarkSeparatorQuotesAndLineEnds)
{
    const struct
    {
        const char* name;
        std::vector<QString> fields;
        QByteArray line;
    } cases[] = {
        {"plain", {u"IL NOME"_s, u"12,50"_s, u""_s}, "IL NOME;12,50;\r\n"},
        {"separator", {u"a;b"_s}, "\"a;b\"\r\n"},
        {"quote", {u"il \"nome\""_s}, "\"il \"\"nome\"\"\"\r\n"},
        {"line_breaks", {u"uno\r\ndue\nTRE"_s, u"x"_s}, "\"uno\r\ndue\nTRE\";x\r\n"},
        {"blanks_at_either_end", {u" a"_s, u"b "_s, u"c d"_s}, "\" a\";\"b \";c d\r\n"},
        {"comma_is_plain_under_semicolons", {u"1,5"_s}, "1,5\r\n"},
        {"utf8", {u"Citt\u00E0 \u20AC \u03B1"_s}, "Citt\xC3\xA0 \xE2\x82\xAC \xCE\xB1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written({c.fields}, u';'), "\xEF\xBB\xBF" + c.line);
    }
    EXPECT_EQ(written({{u"1,5"_s, u"x;y"_s}}, u','), "\xEF\xBB\xBF\"1,5\",x;y\r\n");
    EXPECT_EQ(written({}, u';'), "\xEF\xBB\xBF");
}

TEST(CsvWriter, SeparatorFollowsTheDecimalSeparator)
{
    EXPECT_EQ(CsvWriter::separatorFor(RegionalSettings::italian()), QChar(u';'));
    EXPECT_EQ(
        CsvWriter::separatorFor(RegionalSettings::fromLocale(QLocale(u"en_US"_s))), QChar(u','));
}

// Whatever the fields hold, the reader gives them back as they were.
TEST(CsvWriter, ReadsBackAsWritten)
{
    const std::vector<std::vector<QString>> records = {
        {u"\"quoted\""_s, u";"_s, u","_s, u"\t"_s},
        {u""_s, u" "_s, u"\r"_s, u"\n"_s},
        {u"a\r\n\r\nb"_s, u"=\"978\""_s, u"sep=;"_s, u"\""_s},
        {u"last"_s},
    };
    for (const QChar separator : {u';', u',', u'\t'}) {
        SCOPED_TRACE(int(separator.unicode()));
        const QByteArray bytes = written(records, separator);
        const QString text = QString::fromUtf8(bytes.sliced(3));
        CsvReader reader(text, separator);
        CsvRecord record;
        std::vector<std::vector<QString>> read;
        while (reader.next(record))
            read.push_back(record.fields);
        EXPECT_EQ(read, records);
        EXPECT_TRUE(reader.unclosedQuotes().empty());
    }
}

TEST(CsvWriter, FailedWriteIsAnError)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvWriter writer(buffer, u';');
    writer.writeRecord(std::vector<QString> {u"a"_s});
    EXPECT_THROW(writer.flush(), Error);
}
