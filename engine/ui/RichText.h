#pragma once
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

// A stretch of text in one style. size 0 means the label's own font size; hasColor false, its own colour.
struct TextRun {
    std::string text;  // UTF-8, may hold line breaks
    int size = 0;
    bool hasColor = false;
    Color color;
    bool bold = false;
    bool italic = false;

    bool SameStyle(const TextRun& o) const {
        return size == o.size && hasColor == o.hasColor && (!hasColor || color == o.color) && bold == o.bold &&
               italic == o.italic;
    }
};

// Splits a label's text into styled runs. With rich text on, <b>, <i>, <size=N> and <color=#rrggbb>,
// <color=#rrggbbaa> or <color=name> open a style until the matching closing tag or the end of the text;
// anything that is not a well-formed known tag (or a closing tag with nothing open) shows as written.
std::vector<TextRun> ParseRichText(const std::string& text, bool richText);

// The text without its tags, as a player reads it.
std::string StripRichText(const std::string& text);

}  // namespace engine
