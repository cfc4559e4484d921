#include "listings/report/catalogreport.h"

#include "data/catalogtable.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

const ReportColour grey = ReportColour::rgb(128, 128, 128);
const ReportColour black = ReportColour::windowText();

ReportFont courier(double pointSize, bool bold = false, bool underline = false)
{
    ReportFont f;
    f.family = u"Courier New"_s;
    f.pointSize = pointSize;
    f.bold = bold;
    f.underline = underline;
    return f;
}

struct Box
{
    double left;
    double top;
    double width;
    double height;
};

ReportItem captionItem(const QString& name, const QString& text, Box box, ReportFont font,
    ReportColour colour, bool fitsText = false, ReportAlignment alignment = ReportAlignment::Left)
{
    ReportItem item;
    item.name = name;
    item.kind = ReportItemKind::Caption;
    item.text = text;
    item.left = box.left;
    item.top = box.top;
    item.width = box.width;
    item.height = box.height;
    item.font = std::move(font);
    item.colour = colour;
    item.alignment = alignment;
    item.fitsText = fitsText;
    return item;
}

ReportItem dataItem(const QString& name, const QString& field, Box box, ReportFont font)
{
    ReportItem item;
    item.name = name;
    item.kind = ReportItemKind::Data;
    item.fieldName = field;
    item.left = box.left;
    item.top = box.top;
    item.width = box.width;
    item.height = box.height;
    item.font = std::move(font);
    item.colour = black;
    return item;
}

ReportItem lineItem(const QString& name, Box box)
{
    ReportItem item;
    item.name = name;
    item.kind = ReportItemKind::Line;
    item.left = box.left;
    item.top = box.top;
    item.width = box.width;
    item.height = box.height;
    item.colour = grey;
    item.opaque = false;
    item.lineWidth = 2;
    return item;
}

} // namespace

TFFQRSTSCAD::TFFQRSTSCAD(CatalogueTable& table, QWidget* parent)
    : QWidget(parent)
    , m_source(table)
    , m_report(QRSTScad, m_source)
{
    setObjectName(u"FFQRSTSCAD"_s);
    setWindowTitle(u"STAMPA LIBRI"_s);
    setUpTitleBand();
    setUpDetailBand();

    QRSTScad.title = u"STAMPA LIBRI"_s;
    QRSTScad.page = PageSetup {}; // A4 portrait, 10 mm margins all round
    QRSTScad.printIfEmpty = true;
    QRSTScad.titleBand = &QRBand1;
    QRSTScad.detailBand = &QRBand2;
}

TFFQRSTSCAD::~TFFQRSTSCAD() = default;

void TFFQRSTSCAD::setUpTitleBand()
{
    QRLTipo = captionItem(u"QRLTipo"_s, u"STAMPA LIBRI: Totale"_s, {0.00, 9.26, 200.29, 5.03},
        courier(12, true), black, false, ReportAlignment::Centre);
    QRShape2 = lineItem(u"QRShape2"_s, {0.00, 14.82, 190.76, 2.38});
    QRLabel2
        = captionItem(u"QRLabel2"_s, u"Codice"_s, {0.53, 16.93, 31.49, 4.50}, courier(8), grey);
    QRLabel3 = captionItem(
        u"QRLabel3"_s, u"TITOLO"_s, {34.40, 16.93, 12.44, 4.50}, courier(8, false, true), grey);
    QRLabel4 = captionItem(
        u"QRLabel4"_s, u"ARGOMENTO"_s, {154.52, 16.93, 16.93, 4.50}, courier(8), grey, true);
    QRLabel11
        = captionItem(u"QRLabel11"_s, u"Autore"_s, {34.40, 21.70, 12.44, 4.50}, courier(8), grey);
    QRLabel10
        = captionItem(u"QRLabel10"_s, u"Lingua"_s, {124.88, 21.70, 17.20, 4.50}, courier(8), grey);
    QRLabel8 = captionItem(
        u"QRLabel8"_s, u"COLLANA"_s, {154.52, 21.70, 13.23, 4.50}, courier(8), grey, true);
    QRLabel9 = captionItem(
        u"QRLabel9"_s, u"Data pub."_s, {124.88, 25.93, 16.93, 4.50}, courier(8), grey, true);
    QRLabel12
        = captionItem(u"QRLabel12"_s, u"Formato"_s, {34.40, 26.19, 27.25, 4.50}, courier(8), grey);
    QRLabel15 = captionItem(
        u"QRLabel15"_s, u"N.Pagine"_s, {71.97, 26.19, 15.08, 4.50}, courier(8), grey, true);
    QRLabel17
        = captionItem(u"QRLabel17"_s, u"Prezzo"_s, {95.78, 26.19, 25.14, 4.50}, courier(8), grey);
    QRLabel18 = captionItem(
        u"QRLabel18"_s, u"CASA EDITRICE"_s, {154.52, 26.19, 24.34, 4.50}, courier(8), grey, true);
    QRShape1 = lineItem(u"QRShape1"_s, {0.00, 30.16, 190.76, 2.38});

    QRBand1.name = u"QRBand1"_s;
    QRBand1.kind = ReportBandKind::Title;
    QRBand1.width = 189.97;
    QRBand1.height = 32.54;
    QRBand1.colour = Qt::white;
    QRBand1.items = {&QRLTipo, &QRShape2, &QRLabel2, &QRLabel3, &QRLabel4, &QRLabel11, &QRLabel10,
        &QRLabel8, &QRLabel9, &QRLabel12, &QRLabel15, &QRLabel17, &QRLabel18, &QRShape1};
}

void TFFQRSTSCAD::setUpDetailBand()
{
    QRDBText3 = dataItem(u"QRDBText3"_s, u"barcode"_s, {0.53, 0.00, 31.49, 4.50}, courier(8));
    QRDBText1 = dataItem(
        u"QRDBText1"_s, u"titolo"_s, {34.40, 0.00, 118.27, 4.50}, courier(8, true, true));
    QRDBText4 = dataItem(u"QRDBText4"_s, u"argomento"_s, {154.52, 0.00, 34.13, 4.50}, courier(8));
    QRDBText6 = dataItem(u"QRDBText6"_s, u"autore"_s, {34.40, 4.23, 86.52, 4.50}, courier(8, true));
    QRDBText7 = dataItem(u"QRDBText7"_s, u"lingua"_s, {124.88, 4.23, 27.78, 4.50}, courier(8));
    QRDBText9 = dataItem(u"QRDBText9"_s, u"collana"_s, {154.52, 4.23, 34.13, 4.50}, courier(8));
    QRDBText2 = dataItem(u"QRDBText2"_s, u"formato"_s, {34.40, 8.47, 33.60, 4.50}, courier(8));
    QRDBText8 = dataItem(u"QRDBText8"_s, u"npagine"_s, {71.97, 8.47, 15.08, 4.50}, courier(8));
    QRDBText11 = dataItem(u"QRDBText11"_s, u"prezzo"_s, {95.78, 8.47, 25.14, 4.50}, courier(8));
    QRDBText12 = dataItem(
        u"QRDBText12"_s, u"annopubblicazione"_s, {124.88, 8.47, 27.78, 4.50}, courier(8));
    QRDBText13 = dataItem(u"QRDBText13"_s, u"casaedi"_s, {154.52, 8.47, 34.13, 4.50}, courier(8));
    QRLabel5 = captionItem(
        u"QRLabel5"_s, u"NOTE:"_s, {21.70, 12.70, 9.53, 4.50}, courier(8), grey, true);
    QRDBText18 = dataItem(u"QRDBText18"_s, u"Note"_s, {34.40, 12.70, 154.25, 4.50}, courier(8));
    QRDBText18.stretches = true;

    QRBand2.name = u"QRBand2"_s;
    QRBand2.kind = ReportBandKind::Detail;
    QRBand2.width = 189.97;
    QRBand2.height = 17.99;
    QRBand2.colour = Qt::white;
    QRBand2.items = {&QRDBText3, &QRDBText1, &QRDBText4, &QRDBText6, &QRDBText7, &QRDBText9,
        &QRDBText2, &QRDBText8, &QRDBText11, &QRDBText12, &QRDBText13, &QRLabel5, &QRDBText18};
}

const QString TFFQRSTSCAD::PdfFileName = u"Catalogo.pdf"_s;

void TFFQRSTSCAD::setCatalogueFolder(const QString& folder)
{
    m_report.setProposedOutputFile(QDir(folder).filePath(PdfFileName));
}

void TFFQRSTSCAD::PreviewReport()
{
    m_report.preview();
}
