/*
 * Formats numbers for labels and draws a bar from a value and its maximum. FormatComposite splits
 * a text into literals and placeholders and passes each matched argument to FormatNumber, which
 * picks a standard form or falls back to Custom. The fixed, percent, whole-number and custom forms
 * share RoundDecimal, so they round alike, and a NumberCulture handed down supplies the
 * separators. ProgressBar holds its input in plain fields, from which Refresh derives both the
 * image and the label.
 */
#include "framework/ui/ProgressBar.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace OrvandiLib::UI {

// Numbers --------------------------------------------------------------------------------------------------

NumberCulture NumberCulture::ForLocaleName(const std::string& localeName) {
    // Keeps the language alone, so "de_DE.UTF-8" becomes "de", and "pt_BR" and "pt_PT" get the
    // same separators. The tables below are in lower case, hence the conversion.
    std::string lang = localeName.substr(0, localeName.find_first_of("_.@-"));
    for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const char* const kDotGroup[] = {"pt", "de", "es", "it", "nl", "id", "tr", "da", "el",
                                            "ro", "hr", "sl", "sr", "vi", "is"};
    static const char* const kSpaceGroup[] = {"fr", "ru", "uk", "pl", "cs", "sk", "fi", "sv", "nb",
                                              "no", "hu", "bg", "lt", "lv", "et"};
    NumberCulture c;
    for (const char* l : kDotGroup) {
        if (lang == l) return {".", ","};
    }
    for (const char* l : kSpaceGroup) {
        // A no-break space groups the digits without offering a place to wrap the line inside a
        // number.
        if (lang == l) return {"\u00A0", ","};
    }
    // Languages in neither table, English and the "C" locale among them, keep the default
    // separators.
    return c;
}

const NumberCulture& NumberCulture::Current() {
    // Worked out on the first call and kept, so a later change of the environment has no effect.
    static const NumberCulture current = [] {
        for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* v = std::getenv(var);
            // The first variable that is set and not empty decides, even if its language is in
            // neither table.
            if (v && *v) return ForLocaleName(v);
        }
        return NumberCulture{};
    }();
    return current;
}

namespace {

// A rounded number as sign and text, which callers can group, pad or trim without further
// arithmetic. 1234.5 at two places is "1234" and "50".
struct Digits {
    bool negative = false;
    std::string integer;   // no leading zeros except a lone "0"
    std::string fraction;  // exactly the requested number of digits
};

// |value| rounded to `decimals` places, midpoints away from zero, from a long exact-enough expansion.
Digits RoundDecimal(double value, int decimals) {
    Digits d;
    // signbit is also true for -0.0; the zero check at the end drops that sign, while -0.4 at no
    // places stays "-0".
    d.negative = std::signbit(value);
    // The largest double has 309 digits before the point, so with the point, 40 decimals and the
    // terminator 351 bytes are enough.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.40f", std::fabs(value));
    std::string s = buf;
    size_t dot = s.find('.');
    std::string ip = s.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // The digit after the last kept one decides the rounding, so it has to exist; requests for 40
    // places or more are padded with zeros.
    if (static_cast<int>(fp.size()) < decimals + 1) fp.append(static_cast<size_t>(decimals + 1) - fp.size(), '0');
    // Works on the stored binary value: 2.5 at no places gives 3, but 2.675 is held as slightly
    // less and gives 2.67 at two.
    bool roundUp = fp[static_cast<size_t>(decimals)] >= '5';
    std::string all = ip + fp.substr(0, static_cast<size_t>(decimals));
    if (roundUp) {
        // Carries through trailing nines. 9.99 at one place keeps "99", which turns to "00" and
        // gains a leading 1, and "100" is then split into 10 and 0.
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
        if (i < 0) all.insert(all.begin(), '1');
        else ++all[static_cast<size_t>(i)];
    }
    // Split from the right, since a carry may have added a digit at the front.
    size_t intLen = all.size() - static_cast<size_t>(decimals);
    d.integer = all.substr(0, intLen);
    d.fraction = all.substr(intLen);
    size_t nz = d.integer.find_first_not_of('0');
    d.integer = nz == std::string::npos ? "0" : d.integer.substr(nz);
    if (d.integer == "0" && d.fraction.find_first_not_of('0') == std::string::npos) {
        // A value that rounds to zero keeps its sign only when it was negative to begin with.
        d.negative = d.negative && value != 0.0;
    }
    return d;
}

std::string Group(const std::string& integer, const std::string& separator) {
    std::string out;
    int n = static_cast<int>(integer.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before a digit when the count from it to the end is a multiple of
        // three: "1234567" gets them at i = 1 and i = 4.
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += integer[static_cast<size_t>(i)];
    }
    return out;
}

std::string Shortest(double value, const NumberCulture& culture) {
    char buf[64];
    // Narrowing to float gives the short text: 0.1f held as a double would print as
    // 0.10000000149011612, but as a float it prints as 0.1.
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    std::string s(buf, res.ptr);
    std::string out;
    for (char c : s) {
        if (c == '.') out += culture.decimalSeparator;
        else if (c == 'e') out += 'E';
        else out += c;
    }
    return out;
}

std::string Fixed(double value, int decimals, bool group, const NumberCulture& culture) {
    Digits d = RoundDecimal(value, decimals);
    std::string out = d.negative ? "-" : "";
    out += group ? Group(d.integer, culture.groupSeparator) : d.integer;
    // Without decimals the separator is left out too, so 1234.6 with N0 gives "1,235" in the
    // default culture.
    if (decimals > 0) out += culture.decimalSeparator + d.fraction;
    return out;
}

std::string Scientific(double value, int decimals, bool upper, const NumberCulture& culture) {
    char buf[128];
    std::snprintf(buf, sizeof buf, upper ? "%.*E" : "%.*e", decimals, value);
    std::string s = buf;
    size_t e = s.find_first_of("eE");
    std::string mantissa = s.substr(0, e);
    // Skips the letter and the sign, which printf writes in each exponent, then pads to three
    // digits: 1234.5 at two places turns from "1.23E+03" into "1.23E+003".
    std::string exponent = s.substr(e + 2);
    while (exponent.size() < 3) exponent.insert(exponent.begin(), '0');
    size_t dot = mantissa.find('.');
    if (dot != std::string::npos) mantissa.replace(dot, 1, culture.decimalSeparator);
    return mantissa + s.substr(e, 2) + exponent;
}

bool IsPlaceholder(char c) { return c == '0' || c == '#' || c == '.' || c == ','; }

// Splits the pattern into prefix, digit placeholders and suffix, then fits the rounded value to
// the placeholders. With default separators "#,##0.0# pts" turns 1234.5 into "1,234.5 pts".
std::string Custom(double value, const std::string& pattern, const NumberCulture& culture) {
    // Literal text around the digits, with quotes and backslashes unwrapped.
    std::string prefix, suffix, digits;
    bool percent = false;
    int state = 0;  // 0 before the digits, 1 in them, 2 after
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        std::string literal;
        if (c == '\'' || c == '"') {
            size_t end = pattern.find(c, i + 1);
            // An unclosed quote makes the rest of the pattern literal, and setting i to the end
            // finishes the loop.
            if (end == std::string::npos) end = pattern.size();
            literal = pattern.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '\\' && i + 1 < pattern.size()) {
            literal = std::string(1, pattern[++i]);
        } else if (IsPlaceholder(c) && state < 2) {
            // Once a literal has followed the digits, further placeholder characters are plain
            // text: "0-0" prints 7 as "7-0".
            state = 1;
            digits += c;
            continue;
        } else {
            // Only a bare percent sign scales the value, so 0.25 with "0%" gives "25%"; a quoted
            // or escaped one is just printed.
            if (c == '%') percent = true;
            literal = std::string(1, c);
        }
        if (state == 1) state = 2;
        (state == 0 ? prefix : suffix) += literal;
    }
    if (percent) value *= 100.0;
    size_t dot = digits.find('.');
    std::string intPart = digits.substr(0, dot);
    std::string fracPart = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    int minInt = 0;
    bool group = false;
    bool seenDigit = false;
    for (size_t i = 0; i < intPart.size(); ++i) {
        char c = intPart[i];
        if (c == '0') ++minInt;
        // A comma groups only with a digit placeholder before it and something after it in the
        // integer part: "#,##0" groups, while ",0" and "0," do not.
        if (c == ',' && seenDigit && i + 1 < intPart.size()) group = true;
        if (c == '0' || c == '#') seenDigit = true;
    }
    int maxDec = 0;
    int minDec = 0;
    for (char c : fracPart) {
        // minDec ends at the position of the last 0, so "0.0#" shows one or two decimals and
        // "0.#0" shows two.
        if (c == '0') minDec = ++maxDec;
        else if (c == '#') ++maxDec;
    }
    Digits d = RoundDecimal(value, maxDec);
    std::string frac = d.fraction;
    while (static_cast<int>(frac.size()) > minDec && frac.back() == '0') frac.pop_back();
    std::string integer = d.integer;
    // Without a 0 before the point a zero integer part disappears: "#.##" prints 0.5 as ".5", and
    // "#" prints 0 as nothing.
    if (integer == "0" && minInt == 0) integer.clear();
    while (static_cast<int>(integer.size()) < minInt) integer.insert(integer.begin(), '0');
    std::string out = d.negative ? "-" : "";
    // The sign goes ahead of the literal prefix, so "$0" prints -5 as "-$5".
    out += prefix;
    out += group ? Group(integer, culture.groupSeparator) : integer;
    if (!frac.empty()) out += culture.decimalSeparator + frac;
    out += suffix;
    return out;
}

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a no-break space or an
    // infinity sign counts as one character when padding.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::string FormatNumber(double value, const std::string& specifier, const NumberCulture& culture) {
    // Handled before the specifier is read, because the digit handling further down needs a finite
    // value.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-\u221E" : "\u221E";
    if (specifier.empty()) return Shortest(value, culture);
    char kind = specifier[0];
    std::string_view rest(specifier.data() + 1, specifier.size() - 1);
    // A standard specifier is one character and at most two digits. "N0" qualifies and "0.00" does
    // not; "00" does too, but matches no case and so still reaches Custom.
    bool standard = rest.size() <= 2;
    int precision = -1;
    for (char c : rest) standard = standard && c >= '0' && c <= '9';
    if (standard && !rest.empty()) precision = std::atoi(std::string(rest).c_str());
    if (standard) {
        switch (kind) {
            case 'N':
            case 'n': return Fixed(value, precision < 0 ? 2 : precision, true, culture);
            case 'F':
            case 'f': return Fixed(value, precision < 0 ? 2 : precision, false, culture);
            case 'P':
            // Scaled before rounding, so 0.256 with P0 gives "26 %"; the space is there in each
            // culture.
            case 'p': return Fixed(value * 100.0, precision < 0 ? 2 : precision, true, culture) + " %";
            case 'E':
            case 'e': return Scientific(value, precision < 0 ? 6 : precision, kind == 'E', culture);
            case 'G':
            case 'g':
                if (precision <= 0) return Shortest(value, culture);
                break;
            case 'D':
            case 'd': {
                // Fractions are rounded to a whole number, and the precision is a minimum digit
                // count without the sign: -7 with D3 gives "-007".
                Digits d = RoundDecimal(value, 0);
                std::string integer = d.integer;
                while (static_cast<int>(integer.size()) < precision) integer.insert(integer.begin(), '0');
                return (d.negative ? "-" : "") + integer;
            }
            default: break;
        }
        if (kind == 'G' || kind == 'g') {
            char buf[64];
            // Rounds to significant digits by printing and reading back: 1234.5 with G2 becomes
            // 1.2E+03, read as 1200 and shown as "1200".
            std::snprintf(buf, sizeof buf, "%.*G", precision, value);
            return Shortest(std::strtod(buf, nullptr), culture);
        }
    }
    return Custom(value, specifier, culture);
}

std::string FormatComposite(const std::string& format, const std::vector<double>& args, const NumberCulture& culture) {
    std::string out;
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            out += '}';
            // A lone closing brace is kept, so "}" and "}}" both print one brace.
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        // Tested before the search for a placeholder, so "{{0}}" prints "{0}" and uses no
        // argument.
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = format.find('}', i);
        // An opening brace that is never closed turns the rest of the format into plain text.
        if (close == std::string::npos) {
            out += format.substr(i);
            break;
        }
        std::string item = format.substr(i + 1, close - i - 1);
        std::string specifier;
        // The specifier is cut off first because it may hold commas itself: "{0,8:#,##0}" leaves
        // "0,8" for the width step.
        if (size_t colon = item.find(':'); colon != std::string::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        if (size_t comma = item.find(','); comma != std::string::npos) {
            width = std::atoi(item.substr(comma + 1).c_str());
            item = item.substr(0, comma);
        }
        size_t index = 0;
        auto parsed = std::from_chars(item.data(), item.data() + item.size(), index);
        // The index has to fill the whole item, so "{name}", "{0 }" and an index beyond the
        // arguments are copied as written, braces included.
        if (item.empty() || parsed.ec != std::errc() || parsed.ptr != item.data() + item.size() || index >= args.size()) {
            out += format.substr(i, close - i + 1);
        } else {
            std::string text = FormatNumber(args[index], specifier, culture);
            size_t len = CodePoints(text);
            size_t pad = static_cast<size_t>(std::abs(width));
            // A positive width pads on the left and a negative one on the right; longer text is
            // not cut. "{0,5}" puts three spaces before 42.
            if (len < pad) {
                if (width > 0) text.insert(0, pad - len, ' ');
                else text.append(pad - len, ' ');
            }
            out += text;
        }
        i = close + 1;
    }
    return out;
}

// The bar -------------------------------------------------------------------------------------------------

void ProgressBar::Reflect(engine::TypeBuilder<ProgressBar>& t) {
    t.Field("fillBar", &ProgressBar::fillBar)
        .Field("value", &ProgressBar::value)
        .Field("maxValue", &ProgressBar::maxValue)
        .Field("fillMode", &ProgressBar::fillMode)
        .Field("fillingImageType", &ProgressBar::fillingImageType)
        .Field("vertical", &ProgressBar::vertical)
        .Field("textValue", &ProgressBar::textValue)
        .Field("textFormat", &ProgressBar::textFormat);
}

void ProgressBar::SetValue(float newValue, float newMaxValue) {
    value = newValue;
    maxValue = newMaxValue;
}

// Redraws without testing for a change, so the fields may also be written directly.
void ProgressBar::Update() { Refresh(); }

void ProgressBar::Refresh() {
    float a = value / maxValue;
    // A zero maximum would spread a not-a-number through the layout; such a bar shows empty.
    if (!std::isfinite(a)) a = 0.0f;
    engine::Image* image = fillBar.get();
    engine::RectTransform* rect = image ? image->rectTransform() : nullptr;
    switch (fillMode) {
        case FillMode::Fill:
            if (image) {
                image->SetType(engine::Image::Type::Filled);
                image->SetFillMethod(vertical ? engine::Image::FillMethod::Vertical
                                              : engine::Image::FillMethod::Horizontal);
                image->SetFillAmount(a);
            }
            if (rect) {
                // Takes back the inset that Stretch may have left if fillMode was switched,
                // touching only the bar's own axis.
                engine::Vector2 offset = rect->offsetMax();
                rect->SetOffsetMax(vertical ? engine::Vector2{offset.x, 0.0f} : engine::Vector2{0.0f, offset.y});
            }
            break;
        case FillMode::Stretch:
            // Set on each redraw, since the Fill mode leaves the image type at Filled.
            if (image) image->SetType(fillingImageType);
            if (rect) {
                // Measured on the bar's own rectangle, because the fill's rectangle is what gets
                // resized. At 25 of 100 on a bar 200 wide the offset is (0.25 - 1) * 200 = -150,
                // and at full value it is 0.
                auto* own = dynamic_cast<engine::RectTransform*>(transform());
                engine::Rect r = own ? own->rect() : engine::Rect{};
                engine::Vector2 offset = rect->offsetMax();
                rect->SetOffsetMax(vertical ? engine::Vector2{offset.x, (a - 1.0f) * r.height}
                                            : engine::Vector2{(a - 1.0f) * r.width, offset.y});
            }
            break;
    }
    // The label gets the stored numbers and not the ratio: "{0:0}/{1:0}" shows 25 and 100 as
    // "25/100".
    if (textValue) textValue->SetText(FormatComposite(textFormat, {value, maxValue}));
}

}  // namespace OrvandiLib::UI
