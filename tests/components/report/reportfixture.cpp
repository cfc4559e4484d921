#include "reportfixture.h"

#include <QFont>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// "Courier New" is served by its metric-compatible replacement, as the
// program arranges at start-up.
class ReportFonts : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!QFont::substitutes(u"Courier New"_s).contains(u"Liberation Mono"_s))
            QFont::insertSubstitution(u"Courier New"_s, u"Liberation Mono"_s);
    }
};

const auto* const reportFonts = ::testing::AddGlobalTestEnvironment(new ReportFonts);

} // namespace

QImage printerResolutionDevice()
{
    QImage image(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(1200 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

TextMeasurer courier8()
{
    ReportFont font;
    font.pointSize = 8;
    return TextMeasurer(font.toQFont(), printerResolutionDevice());
}

int FakeRecords::fieldIndex(QStringView name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (name.compare(m_fields[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString FakeRecords::displayText(int field) const
{
    const QString& text = m_rows[std::size_t(m_position)][field];
    if (text == failingText())
        throw std::runtime_error("no text");
    return text;
}

SmallTemplate::SmallTemplate()
{
    heading.name = u"heading"_s;
    heading.text = u"HEAD"_s;
    heading.top = 9.26;
    heading.width = 200.29;
    heading.height = 5.03;
    heading.font.pointSize = 12;
    heading.font.bold = true;
    heading.alignment = ReportAlignment::Centre;

    code.name = u"code"_s;
    code.kind = ReportItemKind::Data;
    code.fieldName = u"CODE"_s;
    code.left = 0.53;
    code.width = 31.49;
    code.height = 4.50;

    noteCaption.name = u"noteCaption"_s;
    noteCaption.text = u"NOTE:"_s;
    noteCaption.left = 21.70;
    noteCaption.top = 12.70;
    noteCaption.width = 9.53;
    noteCaption.height = 4.50;
    noteCaption.fitsText = true;
    noteCaption.colour = ReportColour::rgb(128, 128, 128);

    notes.name = u"notes"_s;
    notes.kind = ReportItemKind::Data;
    notes.fieldName = u"Note"_s;
    notes.left = 34.40;
    notes.top = 12.70;
    notes.width = 154.25;
    notes.height = 4.50;
    notes.stretches = true;

    title.name = u"title"_s;
    title.kind = ReportBandKind::Title;
    title.width = 189.97;
    title.height = 32.54;
    title.items = {&heading};

    detail.name = u"detail"_s;
    detail.width = 189.97;
    detail.height = 17.99;
    detail.items = {&code, &noteCaption, &notes};

    layout.title = u"SMALL"_s;
    layout.titleBand = &title;
    layout.detailBand = &detail;
}
