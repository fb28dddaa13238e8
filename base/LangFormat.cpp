/*
 * Fills the directives of a language text one value at a time, so the text itself never becomes a
 * printf format. FormatLangText fetches the table's text and its built-in counterpart and passes
 * both to FillLangText, which tries the first and falls back to the second. Fill walks the runs of
 * SplitDirectives, and AppendValue rebuilds each directive from the parts Accepted let through.
 * The state kept here between calls is the mutex-guarded set of refused texts.
 */
#include "base/LangFormat.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "base/LangBuiltin.h"
#include "base/LangDirectives.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "platform/mfc/NumericLocale.h"

namespace ruviri {

namespace {

// The directive's flags, width and precision, and its conversion character; false for a directive
// the substitution does not fill.
bool Accepted(const std::string& directive, std::string& layout, char& conversion) {
    if (directive.size() < 2)
        return false;
    conversion = directive.back();
    if (std::strchr("diuxXoceEfFgGs", conversion) == nullptr)
        return false;
    layout.clear();
    size_t i = 1;
    while (i + 1 < directive.size() && std::strchr("-+ #0", directive[i]) != nullptr)
        layout += directive[i++];
    // Widths and precisions beyond three digits are no layout a message needs.
    for (int field = 0; field < 2; ++field) {
        // The first pass reads the width, the second a precision if a dot follows. The digit loops
        // stop before the conversion letter, so directive[i] stays in range. "%-8.3f" yields
        // layout "-8.3" and conversion 'f'.
        if (field == 1) {
            if (directive[i] != '.')
                break;
            layout += directive[i++];
        }
        const size_t digits = i;
        while (i + 1 < directive.size() && lang_detail::IsDigit(directive[i]))
            layout += directive[i++];
        if (i - digits > 3)
            return false;
    }
    // Length modifiers say nothing here: every value is formatted from its own kind.
    while (i + 1 < directive.size() && std::strchr("hlLjzt", directive[i]) != nullptr)
        ++i;
    // Whatever was not consumed before the letter refuses the directive: "%*d" stops at '*',
    // "%1$s" at '$'.
    return i + 1 == directive.size();
}

// printf of one value into out; false when printf refuses the layout.
template <typename T>
bool AppendPrintf(std::string& out, const std::string& format, T value) {
    // This first call only measures. The buffer gets one byte more for printf's terminating NUL,
    // which the resize drops again.
    const int needed = std::snprintf(nullptr, 0, format.c_str(), value);
    if (needed < 0)
        return false;
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    text.resize(static_cast<size_t>(needed));
    out += text;
    return true;
}

bool AppendValue(std::string& out, const std::string& directive, const LangArg& arg) {
    std::string layout;
    char conversion = 0;
    if (!Accepted(directive, layout, conversion))
        return false;
    const std::string format = "%" + layout;
    if (conversion == 's') {
        if (arg.GetKind() != LangArg::Kind::Text)
            return false;
        // A text is inserted as it stands; a width or precision is applied by printf on bytes.
        if (layout.empty()) {
            out += arg.GetText();
            return true;
        }
        return AppendPrintf(out, format + 's', arg.GetText().c_str());
    }
    if (arg.GetKind() == LangArg::Kind::Text)
        return false;
    CNumericLocaleScope cLocale;
    // A whole number may fill a real directive, so 3 under "%.2f" gives "3.00"; a real number
    // under "%d" is refused further down.
    if (std::strchr("eEfFgG", conversion) != nullptr) {
        const double value =
            arg.GetKind() == LangArg::Kind::Real ? arg.GetReal() : static_cast<double>(arg.GetInteger());
        return AppendPrintf(out, format + conversion, value);
    }
    if (arg.GetKind() != LangArg::Kind::Integer)
        return false;
    if (conversion == 'c')
        return AppendPrintf(out, format + 'c', static_cast<int>(arg.GetInteger()));
    // The value is a long long, so "ll" replaces whatever length modifier the text had: "%hd" is
    // printed as "%lld".
    return AppendPrintf(out, format + "ll" + conversion, arg.GetInteger());
}

bool Fill(const std::string& text, const std::vector<LangArg>& args, std::string& out) {
    // FillLangText reuses the same string for its second attempt, and a failed first one may have
    // left part of a text in it.
    out.clear();
    size_t next = 0;
    for (const TextRun& run : SplitDirectives(text)) {
        if (!run.directive) {
            out += run.text;
            continue;
        }
        if (next >= args.size() || !AppendValue(out, run.text, args[next]))
            return false;
        ++next;
    }
    // Values left over are a failure too: "%d" with two values is refused just as "%d %d" with
    // one.
    return next == args.size();
}

// Refused texts already logged, so a reader that reports many lines logs a bad text once.
std::mutex g_loggedMutex;
// The key is the number, a tab and the text, so a different bad text under the same number is
// logged again.
std::set<std::string> g_loggedTexts;

}  // namespace

bool LangDirectivesAccepted(const std::string& text) {
    std::string layout;
    char conversion = 0;
    for (const std::string& directive : FormatDirectives(text)) {
        if (!Accepted(directive, layout, conversion))
            return false;
    }
    return true;
}

CString FillLangText(const std::string& text, const std::string& reference, const std::vector<LangArg>& args,
                     bool* usedText) {
    std::string out;
    // Directives are compared as written and in order: "%5d" does not match "%d", nor "%s %d"
    // match "%d %s".
    const bool same = FormatDirectives(text) == FormatDirectives(reference);
    const bool used = same && Fill(text, args, out);
    if (usedText != nullptr)
        *usedText = used;
    if (used)
        return CString(std::move(out));
    if (Fill(reference, args, out))
        return CString(std::move(out));
    return CString(reference);
}

CString FormatLangText(int id, std::initializer_list<LangArg> args) {
    const std::string builtIn =
        id >= 0 && id < kBuiltinEnglishTextCount && kBuiltinEnglishTexts[id] != nullptr
            ? kBuiltinEnglishTexts[id]
            : "";
    // A number outside the table also comes back as an empty text, so both cases take the built-in
    // one.
    std::string text = g_LangTable.GetLangText(id).GetString();
    if (text.empty())
        text = builtIn;
    bool used = false;
    CString filled = FillLangText(text, builtIn, std::vector<LangArg>(args), &used);
    if (!used) {
        bool first = false;
        {
            // The lock covers just the insertion; the log line is built and written after its
            // release.
            std::lock_guard<std::mutex> lock(g_loggedMutex);
            first = g_loggedTexts.insert(std::to_string(id) + '\t' + text).second;
        }
        if (first) {
            const std::string line = text == builtIn
                                         ? "error - the values given to language text " + std::to_string(id) +
                                               " \"" + text + "\" do not fit its placeholders"
                                         : "error - language text " + std::to_string(id) + " \"" + text +
                                               "\" does not hold the placeholders of its built-in text \"" +
                                               builtIn + "\": the built-in text is used";
            WriteLog(line.c_str());
        }
    }
    return filled;
}

}  // namespace ruviri
