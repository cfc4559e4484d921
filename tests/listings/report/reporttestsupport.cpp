#include "reporttestsupport.h"

#include "data/catalogtable.h"
#include "testenvironment.h"

#include <QFont>

using namespace Qt::Literals::StringLiterals;

void registerReportFonts()
{
    const QString family = u"Courier New"_s;
    const QString replacement = u"Liberation Mono"_s;
    if (!QFont::substitutes(family).contains(replacement))
        QFont::insertSubstitution(family, replacement);
}

QImage printerResolutionDevice()
{
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(1200 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

void addPlainBooks(CatalogueTable& table, int count, int from)
{
    for (int i = from; i < from + count; ++i) {
        table.append();
        table.setText(Field::Titolo, u"Libro %1"_s.arg(i, 4, 10, QChar(u'0')));
        table.setText(Field::Barcode, u"978%1"_s.arg(i));
        table.setText(Field::Autore, u"Autore %1"_s.arg(i));
        table.setText(Field::Casaedi, u"Einaudi"_s);
        table.post();
    }
}

void loadPlainBooks(CatalogueTable& table, int count)
{
    QByteArray bytes = TestEnvironment::dataFileHeader();
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(7, '0');
        bytes += "978" + n + "\tLibro " + n + "\tAutore " + n
            + "\tEinaudi\tStoria\t01/02/2003\tSuper ET\t120\tITALIANO\tCARTACEO\t12,50\t8,00\t\t"
              "050412183005\r\n";
    }
    table.loadFromBytes(bytes);
}

int pdfPageCount(const QByteArray& pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r"));
}
