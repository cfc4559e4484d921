#include "data/catalogtable.h"
#include "data/error.h"
#include "data/regionalsettings.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

struct LocaleCase
{
    const char* locale;
    const char* shortFormat;
    char16_t dateSeparator;
    char16_t decimalSeparator;
};

class RegionalSettingsOfLocale : public ::testing::TestWithParam<LocaleCase>
{
};

// Two-digit years are widened, the C locale means Italian settings.
TEST_P(RegionalSettingsOfLocale, ReadsTheNumericShortFormat)
{
    const LocaleCase& c = GetParam();
    const RegionalSettings settings
        = RegionalSettings::fromLocale(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(settings.shortDateFormat(), QString::fromUtf8(c.shortFormat));
    EXPECT_EQ(settings.dateSeparator(), QChar(c.dateSeparator));
    EXPECT_EQ(settings.decimalSeparator(), QChar(c.decimalSeparator));
}

// The forms remembered beside a data file read back as the same forms, under
// any collation.
TEST_P(RegionalSettingsOfLocale, FormsTextReadsBackAsTheSameForms)
{
    const RegionalSettings settings
        = RegionalSettings::fromLocale(QLocale(QString::fromLatin1(GetParam().locale)));
    const std::optional<RegionalSettings> read = RegionalSettings::fromFormsText(
        QString(settings.formsText() + u"size=12\n"_s), QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->sameForms(settings));
    EXPECT_EQ(read->shortDateFormat(), settings.shortDateFormat());
    EXPECT_EQ(read->decimalSeparator(), settings.decimalSeparator());
    EXPECT_EQ(read->collationLocale(), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(read->formatDate(QDate(2005, 12, 31)), settings.formatDate(QDate(2005, 12, 31)));
}

INSTANTIATE_TEST_SUITE_P(Locales, RegionalSettingsOfLocale,
    ::testing::Values(LocaleCase {"it_IT", "dd/MM/yyyy", u'/', u','},
        LocaleCase {"C", "dd/MM/yyyy", u'/', u','}, LocaleCase {"en_US", "M/d/yyyy", u'/', u'.'},
        LocaleCase {"de_DE", "dd.MM.yyyy", u'.', u','},
        LocaleCase {"sv_SE", "yyyy-MM-dd", u'-', u','},
        LocaleCase {"hu_HU", "yyyy. MM. dd.", u'.', u','},
        // Forms the code page cannot hold: numeric order with "/", decimal comma.
        LocaleCase {"bg_BG", "dd/MM/yyyy", u'/', u','},
        LocaleCase {"ar_EG", "dd/MM/yyyy", u'/', u','},
        LocaleCase {"ar_AE", "dd/MM/yyyy", u'/', u'.'},
        LocaleCase {"fa_IR", "yyyy/M/d", u'/', u','}));

TEST(RegionalSettings, FormsTextOfLettersAndQuotes)
{
    const QString text = u"date=dd'de'MM''''yyyy\ndecimal=,\n"_s;
    const std::optional<RegionalSettings> letters
        = RegionalSettings::fromFormsText(text, QLocale::c());
    ASSERT_TRUE(letters);
    EXPECT_EQ(letters->formatDate(QDate(2005, 12, 31)), u"31de12'2005"_s);
    EXPECT_EQ(letters->formsText(), text);
    EXPECT_EQ(RegionalSettings::italian().formsText(), u"date=dd/MM/yyyy\ndecimal=,\n"_s);
}

// Text that holds no forms the settings would keep as they are: forms unknown.
TEST(RegionalSettings, FormsTextThatHoldsNoFormsIsRefused)
{
    for (const char16_t* text :
        {u"", u"date=dd/MM/yyyy\n", u"decimal=,\n", u"date=dd/MM/yyyy\ndecimal=\n",
            u"date=dd/MM/yyyy\ndecimal=,,\n", u"date=dd/MMM/yyyy\ndecimal=,\n",
            u"date=dd/MM/yy\ndecimal=,\n", u"date=dd/MM\ndecimal=,\n",
            u"date=dd/MM/yyyy\ndecimal=\u2396\n", u"date=dd\u0433MM/yyyy\ndecimal=,\n"}) {
        EXPECT_FALSE(RegionalSettings::fromFormsText(text, QLocale::c()))
            << QString::fromUtf16(text).toStdString();
    }
}

TEST(RegionalSettings, FormatsAndParsesItalianDates)
{
    const RegionalSettings it = RegionalSettings::italian();
    EXPECT_EQ(it.formatDate(QDate(1998, 3, 15)), u"15/03/1998"_s);
    EXPECT_EQ(it.formatDate(QDate(1900, 1, 1)), u"01/01/1900"_s);
    EXPECT_EQ(it.formatDate(QDate(99, 1, 2)), u"02/01/0099"_s);
    EXPECT_EQ(it.parseDate(u"15/03/1998"), QDate(1998, 3, 15));
    EXPECT_EQ(it.parseDate(u"1/3/1998"), QDate(1998, 3, 1));
}

TEST(RegionalSettings, RefusesTextThatIsNoDateOfTheFormat)
{
    const RegionalSettings it = RegionalSettings::italian();
    for (const char16_t* text :
        {u"31/02/2001", u"12/31/2005", u"15-03-1998", u"15/03/98", u"15/03/19980", u"15/03/1998 ",
            u" 15/03/1998", u"", u"//", u"00/01/2000", u"01/01/0000", u"aa/bb/cccc", u"15/03"}) {
        EXPECT_FALSE(it.parseDate(text).has_value()) << QString::fromUtf16(text).toStdString();
    }
}

TEST(RegionalSettings, MonthDayOrderOfTheLocale)
{
    const RegionalSettings us = RegionalSettings::fromLocale(QLocale(u"en_US"_s));
    EXPECT_EQ(us.parseDate(u"12/31/2005"), QDate(2005, 12, 31));
    EXPECT_EQ(us.formatDate(QDate(2005, 12, 31)), u"12/31/2005"_s);
}

// Whatever the user's locale, the data file written under it reads back under
// it to the same values and the same bytes. Forms the code page cannot hold
// (letters of other scripts, marks, other digits) must not reach the file.
TEST(RegionalSettings, FileWrittenUnderAnyLocaleReadsBack)
{
    const QDate dates[] = {QDate(1900, 1, 1), QDate(1998, 3, 15), QDate(2026, 12, 31)};
    const double amounts[] = {12.5, -1234.56, 0.0, 9999999.99};
    QStringList failures;
    const QList<QLocale> locales
        = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
        const RegionalSettings settings = RegionalSettings::fromLocale(locale);
        CatalogueTable written(settings);
        written.open();
        for (std::size_t i = 0; i < std::size(dates); ++i) {
            written.append();
            written.setValue(Field::Titolo, u"T%1"_s.arg(i));
            written.setValue(Field::AnnoPubblicazione, dates[i]);
            written.setValue(Field::Prezzo, amounts[i]);
            written.setValue(Field::Costo, amounts[i + 1]);
            written.post();
        }
        const QByteArray bytes = written.saveToBytes();
        CatalogueTable read(settings);
        read.open();
        QString problem;
        try {
            read.loadFromBytes(bytes);
        } catch (const Error& error) {
            problem = error.message();
        }
        if (problem.isEmpty() && read.saveToBytes() != bytes)
            problem = u"written again differently"_s;
        for (int i = 0; problem.isEmpty() && i < read.recordCount(); ++i) {
            if (read.record(read.rowAt(i)) != written.record(written.rowAt(i)))
                problem = u"row %1 differs"_s.arg(i);
        }
        if (!problem.isEmpty()) {
            failures << u"%1 (%2, %3): %4"_s.arg(
                locale.name(), settings.shortDateFormat(), settings.decimalSeparator(), problem);
        }
    }
    EXPECT_EQ(failures.size(), 0) << failures.join(u'\n').toStdString();
}
