/*
 * Turns marked-up label text into runs of uniform style in one pass. ParseRichText keeps a list of
 * open tags; ReadTag judges the text at each '<', and StyleOf rebuilds the style from the list
 * whenever a tag opens or closes. Characters gather in the current run, which flush stores before
 * the style changes. A '<' that starts no usable tag is copied as a plain character, and scanning
 * resumes right after it.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <cstdlib>

#include "engine/reflect/FieldCodec.h"

namespace engine {
namespace {

enum class Kind { Bold, Italic, Size, Colour };

struct Tag {
    Kind kind;
    int size = 0;
    Color color;
};

bool NamedColour(const std::string& name, Color& out) {
    struct Named {
        const char* name;
        const char* hex;
    };
    static const Named kNames[] = {
        {"aqua", "#00ffff"},   {"black", "#000000"},  {"blue", "#0000ff"},      {"brown", "#a52a2a"},
        {"cyan", "#00ffff"},   {"darkblue", "#0000a0"}, {"fuchsia", "#ff00ff"}, {"green", "#008000"},
        {"grey", "#808080"},   {"gray", "#808080"},   {"lightblue", "#add8e6"}, {"lime", "#00ff00"},
        {"magenta", "#ff00ff"}, {"maroon", "#800000"}, {"navy", "#000080"},     {"olive", "#808000"},
        {"orange", "#ffa500"}, {"purple", "#800080"}, {"red", "#ff0000"},       {"silver", "#c0c0c0"},
        {"teal", "#008080"},   {"white", "#ffffff"},  {"yellow", "#ffff00"},
    };
    std::string lower;
    // Colour names ignore case, unlike tag names. The cast matters because tolower is undefined
    // for negative values, which UTF-8 bytes can be where char is signed.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Named& n : kNames) {
        if (lower == n.name) return codec::ReadHexColour(n.hex, out);
    }
    return false;
}

std::string Unquote(std::string v) {
    // Strips one matching pair of quotes; a lone or mixed pair stays and makes the value fail
    // later.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\''))) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

// Reads a tag starting at text[i] == '<'. On success sets end (one past '>'), closing and the tag.
bool ReadTag(const std::string& text, size_t i, size_t& end, bool& closing, Tag& tag) {
    size_t close = text.find('>', i + 1);
    if (close == std::string::npos) return false;
    std::string body = text.substr(i + 1, close - i - 1);
    // Caps what counts as a tag, slash included, so a stray '<' with a distant '>' remains text.
    if (body.empty() || body.size() > 64) return false;
    closing = body[0] == '/';
    if (closing) body = body.substr(1);
    std::string name = body, value;
    if (size_t eq = body.find('='); eq != std::string::npos) {
        name = body.substr(0, eq);
        value = Unquote(body.substr(eq + 1));
    }
    // Closing tags carry no value: </size=12> is shown as written.
    if (closing && !value.empty()) return false;
    if (name == "b") {
        if (!value.empty()) return false;
        tag.kind = Kind::Bold;
    } else if (name == "i") {
        if (!value.empty()) return false;
        tag.kind = Kind::Italic;
    } else if (name == "size") {
        tag.kind = Kind::Size;
        if (!closing) {
            if (value.empty()) return false;
            char* stop = nullptr;
            double v = std::strtod(value.c_str(), &stop);
            // Accepts a number alone or followed by exactly "px", so "12px" passes and "12pt" does
            // not. Writing !(v > 0.0) also turns away NaN.
            if (stop == value.c_str() || (*stop != '\0' && std::string(stop) != "px") || !(v > 0.0) || v > 1000.0) {
                return false;
            }
            tag.size = static_cast<int>(v + 0.5);
            // 0.3 rounds to 0, which in a run would mean the label's own size, so it is raised to
            // 1.
            if (tag.size < 1) tag.size = 1;
        }
    } else if (name == "color" || name == "colour") {
        tag.kind = Kind::Colour;
        if (!closing) {
            if (value.empty()) return false;
            if (!codec::ReadHexColour(value, tag.color) && !NamedColour(value, tag.color)) return false;
        }
    } else {
        return false;
    }
    // Set on success only; closing and tag may already be partly written on failure, so callers
    // read them only after true.
    end = close + 1;
    return true;
}

// Later tags override earlier ones of the same kind: inside size 20 and then 30 the size is 30,
// and closing the inner one brings 20 back.
TextRun StyleOf(const std::vector<Tag>& open) {
    TextRun r;
    for (const Tag& t : open) {
        switch (t.kind) {
            case Kind::Bold: r.bold = true; break;
            case Kind::Italic: r.italic = true; break;
            case Kind::Size: r.size = t.size; break;
            case Kind::Colour:
                r.hasColor = true;
                r.color = t.color;
                break;
        }
    }
    return r;
}

}  // namespace

std::vector<TextRun> ParseRichText(const std::string& text, bool richText) {
    std::vector<TextRun> runs;
    if (text.empty()) return runs;
    if (!richText) {
        runs.push_back(TextRun{text});
        return runs;
    }
    std::vector<Tag> open;
    TextRun current = StyleOf(open);
    auto flush = [&] {
        if (current.text.empty()) return;
        // Merging equal neighbours keeps tags without effect from splitting text: "a<b></b>b"
        // gives a single run "ab".
        if (!runs.empty() && runs.back().SameStyle(current)) runs.back().text += current.text;
        else runs.push_back(current);
        current.text.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t end = 0;
            bool closing = false;
            Tag tag{Kind::Bold};
            if (ReadTag(text, i, end, closing, tag)) {
                bool applied = true;
                if (closing) {
                    applied = false;
                    // Searches from the innermost tag and removes just the match, so tags may
                    // overlap: in "<b><i>x</b>y" the y stays italic. Without a match the tag is
                    // left as text.
                    for (size_t k = open.size(); k-- > 0;) {
                        if (open[k].kind == tag.kind) {
                            open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                            applied = true;
                            break;
                        }
                    }
                } else {
                    open.push_back(tag);
                }
                if (applied) {
                    // Must come before the new style is built, since the gathered text belongs to
                    // the old one.
                    flush();
                    current = StyleOf(open);
                    i = end;
                    continue;
                }
            }
        }
        // Copying bytes keeps UTF-8 characters whole, because '<' never occurs inside a multi-byte
        // sequence.
        current.text += text[i];
        ++i;
    }
    flush();
    return runs;
}

std::string StripRichText(const std::string& text) {
    std::string out;
    // Uses the same parser as display, so malformed tags that show as text are kept here too.
    for (const TextRun& r : ParseRichText(text, true)) out += r.text;
    return out;
}

}  // namespace engine
