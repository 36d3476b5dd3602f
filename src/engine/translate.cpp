#include "engine/translate.hpp"

#include <libintl.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDomain = "ludo";

std::string& Current() {
    static std::string code = "en";
    return code;
}

}  // namespace

std::string Tr(const char* english) { return dgettext(kDomain, english); }

std::string TrN(const char* singular, const char* plural, unsigned long n) {
    return dngettext(kDomain, singular, plural, n);
}

std::string TrC(const char* context, const char* english) {
    // gettext keeps a text with a context under "context\4text"; an untranslated one comes back as
    // that key, and is then the English text alone.
    const std::string key = std::string(context) + '\4' + english;
    const char* found = dgettext(kDomain, key.c_str());
    return found == key ? std::string(english) : std::string(found);
}

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    const std::vector<std::string_view> values(args);
    std::string out;
    out.reserve(pattern.size());
    size_t next = 0;  // the argument a directive without a number takes
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        size_t number = 0;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && number < 100)
            number = number * 10 + static_cast<size_t>(pattern[j++] - '0');
        bool numbered = false;
        if (j > i + 1) {
            if (j < pattern.size() && pattern[j] == '$' && number >= 1) {
                numbered = true;
                ++j;
            } else {
                j = i + 1;  // digits without '$' are no argument number
            }
        }
        if (j < pattern.size() && (pattern[j] == 's' || pattern[j] == 'd')) {
            const size_t index = numbered ? number - 1 : next++;
            if (index < values.size()) {
                out += values[index];
                i = j;
                continue;
            }
        }
        out += '%';
    }
    return out;
}

const std::vector<Language>& ShippedLanguages() {
    static const std::vector<Language> languages = {
        {"en", "English"},  {"es", "Español"}, {"pt_BR", "Português (Brasil)"}, {"fr", "Français"},
        {"de", "Deutsch"},  {"hi", "हिन्दी"},  {"id", "Bahasa Indonesia"},
    };
    return languages;
}

std::optional<std::string> ShippedLanguage(std::string_view code) {
    if (code.empty() || code.size() > 64) return std::nullopt;
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != '@') return std::nullopt;
    // "ll_CC.codeset@modifier": the language is what comes before the region, codeset or modifier.
    const size_t end = code.find_first_of("_-.@");
    const std::string_view language = code.substr(0, end);
    if (language.empty() || language.size() > 8) return std::nullopt;
    std::string lower;
    for (char c : language) {
        if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower == "c" || lower == "posix") return std::string("en");
    if (lower == "pt") return std::string("pt_BR");
    for (const Language& l : ShippedLanguages())
        if (lower == l.code) return lower;
    return std::nullopt;
}

std::string LanguageFromEnvironment(const std::function<const char*(const char*)>& get) {
    auto value = [&](const char* name) -> std::string_view {
        const char* v = get(name);
        return v ? std::string_view(v) : std::string_view();
    };
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (!(locale = value(name)).empty()) break;
    if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
    std::string_view list = value("LANGUAGE");
    if (list.empty()) list = locale;
    while (!list.empty()) {
        const size_t colon = list.find(':');
        if (auto shipped = ShippedLanguage(list.substr(0, colon))) return *shipped;
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return "en";
}

fs::path CatalogueFolder(const fs::path& executable) {
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(executable, ec).parent_path();
    const fs::path beside = dir / "share" / "locale";
    if (fs::is_directory(beside, ec)) return beside;
    // LUDO_INSTALLED_LOCALE: share/locale as seen from the installed program's folder.
    return (dir / LUDO_INSTALLED_LOCALE).lexically_normal();
}

bool UseLanguage(const std::string& code, const fs::path& folder, std::string& error) {
    error.clear();
    Current() = code;
    // gettext reads LANGUAGE for every lookup, and honours it under any messages' locale but "C";
    // C.UTF-8 is built into the C library, so no locale of the language has to be generated.
    setenv("LANGUAGE", code.c_str(), 1);
    const bool localeSet = std::setlocale(LC_MESSAGES, "C.UTF-8") || std::setlocale(LC_MESSAGES, "C.utf8");
    bindtextdomain(kDomain, folder.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    textdomain(kDomain);  // also drops the translations gettext looked up before
    if (code == "en") return true;
    if (!localeSet) {
        error = "The C.UTF-8 locale is missing, so texts stay in English";
        return false;
    }
    std::error_code ec;
    const fs::path catalogue = folder / code / "LC_MESSAGES" / "ludo.mo";
    if (!fs::is_regular_file(catalogue, ec)) {
        error = "No catalogue for " + code + " at " + catalogue.string() + ", so texts stay in English";
        return false;
    }
    // A catalogue that was read answers the empty text with its header.
    if (*dgettext(kDomain, "") == '\0') {
        error = "The catalogue " + catalogue.string() + " could not be read, so texts stay in English";
        return false;
    }
    return true;
}

const std::string& CurrentLanguage() { return Current(); }

}  // namespace engine
