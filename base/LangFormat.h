#pragma once
// Filling the placeholders of a language text. Language files are plain text that operators exchange
// and write from a workbook, so a text is never handed to printf as its format: its directives are
// read here, checked against the built-in English text of the same number (the ones the caller
// fills), and each value is formatted on its own. A text whose directives differ is not used: the
// built-in text stands in and the fault is logged.
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/mfc/String.h"

namespace ruviri {

// One value for a directive: a whole number, a real number or a text.
class LangArg {
public:
    enum class Kind { Integer, Real, Text };

    template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    LangArg(T value) : m_kind(Kind::Integer), m_integer(static_cast<long long>(value)) {}
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    LangArg(T value) : m_kind(Kind::Real), m_real(static_cast<double>(value)) {}
    LangArg(const char* text) : m_kind(Kind::Text), m_text(text ? text : "") {}
    LangArg(const std::string& text) : m_kind(Kind::Text), m_text(text) {}
    LangArg(const CString& text) : m_kind(Kind::Text), m_text(text.GetString()) {}

    Kind GetKind() const { return m_kind; }
    long long GetInteger() const { return m_integer; }
    double GetReal() const { return m_real; }
    const std::string& GetText() const { return m_text; }

private:
    Kind m_kind;
    long long m_integer = 0;
    double m_real = 0.0;
    std::string m_text;
};

// Whether every directive of text (FormatDirectives) can be filled by the substitution (d i u x X o c, e E f
// F g G, s, with flags, width and precision; no "*", positions, %n or %p).
bool LangDirectivesAccepted(const std::string& text);

// text with its directives filled from args, when its directives are the same as those of reference
// and accepted, and args fit them; otherwise reference filled the same way (and, should even that
// fail, reference as it stands). usedText tells whether text itself was used. Never logs.
CString FillLangText(const std::string& text, const std::string& reference, const std::vector<LangArg>& args,
                     bool* usedText = nullptr);

// Text id of the language table with its directives filled from args; the built-in English text
// when the table has no such text or its text holds other directives than the built-in one (logged
// once for each refused text).
CString FormatLangText(int id, std::initializer_list<LangArg> args);
template <typename... Args>
CString FormatLangText(int id, const Args&... args) {
    return FormatLangText(id, {LangArg(args)...});
}

}  // namespace ruviri
