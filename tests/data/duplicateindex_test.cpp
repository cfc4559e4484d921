// The keys that make two books the same book, and the index that finds the
// books of a key while the catalogue changes.
#include "catalogfixture.h"
#include "data/bookkeys.h"
#include "data/duplicateindex.h"

#include <map>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// One parameter of the key tests: two texts, and whether their keys are expected to be equal.
struct KeyCase
{
    const char* name;
    QString a;
    QString b;
    bool same;
};

// GoogleTest finds this overload by argument-dependent lookup and prints only the case name for a
// failing parameter, instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace

class CodeKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(CodeKeyTest, SameCodeOrNot)
{
    const KeyCase& c = GetParam();
    // On failure both keys are streamed, so the message shows how each text was reduced.
    EXPECT_EQ(BookKeys::code(c.a) == BookKeys::code(c.b), c.same)
        << BookKeys::code(c.a).toStdString() << " / " << BookKeys::code(c.b).toStdString();
    // Every text in these cases has a code, so a match can never come from two empty keys.
    EXPECT_FALSE(BookKeys::code(c.a).isEmpty());
}

// The name generator turns each case name into the test name, which is why the names use
// underscores only. The cases show that a valid ISBN-10 gets the same code as its ISBN-13, that
// only spaces and hyphens are dropped (a dot still counts), and that a bad check digit is not
// widened.
INSTANTIATE_TEST_SUITE_P(Codes, CodeKeyTest,
    ::testing::Values(KeyCase {"isbn10_and_its_isbn13", u"0306406152"_s, u"9780306406157"_s, true},
        KeyCase {"hyphens_and_spaces", u"0-306-40615-2"_s, u"978 0 306 40615 7"_s, true},
        KeyCase {"isbn10_ending_in_x", u"0-8044-2957-x"_s, u"9780804429573"_s, true},
        KeyCase {"isbn13_written_two_ways", u"9788466683081"_s, u"978-84-666-8308-1"_s, true},
        KeyCase {"letter_case", u"ab-12 c"_s, u"AB12C"_s, true},
        KeyCase {"accented_letter_case", u"\u00E0b1"_s, u"\u00C0B1"_s, true},
        KeyCase {
            "wrong_check_digit_is_its_own_code", u"9788466683082"_s, u"9788466683081"_s, false},
        KeyCase {"wrong_isbn10_not_widened", u"0306406153"_s, u"9780306406157"_s, false},
        KeyCase {"other_codes_differ", u"A001"_s, u"A002"_s, false},
        KeyCase {"other_separators_count", u"A.001"_s, u"A001"_s, false}),
    [](const testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

// A text of nothing but spaces and hyphens gives an empty code, just as an empty view does; an
// empty code means no key at all.
TEST(BookKeys, CodeOfOnlySpacesAndHyphensIsNone)
{
    EXPECT_TRUE(BookKeys::code(u" - -"_s).isEmpty());
    EXPECT_TRUE(BookKeys::code(QByteArrayView()).isEmpty());
}

class FoldedKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(FoldedKeyTest, SameTextOrNot)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(BookKeys::folded(c.a) == BookKeys::folded(c.b), c.same)
        << BookKeys::folded(c.a).toStdString() << " / " << BookKeys::folded(c.b).toStdString();
}

// Folding ignores letter case and accents, trims blanks and turns runs of blanks, tabs and
// no-break spaces into one. It keeps the blank between two words and any punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, FoldedKeyTest,
    ::testing::Values(
        KeyCase {"letter_case", u"Il Nome della Rosa"_s, u"IL NOME DELLA ROSA"_s, true},
        KeyCase {"accents", u"Citt\u00E0 e l'\u00C9lite"_s, u"CITTA E L'ELITE"_s, true},
        KeyCase {"blanks", u"  La   storia\t"_s, u"la storia"_s, true},
        KeyCase {"no_break_space", u"La\u00A0storia"_s, u"la storia"_s, true},
        KeyCase {"words_differ", u"La storia"_s, u"Le storie"_s, false},
        KeyCase {"blank_between_words_counts", u"Lastoria"_s, u"La storia"_s, false},
        KeyCase {"punctuation_counts", u"Ges\u00F9!"_s, u"Gesu"_s, false}),
    [](const testing::TestParamInfo<KeyCase>& test) { return std::string(test.param.name); });

TEST(BookKeys, TitleAndAuthorNeedATitle)
{
    using BookKeys::titleAndAuthor;
    // A blank title gives no key, whatever the author.
    EXPECT_TRUE(titleAndAuthor(u"  "_s, u"ECO"_s).isEmpty());
    EXPECT_EQ(titleAndAuthor(u"La Rosa"_s, u"Eco"_s), titleAndAuthor(u"LA ROSA"_s, u"ECO"_s));
    // The author is part of the key, so an empty author makes a different key.
    EXPECT_NE(titleAndAuthor(u"LA ROSA"_s, u"ECO"_s), titleAndAuthor(u"LA ROSA"_s, u""_s));
    // The title does not run into the author.
    EXPECT_NE(titleAndAuthor(u"LA ROSA E"_s, u"CO"_s), titleAndAuthor(u"LA ROSA"_s, u"ECO"_s));
}

// The index hashes the texts without making their keys: the hashes are
// those of the keys.
TEST(BookKeys, HashesAreThoseOfTheKeys)
{
    // The texts include an empty one, one of separators only, texts with bytes above 0x7F and one
    // of 500 bytes.
    const QByteArray texts[] = {"0-306-40615-2", "9780306406157", "a-1 b", "", " - ",
        "Citt\xE0 e l'\xC9lite", "  La   storia\t", "\x8C\x9Cuvres \x85", QByteArray(500, 'x')};
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray code = BookKeys::code(text);
        // An empty key hashes to 0, so the hash functions return 0 to mean no key.
        EXPECT_EQ(BookKeys::codeHash(text), code.isEmpty() ? 0 : BookKeys::hash(code));
        // Every text is tried as an author for every title: 81 pairs. ASSERT stops at the first
        // pair that differs.
        for (const QByteArray& author : texts) {
            const QByteArray key = BookKeys::titleAndAuthor(text, author);
            ASSERT_EQ(BookKeys::titleAndAuthorHash(text, author),
                key.isEmpty() ? 0 : BookKeys::hash(key));
        }
    }
}

// --- The index over a catalogue

class DuplicateIndexTest : public CatalogueFixture
{
protected:
    // Stores a book with only these three fields set and returns its row.
    RowId add(const QString& code, const QString& title, const QString& author)
    {
        return addBook({{Field::Barcode, code}, {Field::Titolo, title}, {Field::Autore, author}});
    }
    // except names a row to leave out of the matches, such as the book being edited. NoRow leaves
    // none out.
    DuplicateIndex::Matches byCode(const QString& code, RowId except = NoRow) const
    {
        return index.find(DuplicateIndex::Key::Code, BookKeys::code(code), except);
    }
    DuplicateIndex::Matches byTitle(
        const QString& title, const QString& author, RowId except = NoRow) const
    {
        return index.find(
            DuplicateIndex::Key::TitleAndAuthor, BookKeys::titleAndAuthor(title, author), except);
    }
    // Goes through moveToRow, edit, setText and post, so the index sees a single posted change.
    void edit(RowId row, Field field, const QString& text)
    {
        table.moveToRow(row);
        table.edit();
        table.setText(field, text);
        table.post();
    }

    // Initialised after the base fixture's table, which it indexes.
    DuplicateIndex index {table};
};

TEST_F(DuplicateIndexTest, FindsTheOtherBooksOfACode)
{
    const RowId rosa = add(u"0-306-40615-2"_s, u"IL NOME DELLA ROSA"_s, u"ECO"_s);
    const RowId zeno = add(u"A1"_s, u"LA COSCIENZA DI ZENO"_s, u"SVEVO"_s);
    const RowId again = add(u"9780306406157"_s, u"IL NOME DELLA ROSA (2)"_s, u"ECO"_s);

    // Both spellings reach the same code. first is the lowest row among the matches, here the
    // first book added.
    const DuplicateIndex::Matches both = byCode(u"978-0-306-40615-7"_s);
    EXPECT_EQ(both.count, 2);
    EXPECT_EQ(both.first, rosa);
    // The book being changed is not its own duplicate.
    const DuplicateIndex::Matches other = byCode(u"0306406152"_s, rosa);
    EXPECT_EQ(other.count, 1);
    EXPECT_EQ(other.first, again);
    EXPECT_EQ(byCode(u"a1"_s).first, zeno);
    EXPECT_EQ(byCode(u"A1"_s, zeno).count, 0);
    EXPECT_EQ(byCode(u"B1"_s).count, 0);
    // "--" has no code, so it matches nothing, not even books whose codes are empty.
    EXPECT_EQ(byCode(u"--"_s).count, 0);
}

TEST_F(DuplicateIndexTest, FindsTheOtherBooksOfATitleAndAuthor)
{
    const RowId rosa = add(u"A1"_s, u"Il nome della rosa"_s, u"Eco"_s);
    // "Umberto Eco" folds to a different author than "Eco", so this book is a different key.
    add(u"A2"_s, u"IL NOME DELLA ROSA"_s, u"Umberto Eco"_s);
    EXPECT_EQ(byTitle(u"IL NOME DELLA ROSA"_s, u"ECO"_s).first, rosa);
    EXPECT_EQ(byTitle(u"IL NOME DELLA ROSA"_s, u"ECO"_s).count, 1);
    EXPECT_EQ(byTitle(u"IL NOME DELLA ROSA"_s, u"ECO"_s, rosa).count, 0);
    EXPECT_EQ(byTitle(u"IL NOME DELLA ROSA"_s, u"UMBERTO ECO"_s).count, 1);
    EXPECT_EQ(byTitle(u""_s, u"ECO"_s).count, 0);
}

// Stored, changed and removed books are found, or no longer, at once: the
// index is not built again for them.
TEST_F(DuplicateIndexTest, FollowsEveryChange)
{
    const RowId rosa = add(u"A1"_s, u"LA ROSA"_s, u"ECO"_s);
    // After prepare, a book added later is found at once and the index stays prepared.
    index.prepare();
    const RowId copy = add(u"A-1"_s, u"LA ROSA"_s, u"ECO"_s);
    EXPECT_TRUE(index.isPrepared());
    EXPECT_EQ(byCode(u"A1"_s, rosa).first, copy);

    edit(copy, Field::Barcode, u"B1"_s);
    EXPECT_EQ(byCode(u"A1"_s, rosa).count, 0);
    EXPECT_EQ(byCode(u"b1"_s).first, copy);
    EXPECT_EQ(byTitle(u"la rosa"_s, u"eco"_s, rosa).first, copy);

    edit(copy, Field::Autore, u"SAVIANO"_s);
    EXPECT_EQ(byTitle(u"la rosa"_s, u"eco"_s, rosa).count, 0);

    // Removing rosa drops it from both the code key and the title key.
    table.moveToRow(rosa);
    table.remove();
    EXPECT_EQ(byCode(u"A1"_s).count, 0);
    EXPECT_EQ(byTitle(u"la rosa"_s, u"eco"_s).count, 0);
    EXPECT_TRUE(index.isPrepared());
}

// Bulk changes (an import) tell the index only that everything may have
// changed: it is built again on the next question.
TEST_F(DuplicateIndexTest, BuiltAgainAfterBulkChanges)
{
    add(u"A1"_s, u"LA ROSA"_s, u"ECO"_s);
    index.prepare();
    RowImage imported;
    imported.texts[std::size_t(fieldDef(Field::Barcode).textSlot)] = "a-1";
    imported.texts[std::size_t(fieldDef(Field::Titolo).textSlot)] = "ALTRO";
    table.appendRows({imported});
    EXPECT_FALSE(index.isPrepared());
    EXPECT_EQ(byCode(u"A1"_s).count, 2);
    EXPECT_TRUE(index.isPrepared());
}

// Many books over few keys, stored, changed and removed at random: every
// answer is the one a walk over the whole table gives. The hash table grows
// and frees slots many times on the way.
TEST_F(DuplicateIndexTest, AnswersLikeAWalkOverTheTable)
{
    // A fixed seed makes the 4000 steps the same on every run.
    std::mt19937 random(11);
    // Only 700 codes over thousands of books, so most keys hold several books and keep changing.
    auto someCode = [&] { return u"C%1"_s.arg(random() % 700); };
    std::vector<RowId> rows;
    index.prepare();
    for (int step = 0; step < 4000; ++step) {
        // Values 0 to 2 add a book, 3 edits one and 4 removes one. When no rows are left, a book
        // is always added.
        const unsigned what = random() % 5;
        if (what < 3 || rows.empty()) {
            rows.push_back(add(someCode(), u"T"_s, u"A"_s));
        } else if (what == 3) {
            edit(rows[random() % rows.size()], Field::Barcode, someCode());
        } else {
            const std::size_t pick = random() % rows.size();
            table.moveToRow(rows[pick]);
            table.remove();
            // rows is kept equal to the live rows of the table.
            rows.erase(rows.begin() + std::ptrdiff_t(pick));
        }
    }
    ASSERT_TRUE(index.isPrepared());
    std::map<QByteArray, std::pair<int, RowId>> expected;
    for (const RowId row : rows) {
        auto& [count, first] = expected[BookKeys::code(table.textBytes(row, Field::Barcode))];
        ++count;
        // Keeps the lowest row of each code, which is what Matches.first reports.
        first = first == NoRow ? row : std::min(first, row);
    }
    // All 700 codes are checked, including those with no books left, which must answer a count of
    // 0 and NoRow.
    for (int n = 0; n < 700; ++n) {
        SCOPED_TRACE(n);
        const QByteArray key = BookKeys::code(u"C%1"_s.arg(n));
        const auto found = expected.find(key);
        const DuplicateIndex::Matches matches = index.find(DuplicateIndex::Key::Code, key);
        ASSERT_EQ(matches.count, found == expected.end() ? 0 : found->second.first);
        ASSERT_EQ(matches.first, found == expected.end() ? NoRow : found->second.second);
    }
}
