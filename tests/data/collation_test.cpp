#include "data/codepage.h"
#include "data/collation.h"

#include <QCollator>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList samples = {
    QString(),
    u"alfa"_s,
    u"Alfa"_s,
    u"ALFA"_s,
    u"àlfa"_s,
    u"Beta"_s,
    u"beta"_s,
    u"«Il bacio» e altri racconti"_s,
    u"Il ritorno"_s,
    u"Il Ritorno"_s,
    u"Città"_s,
    u"Citta"_s,
    u"10 piccoli indiani"_s,
    u"9 racconti"_s,
    u"L'estate"_s,
    u"Lestate"_s,
    u"Zeta"_s,
    u"  spazi"_s,
    u"Œuvre"_s,
};

} // namespace

// The order is the one QCollator gives for the locale.
TEST(Collation, AgreesWithQCollator)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const Collation collation(italian);
    const QCollator collator(italian);
    for (const QString& a : samples) {
        for (const QString& b : samples) {
            const int expected = collator.compare(a, b);
            EXPECT_EQ(collation.compare(a, b), (expected > 0) - (expected < 0))
                << a.toStdString() << " / " << b.toStdString();
        }
    }
}

TEST(Collation, CaseIsSignificantAndEmptyComesFirst)
{
    const Collation collation(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_NE(collation.compare(u"alfa", u"ALFA"), 0);
    EXPECT_LT(collation.compare(u"", u" "), 0);
    EXPECT_LT(collation.compareBytes("", "A"), 0);
}

TEST(Collation, SortKeysOrderAsTheComparison)
{
    const Collation collation(QLocale(QLocale::Italian, QLocale::Italy));
    std::vector<QByteArray> texts;
    for (const QString& s : samples)
        texts.push_back(CodePage::windows1252().encode(s));
    // Repeats keep their order: the sort is stable.
    texts.push_back(texts[2]);
    const SortKeys keys(
        collation, texts.size(), [&](std::size_t i) { return QByteArrayView(texts[i]); });
    const std::vector<uint32_t> order = sortedOrder(keys);

    std::vector<uint32_t> expected(texts.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
        [&](uint32_t a, uint32_t b) { return collation.compareBytes(texts[a], texts[b]) < 0; });
    EXPECT_EQ(order, expected);
}
