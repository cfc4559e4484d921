#include "lookup/bookfields.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct NameCase
{
    const char* name;
    const char16_t* asGiven;
    const char16_t* catalogued;
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class SurnameFirst : public testing::TestWithParam<NameCase>
{
};

TEST_P(SurnameFirst, AsTheCatalogueWritesAuthors)
{
    EXPECT_EQ(
        BookFields::surnameFirst(GetParam().asGiven), QString::fromUtf16(GetParam().catalogued));
}

INSTANTIATE_TEST_SUITE_P(Names, SurnameFirst,
    testing::Values(NameCase {"givenAndSurname", u"Umberto Eco", u"Eco Umberto"},
        NameCase {"initials", u"Brian W. Kernighan", u"Kernighan Brian W."},
        NameCase {"particle", u"Ludwig van Beethoven", u"van Beethoven Ludwig"},
        NameCase {"twoParticles", u"Maria de la Cruz", u"de la Cruz Maria"},
        NameCase {"lowerCaseParticle", u"Leonardo da Vinci", u"da Vinci Leonardo"},
        NameCase {"suffix", u"Martin Luther King Jr.", u"King Jr. Martin Luther"},
        NameCase {"surnameAlreadyFirst", u"Eco, Umberto", u"Eco Umberto"},
        NameCase {"surnameFirstWithSuffix", u"King, Martin Luther, Jr.", u"King Martin Luther Jr."},
        NameCase {"singleWord", u"Omero", u"Omero"},
        NameCase {"spaces", u"  Italo   Svevo ", u"Svevo Italo"}, NameCase {"empty", u"", u""}));

struct LanguageCase
{
    const char* code;
    const char16_t* name;
};

void PrintTo(const LanguageCase& c, std::ostream* out)
{
    *out << c.code;
}

class LanguageName : public testing::TestWithParam<LanguageCase>
{
};

TEST_P(LanguageName, InItalian)
{
    EXPECT_EQ(BookFields::languageName(QString::fromLatin1(GetParam().code)),
        QString::fromUtf16(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Codes, LanguageName,
    testing::Values(LanguageCase {"it", u"Italiano"}, LanguageCase {"ita", u"Italiano"},
        LanguageCase {"en", u"Inglese"}, LanguageCase {"eng", u"Inglese"},
        LanguageCase {"fr", u"Francese"}, LanguageCase {"fre", u"Francese"},
        LanguageCase {"fra", u"Francese"}, LanguageCase {"de", u"Tedesco"},
        LanguageCase {"ger", u"Tedesco"}, LanguageCase {"deu", u"Tedesco"},
        LanguageCase {"es", u"Spagnolo"}, LanguageCase {"spa", u"Spagnolo"},
        LanguageCase {"pt", u"Portoghese"}, LanguageCase {"por", u"Portoghese"},
        LanguageCase {"la", u"Latino"}, LanguageCase {"lat", u"Latino"},
        LanguageCase {"IT", u"Italiano"}, LanguageCase {"el", u"el"}, LanguageCase {"rus", u"rus"},
        LanguageCase {"", u""}));

TEST(BookFields, OfAFoundBook)
{
    FoundBook book;
    book.title = u"Il linguaggio C"_s;
    book.subtitle = u"Principi di programmazione"_s;
    book.authors = QStringList {u"Brian W. Kernighan"_s, u"Dennis M. Ritchie"_s};
    book.publisher = u"Pearson"_s;
    book.published = QDate(2004, 6, 15);
    book.pages = 320;
    book.language = u"it"_s;
    book.series = u"Informatica"_s;
    book.subject = u"Computers"_s;

    const BookFields fields = BookFields::of(book);
    EXPECT_EQ(fields.titolo, u"Il linguaggio C: Principi di programmazione"_s);
    EXPECT_EQ(fields.autore, u"Kernighan Brian W., Ritchie Dennis M."_s);
    EXPECT_EQ(fields.casaedi, u"Pearson"_s);
    EXPECT_EQ(fields.annoPubblicazione, QDate(2004, 6, 15));
    EXPECT_EQ(fields.npagine, 320);
    EXPECT_EQ(fields.lingua, u"Italiano"_s);
    EXPECT_EQ(fields.collana, u"Informatica"_s);
    EXPECT_EQ(fields.argomento, u"Computers"_s);

    // A title that already ends with its subtitle does not take it twice; no
    // subtitle, no colon.
    book.title = u"Il linguaggio C: principi di programmazione"_s;
    EXPECT_EQ(BookFields::titleWithSubtitle(book), book.title);
    book.subtitle.clear();
    EXPECT_EQ(BookFields::titleWithSubtitle(book), book.title);
}

} // namespace
