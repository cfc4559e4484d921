#pragma once

#include "statistics/exactsum.h"
#include "statistics/textpool.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CaselessCollation;

// The books of one value of a text column, with the sums of their price and
// cost.
struct ValueGroup
{
    // The value as the books write it: of its spellings, the one most of
    // them use. Empty for the books without a value.
    QString text;
    bool blank = false;
    qint64 books = 0;
    double prezzo = 0;
    double costo = 0;

    bool operator==(const ValueGroup& other) const = default;
};

// A book's value in a text column, in the catalogue's code page, and its
// amounts.
struct CountedBook
{
    QByteArrayView text;
    std::optional<double> prezzo;
    std::optional<double> costo;
};

// How many books hold each value of a text column, kept up to date one book
// at a time, with the sums of their prices and costs. Values are grouped as
// the grid's filters compare them: letter case ignored, accents significant.
//
// The distinct texts met, and the group of each, are learned once and kept
// when the counts start again (for other books shown), so that counting the
// books again costs no collation.
class ValueCounts
{
public:
    explicit ValueCounts(std::shared_ptr<const CaselessCollation> collation);
    ~ValueCounts();
    ValueCounts(const ValueCounts&) = delete;
    ValueCounts& operator=(const ValueCounts&) = delete;

    // A book's value in the catalogue's code page, empty for none.
    void add(QByteArrayView text, std::optional<double> prezzo, std::optional<double> costo);
    // A book that was added with these values.
    void remove(QByteArrayView text, std::optional<double> prezzo, std::optional<double> costo);

    // The same by the index of the text among the texts met, which stays the
    // text's for good. A text not met before is learned; its group is found
    // at once when the collator is not needed for it, otherwise when a book
    // of it is first counted, together with the groups of all such texts
    // learned since: a long run of them is grouped at once, on all the cores.
    uint32_t textIndex(QByteArrayView text) { return distinctOf(text); }
    // Counts many books at once, book(0) to book(count - 1), the same as
    // add() with the index of each book's text, and tells learned(i, index)
    // the index of the text of book(i). A large set is read on all the
    // cores: book() is called from several threads at once.
    void addBooks(std::size_t count, const std::function<CountedBook(std::size_t)>& book,
        const std::function<void(std::size_t, uint32_t)>& learned);
    void add(uint32_t text, std::optional<double> prezzo, std::optional<double> costo);
    void remove(uint32_t text, std::optional<double> prezzo, std::optional<double> costo);
    // No book counted; what was learned stays.
    void clearCounts();

    qint64 books() const { return m_books; }
    // Groups that hold books, the books without a value among them.
    qint64 groupCount() const { return m_liveGroups; }

    // The groups with the most books, most first; groups with as many books
    // in the collation's order, the books without a value before all.
    std::vector<ValueGroup> largest(std::size_t count) const;

    std::size_t memoryBytes() const;

private:
    static constexpr uint32_t none = UINT32_MAX;

    // The books of one text and their amounts, as counted apart.
    struct BookTally
    {
        qint64 books = 0;
        ExactSum prezzo;
        ExactSum costo;

        void add(const CountedBook& book)
        {
            ++books;
            if (book.prezzo)
                prezzo.add(*book.prezzo);
            if (book.costo)
                costo.add(*book.costo);
        }
    };
    struct DistinctPart;

    static DistinctPart distinctTexts(std::size_t begin, std::size_t end,
        const std::function<CountedBook(std::size_t)>& book, const CaselessCollation& collation);

    void change(uint32_t text, std::optional<double> prezzo, std::optional<double> costo, int sign);
    uint32_t distinctOf(QByteArrayView text);
    uint32_t distinctOf(QByteArrayView text, std::size_t hash);
    std::vector<uint32_t> learn(const DistinctPart& part);
    uint32_t groupOfKey(QByteArrayView key);
    void groupNewTexts();
    void joinGroup(uint32_t text, uint32_t group);
    void makeRoom(std::size_t texts, std::size_t bytes);
    void addTally(uint32_t text, const BookTally& tally);
    QByteArrayView distinctText(uint32_t d) const { return m_texts.at(d); }
    QByteArrayView groupKey(uint32_t g) const { return m_keys.at(g); }
    QString spellingOf(uint32_t group) const;
    std::vector<uint32_t> mostBooks(std::size_t count) const;
    void learnOrderKeys(const std::vector<uint32_t>& groups) const;

    std::shared_ptr<const CaselessCollation> m_collation;

    // Distinct texts, back to back, with the group of each.
    TextPool m_texts;
    // Open addressing: a slot holds an index plus one, 0 when free.
    std::vector<uint32_t> m_textSlots;
    std::vector<uint32_t> m_groupOfText;
    std::vector<qint64> m_textBooks;
    std::vector<uint32_t> m_nextSpelling; // the next text of the same group
    std::vector<uint32_t> m_ungrouped; // texts learned, their groups not yet found
    std::string m_keyBuffer;

    // Groups: their keys back to back (empty for the books without a value).
    TextPool m_keys;
    std::vector<uint32_t> m_keySlots;
    std::vector<uint32_t> m_firstSpelling;
    std::vector<qint64> m_groupBooks;
    std::vector<ExactSum> m_prezzo;
    std::vector<ExactSum> m_costo;
    // The collation key of a group, learned when groups with as many books
    // are ordered; empty while not learned and for the books without a value.
    mutable std::vector<std::string> m_orderKeys;

    qint64 m_books = 0;
    qint64 m_liveGroups = 0;
};
