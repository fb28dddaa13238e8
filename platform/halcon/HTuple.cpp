/*
 * Each number leaves an element through L() or D(), which convert between integer and real, while
 * text comes out only through S(). A read that does not fit the stored kind throws HException.
 * ToDVector and ToLVector use the same readers, so a single text element makes the whole export
 * throw.
 */
#include "platform/halcon/HTuple.h"

#include <cmath>

#include "platform/halcon/HException.h"

namespace ruviri::halcon {

Hlong HTupleElement::L() const {
    if (const Hlong* value = std::get_if<Hlong>(&m_value))
        return *value;
    if (const double* value = std::get_if<double>(&m_value)) {
        // The limit stays just below 2^63 (about 9.223e18), where the cast to a 64-bit integer
        // would be undefined; NaN and infinity are caught for the same reason. Within it, -2.7
        // becomes -2.
        if (!std::isfinite(*value) || std::fabs(*value) > 9.2e18)
            throw HException("HTuple", "real value out of the integer range");
        return static_cast<Hlong>(*value);
    }
    throw HException("HTuple", "text value where a number is expected");
}

double HTupleElement::D() const {
    if (const Hlong* value = std::get_if<Hlong>(&m_value))
        return static_cast<double>(*value);
    if (const double* value = std::get_if<double>(&m_value))
        return *value;
    throw HException("HTuple", "text value where a number is expected");
}

const std::string& HTupleElement::S() const {
    if (const std::string* text = std::get_if<std::string>(&m_value))
        return *text;
    throw HException("HTuple", "number where a text is expected");
}

bool HTupleElement::operator==(const HTupleElement& other) const {
    if (IsNumber() != other.IsNumber())
        return false;
    if (!IsNumber())
        return S() == other.S();
    // Two integers must not be compared through D(): a double holds only 53 bits exactly, so 2^53
    // and 2^53 + 1 would come out equal.
    if (GetType() == Type::Integer && other.GetType() == Type::Integer)
        return L() == other.L();
    return D() == other.D();
}

HTuple::HTuple(const std::vector<double>& values) {
    m_elements.reserve(values.size());
    for (double value : values)
        m_elements.emplace_back(value);
}

HTuple::HTuple(const std::vector<Hlong>& values) {
    m_elements.reserve(values.size());
    for (Hlong value : values)
        m_elements.emplace_back(static_cast<long long>(value));
}

const HTupleElement& HTuple::operator[](Hlong index) const {
    // Tested while still signed: a negative index would become a huge value in the cast to size_t
    // below.
    if (index < 0 || index >= Length())
        throw HException("HTuple", "tuple index out of range");
    return m_elements[static_cast<std::size_t>(index)];
}

HTupleElement& HTuple::operator[](Hlong index) {
    if (index < 0 || index >= Length())
        throw HException("HTuple", "tuple index out of range");
    return m_elements[static_cast<std::size_t>(index)];
}

void HTuple::Append(const HTuple& other) {
    m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
}

HTuple& HTuple::operator=(const HTupleElement& element) {
    m_elements.assign(1, element);
    return *this;
}

std::vector<double> HTuple::ToDVector() const {
    std::vector<double> out;
    out.reserve(m_elements.size());
    for (const HTupleElement& element : m_elements)
        out.push_back(element.D());
    return out;
}

std::vector<Hlong> HTuple::ToLVector() const {
    std::vector<Hlong> out;
    out.reserve(m_elements.size());
    for (const HTupleElement& element : m_elements)
        out.push_back(element.L());
    return out;
}

}  // namespace ruviri::halcon
