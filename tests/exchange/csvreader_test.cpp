// Reading CSV text as RFC 4180 writes it and as real files come.
#include "exchange/csvreader.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Records = std::vector<std::vector<QString>>;

struct ReadCase
{
    const char* name;
    QString text;
    QChar separator;
    Records records;
    std::vector<int> lines; // where each record begins
    std::vector<int> unclosed = {};
};

void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace

class CsvReaderTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(CsvReaderTest, ReadsTheRecords)
{
    const ReadCase& c = GetParam();
    CsvReader reader(c.text, c.separator);
    Records records;
    std::vector<int> lines;
    CsvRecord record;
    while (reader.next(record)) {
        records.push_back(record.fields);
        lines.push_back(record.line);
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.unclosedQuotes(), c.unclosed);
    EXPECT_TRUE(reader.atEnd());
}

INSTANTIATE_TEST_SUITE_P(Texts, CsvReaderTest,
    ::testing::Values(ReadCase {"plain", u"a;b;c\r\n1;2;3\r\n"_s, u';',
                          {{u"a"_s, u"b"_s, u"c"_s}, {u"1"_s, u"2"_s, u"3"_s}}, {1, 2}},
        ReadCase {"no_line_end_at_the_end", u"a,b\r\nc,d"_s, u',',
            {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}, {1, 2}},
        ReadCase {"quoted_separator_quotes_and_line_breaks",
            u"\"a;b\";\"say \"\"hi\"\"\";\"one\r\ntwo\"\r\nx;y;z\r\n"_s, u';',
            {{u"a;b"_s, u"say \"hi\""_s, u"one\r\ntwo"_s}, {u"x"_s, u"y"_s, u"z"_s}}, {1, 3}},
        ReadCase {"mixed_line_ends", u"a\rb\nc\r\nd\n\re"_s, u',',
            {{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u""_s}, {u"e"_s}}, {1, 2, 3, 4, 5, 6}},
        ReadCase {"line_breaks_of_each_kind_inside_quotes", u"\"1\r2\n3\r\n4\";x\r\ny"_s, u';',
            {{u"1\r2\n3\r\n4"_s, u"x"_s}, {u"y"_s}}, {1, 5}},
        ReadCase {"empty_fields_and_a_trailing_separator", u"a;;b;\r\n;\r\n"_s, u';',
            {{u"a"_s, u""_s, u"b"_s, u""_s}, {u""_s, u""_s}}, {1, 2}},
        ReadCase {"quote_inside_a_plain_field", u"5\" disk;x\"y\r\n"_s, u';',
            {{u"5\" disk"_s, u"x\"y"_s}}, {1}},
        ReadCase {
            "text_after_the_closing_quote", u"\"ab\"cd;e"_s, u';', {{u"abcd"_s, u"e"_s}}, {1}},
        ReadCase {"quote_never_closed", u"a;\"b;c\r\nd;e\r\n"_s, u';',
            {{u"a"_s, u"\"b"_s, u"c"_s}, {u"d"_s, u"e"_s}}, {1, 2}, {1}},
        ReadCase {"quote_never_closed_after_a_good_one", u"\"a\";\"b\r\nc;d\r\n"_s, u';',
            {{u"a"_s, u"\"b"_s}, {u"c"_s, u"d"_s}}, {1, 2}, {1}},
        ReadCase {"quote_closed_on_a_later_line_takes_it_in", u"\"a\r\n\"b;c\r\n"_s, u';',
            {{u"a\r\nb"_s, u"c"_s}}, {1}},
        ReadCase {
            "declared_separator_line", u"sep=,\r\na,b;c\r\n"_s, u',', {{u"a"_s, u"b;c"_s}}, {2}},
        ReadCase {"tabs", u"a\tb c\t\"d\te\"\n"_s, u'\t', {{u"a"_s, u"b c"_s, u"d\te"_s}}, {1}},
        ReadCase {"blank_lines_are_records_of_one_empty_field", u"a\r\n\r\nb"_s, u';',
            {{u"a"_s}, {u""_s}, {u"b"_s}}, {1, 2, 3}},
        ReadCase {"empty_text", u""_s, u';', {}, {}}),
    [](const testing::TestParamInfo<ReadCase>& test) { return std::string(test.param.name); });

TEST(CsvReader, DeclaredSeparator)
{
    EXPECT_EQ(CsvReader::declaredSeparator(u"sep=;\r\na;b"), QChar(u';'));
    EXPECT_EQ(CsvReader::declaredSeparator(u"SEP=\t"), QChar(u'\t'));
    EXPECT_FALSE(CsvReader::declaredSeparator(u"sep=;;\r\n"));
    EXPECT_FALSE(CsvReader::declaredSeparator(u"separatore;b"));
}
