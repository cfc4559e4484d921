#pragma once

#include "data/catalogtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Letters of the catalogue's code page (windows-1252) as a search compares
// them: without letter case and without accents ("À" and "à" as "a", "Ç" as
// "c"), line breaks and tabs as spaces.
namespace SearchFolding {

const std::array<unsigned char, 256>& table();
// Writes bytes.size() folded bytes to out.
void fold(QByteArrayView bytes, char* out);
QByteArray folded(QByteArrayView bytes);

} // namespace SearchFolding

// The words of a search as typed: separated by spaces, each compared folded.
// A book is found when every word occurs in the display text of one of its
// columns.
class SearchWords
{
public:
    SearchWords() = default;
    explicit SearchWords(QStringView text);

    bool isEmpty() const { return m_words.empty() && !m_impossible; }
    // The folded words, each once, longest first; a word that occurs inside
    // another one is left out, since that one finds it too.
    const std::vector<QByteArray>& words() const { return m_words; }
    // A word holds a character that no book can hold (outside the code
    // page): nothing is found.
    bool findsNothing() const { return m_impossible; }
    // Every book these words find is found by the other words as well: each
    // of their words lies inside one of these.
    bool narrows(const SearchWords& wider) const;
    // These words less those that lie inside one of the other words: what
    // the books the other words found have yet to hold.
    SearchWords beyond(const SearchWords& found) const;

    bool operator==(const SearchWords& other) const = default;

private:
    std::vector<QByteArray> m_words;
    bool m_impossible = false;
};

// Finds the books whose shown columns hold every word of a search.
//
// One book is matched by reading its values. Many are matched through an
// index made once: for each column, the distinct folded display texts back to
// back and, for each row, which of them it shows. A word is then looked for
// once in each distinct text, however many books share it, and the rows are
// swept in the order of their numbers. The index follows the books that
// are stored or changed (update) and is dropped when the table is reloaded
// (forget).
class BookSearch
{
public:
    explicit BookSearch(const CatalogueTable& table);
    ~BookSearch();
    BookSearch(const BookSearch&) = delete;
    BookSearch& operator=(const BookSearch&) = delete;

    // The columns searched, in any order; a change drops the index.
    void setFields(std::vector<Field> fields);
    const std::vector<Field>& fields() const { return m_fields; }

    bool matches(RowId row, const SearchWords& words) const;
    // The rows that match, in their given order. Makes the index first when
    // it is not made.
    std::vector<RowId> select(std::span<const RowId> rows, const SearchWords& words);

    bool isPrepared() const { return m_prepared; }
    // Makes the index; progress hears the percentage done, in this thread.
    void prepare(const std::function<void(int percent)>& progress = {});
    // The row is new, or its values may have changed.
    void update(RowId row);
    void forget();

    std::size_t memoryBytes() const;

    struct Column;

private:
    // The display text of a row's value in the code page, folded.
    void foldedText(RowId row, Field field, std::string& out) const;
    Column indexColumn(Field field) const;
    std::vector<RowId> selectOneByOne(std::span<const RowId> rows, const SearchWords& words) const;
    std::vector<RowId> selectByIndex(std::span<const RowId> rows, const SearchWords& words);
    // One bit for each row number.
    using RowBits = std::vector<uint64_t>;
    std::shared_ptr<const RowBits> rowsWith(const QByteArray& word);

    const CatalogueTable& m_table;
    std::vector<Field> m_fields;
    std::vector<Column> m_columns;
    // The rows below this number are in the index.
    std::size_t m_indexedRows = 0;
    // The rows of the last words looked for, the latest first; forgotten
    // when a book changes.
    std::vector<std::pair<QByteArray, std::shared_ptr<const RowBits>>> m_recentWords;
    bool m_prepared = false;
};
