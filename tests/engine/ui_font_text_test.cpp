#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// UTF-8 as the text drawing reads it: malformed or cut-off sequences read as '?', one a byte.
TEST(FontText, CodePointsOfWellAndBadlyFormedText) {
    struct Case {
        const char* text;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"Bus", {'B', 'u', 's'}},
        {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
        {"\xE2\x82\xAC" "5", {0x20AC, '5'}},
        {"\xF0\x9F\x9A\x8C", {0x1F68C}},
        {"a\xC3", {'a', '?'}},         // cut off
        {"\xC3(", {'?', '('}},         // no continuation byte
        {"\xFFx", {'?', 'x'}},         // never a lead byte
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(decodeUtf8(text), c.expected) << text;
        std::vector<uint32_t> stepped;
        for (size_t i = 0; i < text.size();) stepped.push_back(nextCodePoint(text, i));
        EXPECT_EQ(stepped, c.expected) << text;
    }
}

} // namespace
