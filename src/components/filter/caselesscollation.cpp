#include "components/filter/caselesscollation.h"

#include "data/codepage.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/uvernum.h>
#include <vector>

namespace {

int toInt(UCollationResult result)
{
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

// The collation elements of one character alone, without their tertiary
// (case) weights: its weights at secondary strength. Empty when they cannot
// be read as one base weight followed by accent weights.
std::vector<int32_t> baseAndAccents(const UCollator* collator, char16_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UChar text[1] = {c};
    UCollationElements* elements = ucol_openElements(collator, text, 1, &status);
    if (U_FAILURE(status))
        return {};
    std::vector<int32_t> weights;
    bool readable = true;
    for (int32_t element = ucol_next(elements, &status);
         U_SUCCESS(status) && element != UCOL_NULLORDER; element = ucol_next(elements, &status)) {
        // The low bits 0xC0 mark the second half of a long weight.
        const bool continuation = (element & 0xC0) == 0xC0;
        const bool base = ucol_primaryOrder(element) != 0;
        const bool accent = !base && ucol_secondaryOrder(element) != 0;
        if (continuation || ucol_secondaryOrder(element) == 0 || base != weights.empty()
            || (!base && !accent)) {
            readable = false;
        }
        weights.push_back(element & ~0xFF);
    }
    ucol_closeElements(elements);
    if (U_FAILURE(status) || !readable)
        return {};
    return weights;
}

// The first byte of an equality key: its kind.
constexpr char classesKey = '\x02'; // the classes of the text's characters
constexpr char collatorKey = '\x03'; // the collator's own key

bool inCodePage(char16_t c)
{
    const CodePage& codePage = CodePage::windows1252();
    return codePage.toUnicode(static_cast<unsigned char>(codePage.fromUnicode(c))) == c;
}

} // namespace

struct CaselessCollation::Collator
{
    UCollator* icu = nullptr;
    ~Collator() { ucol_close(icu); }
};

CaselessCollation::CaselessCollation(const QLocale& locale)
    : m_collator(new Collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.name().toLatin1();
    m_collator->icu = ucol_open(name.constData(), &status);
    if (U_FAILURE(status) || !m_collator->icu)
        throw std::runtime_error("ICU collator not available");
    // The options of the table's own collation, with letter case ignored.
    UCollator* collator = m_collator->icu;
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_CASE_LEVEL, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU collator not available");
    classifyBytes();
}

CaselessCollation::~CaselessCollation() = default;

void CaselessCollation::classifyBytes()
{
    const CodePage& codePage = CodePage::windows1252();
    std::array<std::vector<int32_t>, 256> weights;
    for (int byte = 0; byte < 256; ++byte)
        weights[std::size_t(byte)]
            = baseAndAccents(m_collator->icu, codePage.toUnicode(uchar(byte)));

    // An accent weight that some character has as its base would make the
    // places where characters begin ambiguous: those characters go to the
    // collator.
    std::set<int32_t> baseSecondaries;
    for (const std::vector<int32_t>& w : weights) {
        if (!w.empty())
            baseSecondaries.insert(ucol_secondaryOrder(w.front()));
    }
    for (std::vector<int32_t>& w : weights) {
        for (std::size_t k = 1; k < w.size(); ++k) {
            if (baseSecondaries.count(ucol_secondaryOrder(w[k]))) {
                w.clear();
                break;
            }
        }
    }

    // Contractions weigh several characters together. Every contraction that
    // a text of the code page can hold keeps one of its characters out of
    // the classes, so that a text holding it goes to the collator.
    UErrorCode status = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(m_collator->icu, contractions, nullptr, true, &status);
    const int32_t items = U_SUCCESS(status) ? uset_getItemCount(contractions) : 0;
    for (int32_t i = 0; i < items && U_SUCCESS(status); ++i) {
        UChar32 start = 0, end = 0;
        std::u16string text(64, u'\0');
        int32_t length = 0;
        for (;;) {
            UErrorCode itemStatus = U_ZERO_ERROR;
            length = uset_getItem(contractions, i, &start, &end,
                reinterpret_cast<UChar*>(text.data()), int32_t(text.size()), &itemStatus);
            if (itemStatus != U_BUFFER_OVERFLOW_ERROR) {
                status = itemStatus;
                break;
            }
            text.resize(std::size_t(length));
        }
        if (length == 0) {
            // Single characters rather than a string: left out when the code
            // page has them.
            for (int byte = 0; byte < 256; ++byte) {
                const char16_t c = codePage.toUnicode(uchar(byte));
                if (c >= start && c <= end)
                    weights[std::size_t(byte)].clear();
            }
            continue;
        }
        bool possible = true;
        bool settled = false;
        char16_t highest = 0;
        for (int32_t k = 0; k < length && possible; ++k) {
            possible = inCodePage(text[std::size_t(k)]);
            if (!possible)
                break;
            const auto byte
                = static_cast<unsigned char>(codePage.fromUnicode(text[std::size_t(k)]));
            settled = settled || weights[byte].empty();
            highest = std::max(highest, text[std::size_t(k)]);
        }
        if (possible && !settled)
            weights[static_cast<unsigned char>(codePage.fromUnicode(highest))].clear();
    }
    uset_close(contractions);
    if (U_FAILURE(status))
        return; // no classes: every text goes to the collator

    for (int byte = 0; byte < 256; ++byte) {
        const std::vector<int32_t>& w = weights[std::size_t(byte)];
        if (w.empty())
            continue;
        const auto next = static_cast<unsigned char>(m_classOfWeights.size() + 1);
        m_class[std::size_t(byte)] = m_classOfWeights.try_emplace(w, next).first->second;
    }
}

int CaselessCollation::compare(QStringView a, QStringView b) const
{
    return toInt(ucol_strcoll(m_collator->icu, reinterpret_cast<const UChar*>(a.utf16()),
        int32_t(a.size()), reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size())));
}

int CaselessCollation::compareBytes(QByteArrayView a, QByteArrayView b) const
{
    const DecodedText left(a), right(b);
    return toInt(
        ucol_strcoll(m_collator->icu, left.data(), left.size(), right.data(), right.size()));
}

bool CaselessCollation::allClassed(QByteArrayView bytes) const
{
    for (const char c : bytes) {
        if (byteClass(c) == 0)
            return false;
    }
    return true;
}

bool CaselessCollation::equalBytes(QByteArrayView a, QByteArrayView b) const
{
    if (a == b)
        return true;
    if (a.size() == b.size()) {
        qsizetype i = 0;
        for (; i < a.size(); ++i) {
            const unsigned char x = byteClass(a[i]), y = byteClass(b[i]);
            if (x == 0 || y == 0)
                return compareBytes(a, b) == 0;
            if (x != y)
                break;
        }
        if (i == a.size())
            return true;
        // A different class decides only when both texts are classed throughout.
        if (allClassed(a.sliced(i)) && allClassed(b.sliced(i)))
            return false;
    } else if (allClassed(a) && allClassed(b)) {
        return false;
    }
    return compareBytes(a, b) == 0;
}

namespace {

void appendKeyOf(const UCollator* collator, QByteArrayView text, std::string& keys)
{
    const DecodedText decoded(text);
    const std::size_t start = keys.size();
    // Most keys fit a first guess; a longer one is asked for again.
    keys.resize(start + std::size_t(decoded.size()) * 4 + 16);
    for (;;) {
        const auto room = int32_t(keys.size() - start);
        const int32_t length = ucol_getSortKey(collator, decoded.data(), decoded.size(),
            reinterpret_cast<uint8_t*>(keys.data() + start), room);
        if (length <= room) {
            // The length counts the final zero byte, which is left out.
            keys.resize(start + std::size_t(std::max(length - 1, 0)));
            return;
        }
        keys.resize(start + std::size_t(length));
    }
}

UCollator* copyOf(const UCollator* collator)
{
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    UCollator* copy = ucol_clone(collator, &status);
#else
    UCollator* copy = ucol_safeClone(collator, nullptr, nullptr, &status);
#endif
    if (U_FAILURE(status) || !copy)
        throw std::runtime_error("ICU collator not available");
    return copy;
}

} // namespace

void CaselessCollation::appendKey(QByteArrayView text, std::string& keys) const
{
    appendKeyOf(m_collator->icu, text, keys);
}

std::vector<std::string> CaselessCollation::keys(
    std::size_t count, const std::function<QByteArrayView(std::size_t)>& text) const
{
    return keysOnAllCores(
        count, text, [](const Collator& collator, QByteArrayView t, std::string& key) {
            appendKeyOf(collator.icu, t, key);
        });
}

std::vector<std::string> CaselessCollation::equalityKeys(
    std::size_t count, const std::function<QByteArrayView(std::size_t)>& text) const
{
    return keysOnAllCores(
        count, text, [this](const Collator& collator, QByteArrayView t, std::string& key) {
            appendEqualityKey(collator, t, key);
        });
}

template<typename AppendKey>
std::vector<std::string> CaselessCollation::keysOnAllCores(std::size_t count,
    const std::function<QByteArrayView(std::size_t)>& text, AppendKey appendKey) const
{
    // Below this a second thread costs more than it saves.
    constexpr std::size_t parallelThreshold = 20000;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts = count < parallelThreshold ? 1 : std::min<std::size_t>(cores, 8);
    std::vector<std::string> result(count);
    auto work = [&](std::size_t part, const Collator& collator) {
        for (std::size_t i = count * part / parts; i < count * (part + 1) / parts; ++i)
            appendKey(collator, text(i), result[i]);
    };
    std::vector<Collator> copies(parts - 1);
    for (Collator& copy : copies)
        copy.icu = copyOf(m_collator->icu);
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back(work, part, std::cref(copies[part - 1]));
    work(0, *m_collator);
    for (std::thread& thread : threads)
        thread.join();
    return result;
}

// Classed texts, and texts with the elements of classed characters, have
// their classes for a key; other texts the collator's key. The two kinds never compare equal: a
// text equal to a classed one has the same elements at secondary strength, which its classes are
// read from.
void CaselessCollation::appendEqualityKey(
    const Collator& collator, QByteArrayView text, std::string& key) const
{
    if (appendClassedKey(text, key))
        return;
    const std::size_t start = key.size();
    key.push_back(classesKey);
    if (appendClassesOfElements(collator, text, key))
        return;
    key.resize(start);
    key.push_back(collatorKey);
    appendKeyOf(collator.icu, text, key);
}

bool CaselessCollation::appendClassedKey(QByteArrayView text, std::string& key) const
{
    const std::size_t start = key.size();
    key.resize(start + 1 + std::size_t(text.size()));
    char* classes = key.data() + start;
    *classes++ = classesKey;
    for (const char c : text) {
        const unsigned char byte = byteClass(c);
        if (byte == 0) {
            key.resize(start);
            return false;
        }
        *classes++ = static_cast<char>(byte);
    }
    return true;
}

// Appends the classes of the characters whose weights the text's collation
// elements are, read as base weights each followed by its accent weights;
// elements weighing nothing at secondary strength are passed over. False
// when some element or group of elements is not a classed character's.
bool CaselessCollation::appendClassesOfElements(
    const Collator& collator, QByteArrayView text, std::string& key) const
{
    const DecodedText decoded(text);
    UErrorCode status = U_ZERO_ERROR;
    UCollationElements* elements
        = ucol_openElements(collator.icu, decoded.data(), decoded.size(), &status);
    if (U_FAILURE(status))
        return false;
    std::vector<int32_t> character;
    const auto appendClass = [&] {
        const auto found = m_classOfWeights.find(character);
        if (found == m_classOfWeights.end())
            return false;
        key.push_back(static_cast<char>(found->second));
        return true;
    };
    bool readable = true;
    for (int32_t element = ucol_next(elements, &status);
         readable && U_SUCCESS(status) && element != UCOL_NULLORDER;
         element = ucol_next(elements, &status)) {
        const bool continuation = (element & 0xC0) == 0xC0;
        const bool base = ucol_primaryOrder(element) != 0;
        const bool accent = !base && ucol_secondaryOrder(element) != 0;
        if (continuation || (base && ucol_secondaryOrder(element) == 0))
            readable = false;
        else if (base) {
            readable = character.empty() || appendClass();
            character.assign(1, element & ~0xFF);
        } else if (accent) {
            readable = !character.empty();
            character.push_back(element & ~0xFF);
        }
    }
    ucol_closeElements(elements);
    return readable && U_SUCCESS(status) && (character.empty() || appendClass());
}
