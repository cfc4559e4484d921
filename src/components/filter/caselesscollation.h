#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QStringView>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The regional collation with letter case ignored and accents significant
// (the collator's secondary strength): "Ammaniti Viola" equals "AMMANITI
// VIOLA", "perche" does not equal "perché". Filters compare texts this way.
//
// Equality of texts in the catalogue's code page is mostly settled byte by
// byte, without the collator. A byte whose character the collator weighs on
// its own (one base weight followed only by accent weights, never ignored,
// in no contraction) has a class: the characters of one class weigh the
// same. Two texts made only of such bytes are equal exactly when their
// classes are equal position by position, since every character then starts
// with a base weight and the accent weights never stand for a base.
class CaselessCollation
{
public:
    explicit CaselessCollation(const QLocale& locale);
    ~CaselessCollation();
    CaselessCollation(const CaselessCollation&) = delete;
    CaselessCollation& operator=(const CaselessCollation&) = delete;

    int compare(QStringView a, QStringView b) const;
    // Texts in the catalogue's code page.
    int compareBytes(QByteArrayView a, QByteArrayView b) const;
    bool equalBytes(QByteArrayView a, QByteArrayView b) const;
    // Appends the key of a text in the code page: two texts have equal keys
    // exactly when they compare equal, and keys compare byte by byte as their
    // texts compare. A key holds no zero byte.
    void appendKey(QByteArrayView text, std::string& keys) const;
    // The keys of many texts, text(0) to text(count - 1); large sets are
    // shared among the cores, one collator each.
    std::vector<std::string> keys(
        std::size_t count, const std::function<QByteArrayView(std::size_t)>& text) const;
    // Keys that two texts share exactly when they compare equal; unlike the
    // keys above they do not order the texts. A text of classed bytes has
    // its classes for a key, and so has a text whose collation elements are
    // those of classed characters one after another: for most texts the
    // collator is not asked, or asked only for its elements.
    std::vector<std::string> equalityKeys(
        std::size_t count, const std::function<QByteArrayView(std::size_t)>& text) const;
    // Appends the equality key of a text whose bytes all have classes, as
    // equalityKeys() gives it, without the collator; false for other texts.
    bool appendClassedKey(QByteArrayView text, std::string& key) const;

    // The class of a byte of the code page; 0 when texts holding it need
    // the collator.
    unsigned char byteClass(char byte) const { return m_class[static_cast<unsigned char>(byte)]; }

private:
    struct Collator; // the ICU collator, kept out of this header

    bool allClassed(QByteArrayView bytes) const;
    void classifyBytes();
    void appendEqualityKey(const Collator& collator, QByteArrayView text, std::string& key) const;
    bool appendClassesOfElements(
        const Collator& collator, QByteArrayView text, std::string& key) const;
    template<typename AppendKey>
    std::vector<std::string> keysOnAllCores(std::size_t count,
        const std::function<QByteArrayView(std::size_t)>& text, AppendKey appendKey) const;

    std::unique_ptr<Collator> m_collator;
    std::array<unsigned char, 256> m_class {};
    // The class of each classed character's weights at secondary strength.
    std::map<std::vector<int32_t>, unsigned char> m_classOfWeights;
};
