// Feeds arbitrary bytes to the reader of saved report pages. It either refuses
// them with an Error, leaving the store as it was, or replaces the store's
// content with pages whose every element decodes; pages it reads write back
// to bytes that read again and write again to the very same bytes.
//
// The payload of a file is guarded by its MD5 digest, which random changes
// almost never keep right. So an input whose first byte is odd is a payload
// alone: the harness drops that byte and puts a right header before the rest,
// and the search reaches the decoding of styles and pages. A whole file starts
// with 'T', which is even, and is read as it is.
#include "components/report/pagestore.h"
#include "components/report/pagestorefile.h"
#include "data/error.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray withHeader(QByteArrayView payload)
{
    QByteArray bytes("TOMRPAGE");
    char field[8];
    qToLittleEndian<quint32>(PageStoreFile::currentVersion, field);
    bytes.append(field, 4);
    qToLittleEndian<quint32>(0, field);
    bytes.append(field, 4);
    qToLittleEndian<quint64>(quint64(payload.size()), field);
    bytes.append(field, 8);
    bytes.append(QCryptographicHash::hash(payload, QCryptographicHash::Md5));
    bytes.append(payload);
    return bytes;
}

// A store with content, to see that a refused input leaves it as it was.
PageStore earlierPages()
{
    PageStore pages;
    ElementStyle text;
    text.name = u"QRLabel1"_s;
    text.font = ReportFont {}.toQFont();
    const int style = pages.addStyle(text);
    const QString line = u"Elenco"_s;
    const QStringView lines[] = {line};
    pages.beginPage();
    pages.addText(style, {1000, 1000, 5000, 450}, lines);
    pages.endPage();
    return pages;
}

// Decodes every element of every page.
void readAll(const PageStore& pages)
{
    for (int page = 0; page < pages.pageCount(); ++page) {
        for (const PlacedElement& element : pages.content(page).elements) {
            if (element.style < 0 || std::size_t(element.style) >= pages.styles().size())
                std::abort();
        }
    }
}

} // namespace

// Styles hold fonts, which take their defaults from the application, as in
// the program. The application gets arguments of its own: the fuzzer's are
// not for Qt to read or take away.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static QGuiApplication app(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QByteArray earlier = PageStoreFile::toBytes(earlierPages());
    QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray file;
    if (!input.isEmpty() && (input.front() & 1) != 0)
        file = withHeader(input.sliced(1));
    else
        file = input.toByteArray();

    const QString name = u"pages.tomrep"_s;
    PageStore pages;
    PageStoreFile::fromBytes(earlier, pages, name);
    try {
        PageStoreFile::fromBytes(file, pages, name);
    } catch (const Error&) {
        if (PageStoreFile::toBytes(pages) != earlier)
            std::abort();
        return 0;
    }
    readAll(pages);
    const QByteArray written = PageStoreFile::toBytes(pages);
    PageStore again;
    PageStoreFile::fromBytes(written, again, name); // must not throw
    if (PageStoreFile::toBytes(again) != written)
        std::abort();
    return 0;
}
