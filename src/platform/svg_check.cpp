/*
 * Scans SVG text for numbers that are too large and view boxes that are too small, without
 * building a document tree. InsaneSvgNumber goes from tag to tag, cuts out the attribute values
 * and style sheets, and passes them to FirstInsane, which picks out the numbers. The first bad one
 * ends the scan and comes back as text for a message.
 */
#include "platform/svg_check.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace ludo::platform {

namespace {

// The cast matters: isalnum is undefined for a negative char, which a UTF-8 byte can be.
bool IsWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// Accepts a digit, or a sign or point that leads to one: "-.5" and ".5" start a number, "-" and
// "-x" do not. The index must lie inside the text.
bool StartsNumber(std::string_view s, size_t i) {
    const char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c))) return true;
    if (c != '.' && c != '-' && c != '+') return false;
    const size_t next = i + 1 + (c != '.' && i + 1 < s.size() && s[i + 1] == '.');
    return next < s.size() && std::isdigit(static_cast<unsigned char>(s[next]));
}

// The numbers of one attribute value or style sheet. In path data a number may follow a command
// letter directly ("M1e308"); elsewhere a digit after a letter is part of a name.
std::optional<std::string> FirstInsane(std::string_view value, bool pathData, std::vector<double>* numbers) {
    for (size_t i = 0; i < value.size();) {
        const char c = value[i];
        // Skipped whole, or the colour #1e9999 would be read as the number 1e9999, which is
        // infinite.
        if (c == '#') {  // a colour or a reference
            ++i;
            while (i < value.size() && (IsWordByte(value[i]) || value[i] == '-')) ++i;
            continue;
        }
        const bool afterWord = i > 0 && IsWordByte(value[i - 1]);
        if (!StartsNumber(value, i) || (afterWord && !pathData)) {
            // A word is skipped whole, so that its digits are not taken for a number.
            if (IsWordByte(c) && !pathData)
                while (i < value.size() && IsWordByte(value[i])) ++i;
            else
                ++i;
            continue;
        }
        // strtod needs a terminated string, which a view does not promise. The cap avoids copying
        // the whole rest of a long path for each number.
        const std::string token(value.substr(i, std::min<size_t>(value.size() - i, 64)));
        char* end = nullptr;
        const double v = std::strtod(token.c_str(), &end);
        const size_t used = static_cast<size_t>(end - token.c_str());
        // Stepping on here keeps the loop from standing still when nothing was read.
        if (used == 0) {
            ++i;
            continue;
        }
        // A number too big for a double becomes infinite and is caught here as well. Exactly 1e5
        // still passes.
        if (!std::isfinite(v) || std::fabs(v) > kLargestSvgNumber) return std::string(value.substr(i, used));
        if (numbers) numbers->push_back(v);
        i += used;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> InsaneSvgNumber(std::string_view svg) {
    static constexpr std::string_view kNotNumbers[] = {"id", "class", "href", "xlink:href", "font-family", "version"};
    for (size_t i = svg.find('<'); i != std::string_view::npos; i = svg.find('<', i)) {
        ++i;
        // Comments may hold quotes and angle brackets that would be mistaken for tags.
        if (svg.substr(i, 3) == "!--") {  // a comment
            const size_t end = svg.find("-->", i);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const bool style = svg.substr(i, 5) == "style";
        // The tag's attributes: name="value" or name='value'.
        while (i < svg.size() && svg[i] != '>') {
            if (svg[i] != '=') {
                ++i;
                continue;
            }
            // Walks back from the equals sign, over any spaces, to the name: in <circle cx = "5">
            // it finds cx.
            size_t nameEnd = i;
            while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(svg[nameEnd - 1]))) --nameEnd;
            size_t nameStart = nameEnd;
            while (nameStart > 0 && !std::isspace(static_cast<unsigned char>(svg[nameStart - 1])) &&
                   svg[nameStart - 1] != '<')
                --nameStart;
            const std::string_view name = svg.substr(nameStart, nameEnd - nameStart);
            size_t open = i + 1;
            while (open < svg.size() && std::isspace(static_cast<unsigned char>(svg[open]))) ++open;
            if (open >= svg.size() || (svg[open] != '"' && svg[open] != '\'')) {
                i = open;
                continue;
            }
            const size_t close = svg.find(svg[open], open + 1);
            if (close == std::string_view::npos) return "an unclosed attribute value";
            const std::string_view value = svg.substr(open + 1, close - open - 1);
            // Continuing behind the closing quote keeps a > inside a value from ending the tag.
            i = close + 1;
            // The prefix test also covers names such as xmlns:xlink, whose values are addresses.
            bool skip = name.rfind("xmlns", 0) == 0;
            for (auto n : kNotNumbers) skip = skip || name == n;
            if (skip) continue;
            std::vector<double> numbers;
            if (auto bad = FirstInsane(value, name == "d" || name == "points", name == "viewBox" ? &numbers : nullptr))
                return std::string(name) + "=\"" + *bad + "\"";
            // A width or height of 0 is within the number limit, so "0 0 0 100" is caught only
            // here.
            if (name == "viewBox" && numbers.size() == 4 &&
                (std::fabs(numbers[2]) < kSmallestSvgViewBox || std::fabs(numbers[3]) < kSmallestSvgViewBox))
                return "viewBox=\"" + std::string(value) + "\"";
        }
        // A style sheet's text, up to its closing tag.
        if (style && i < svg.size()) {
            // The index stands on the tag's closing bracket, so the sheet starts one further on;
            // without a closing tag it runs to the end of the text.
            const size_t end = svg.find("</style", i);
            const std::string_view sheet = svg.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
            if (auto bad = FirstInsane(sheet, false, nullptr)) return "style \"" + *bad + "\"";
            if (end == std::string_view::npos) break;
            i = end;
        }
    }
    return std::nullopt;
}

}  // namespace ludo::platform
