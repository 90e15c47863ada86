/*
 * Checks how markup in a string becomes styled runs. Each sample is parsed with rich text on or
 * off, its runs are flattened into one string, and that string is compared with the expected one,
 * so a wrong text, size, colour, style or split shows in a single comparison. A last check covers
 * stripping the tags down to plain text.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

using namespace engine;

namespace {

// "text|size|#rrggbb or -|b|i" per run.
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs) {
        char colour[16] = "-";
        // Alpha is not printed, so a run coloured #ff000080 reads back as #ff0000 and its 80 goes
        // unchecked here. A run without a colour keeps the "-".
        if (r.hasColor) std::snprintf(colour, sizeof colour, "#%02x%02x%02x", r.color.r8(), r.color.g8(), r.color.b8());
        out += "[" + r.text + "|" + std::to_string(r.size) + "|" + colour + (r.bold ? "|b" : "") + (r.italic ? "|i" : "") + "]";
    }
    return out;
}

TEST(RichTextTest, TagsSplitTextIntoStyledRuns) {
    struct Case {
        const char* text;
        bool rich;
        const char* runs;
    };
    const Case cases[] = {
        {"Mortal!", true, "[Mortal!|0|-]"},
        {"30<size=30>km/h", true, "[30|0|-][km/h|30|-]"},  // an unclosed tag lasts to the end
        {"<color=#ff8800>+100</color> pontos", true, "[+100|0|#ff8800][ pontos|0|-]"},
        {"<color=yellow>Só</color> no Grau!", true, "[Só|0|#ffff00][ no Grau!|0|-]"},
        {"<color=#ff000080>a</color>", true, "[a|0|#ff0000]"},
        {"<b>a<i>b</i></b>c", true, "[a|0|-|b][b|0|-|b|i][c|0|-]"},
        {"<size=10>a<size=20>b</size>c</size>d", true, "[a|10|-][b|20|-][c|10|-][d|0|-]"},
        {"<size=12>a</color>b", true, "[a</color>b|12|-]"},  // closing what is not open: shown as written
        {"a < b > c", true, "[a < b > c|0|-]"},
        {"<size=big>x", true, "[<size=big>x|0|-]"},
        {"<color=#12345>x", true, "[<color=#12345>x|0|-]"},
        {"<unknown>x", true, "[<unknown>x|0|-]"},
        {"x<", true, "[x<|0|-]"},
        {"<size=30>km/h", false, "[<size=30>km/h|0|-]"},
        {"", true, ""},
    };
    // The sample is printed on failure, since all cases share this one assertion.
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(ParseRichText(c.text, c.rich)), c.runs) << c.text;
    }
    EXPECT_EQ(StripRichText("<b>Aéreo!</b> <size=20>+100</size>"), "Aéreo! +100");
}

}  // namespace
