#include "components/texts/componenttexts.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(TextRegistry, LooksUpWithoutRegardToCase)
{
    TextRegistry registry;
    registry.add(u"(All)", u"(Tutti)");
    EXPECT_EQ(registry.text(u"(ALL)"), u"(Tutti)"_s);
    EXPECT_EQ(registry.text(u"(all)"), u"(Tutti)"_s);
    EXPECT_TRUE(registry.contains(u"(aLL)"));
}

TEST(TextRegistry, TextNotRegisteredStaysEnglish)
{
    TextRegistry registry;
    registry.add(u"(All)", u"(Tutti)");
    EXPECT_EQ(registry.text(u"Today"), u"Today"_s);
    EXPECT_FALSE(registry.contains(u"Today"));
}

TEST(TextRegistry, RegisteringAKeyAgainReplacesItsText)
{
    TextRegistry registry;
    registry.add(u"AND", u"E");
    registry.add(u"OR", u"OR");
    registry.add(u"and", u"AND");
    ASSERT_EQ(registry.entries().size(), 2u);
    EXPECT_EQ(registry.entries()[0].key, u"AND"_s);
    EXPECT_EQ(registry.entries()[0].replacement, u"AND"_s);
    EXPECT_EQ(registry.text(u"And"), u"AND"_s);
}
