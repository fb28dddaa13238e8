#pragma once
// Control values of the vision operators: a tuple is an ordered list of integers, reals and texts.
// Operators take their numeric arguments as tuples and answer tuples; a one-element tuple stands for
// a single value. Reading a text as a number (or the reverse) throws HException.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace ruviri::halcon {

using Hlong = std::int64_t;

// One tuple element.
class HTupleElement {
public:
    enum class Type { Integer, Real, Text };

    HTupleElement() : m_value(Hlong{0}) {}
    HTupleElement(int value) : m_value(Hlong{value}) {}
    HTupleElement(long value) : m_value(Hlong{value}) {}
    HTupleElement(long long value) : m_value(Hlong{value}) {}
    HTupleElement(double value) : m_value(value) {}
    HTupleElement(const char* text) : m_value(std::string(text ? text : "")) {}
    HTupleElement(std::string text) : m_value(std::move(text)) {}

    Type GetType() const { return static_cast<Type>(m_value.index()); }
    bool IsNumber() const { return GetType() != Type::Text; }
    // Integer value; a real is truncated towards zero.
    Hlong L() const;
    int I() const { return static_cast<int>(L()); }
    // Real value; an integer is widened.
    double D() const;
    // The text; throws for a number.
    const std::string& S() const;

    // Numbers compare by value (1 == 1.0), texts by their characters; a number never equals a text.
    bool operator==(const HTupleElement& other) const;

private:
    std::variant<Hlong, double, std::string> m_value;
};

class HTuple {
public:
    HTuple() = default;
    HTuple(int value) : m_elements{HTupleElement(value)} {}
    HTuple(long value) : m_elements{HTupleElement(value)} {}
    HTuple(long long value) : m_elements{HTupleElement(value)} {}
    HTuple(double value) : m_elements{HTupleElement(value)} {}
    HTuple(const char* text) : m_elements{HTupleElement(text)} {}
    HTuple(const std::string& text) : m_elements{HTupleElement(text)} {}
    HTuple(const HTupleElement& element) : m_elements{element} {}
    HTuple(std::initializer_list<HTupleElement> elements) : m_elements(elements) {}
    explicit HTuple(const std::vector<double>& values);
    explicit HTuple(const std::vector<Hlong>& values);

    Hlong Length() const { return static_cast<Hlong>(m_elements.size()); }
    bool IsEmpty() const { return m_elements.empty(); }
    void Clear() { m_elements.clear(); }

    // Element access from 0; an index outside the tuple throws HException (operator "HTuple").
    const HTupleElement& operator[](Hlong index) const;
    HTupleElement& operator[](Hlong index);

    // The single value of a one-element tuple (the first element of a longer one); throws when empty.
    Hlong L() const { return (*this)[0].L(); }
    int I() const { return (*this)[0].I(); }
    double D() const { return (*this)[0].D(); }
    const std::string& S() const { return (*this)[0].S(); }

    void Append(const HTupleElement& element) { m_elements.push_back(element); }
    void Append(int value) { m_elements.emplace_back(value); }
    void Append(long value) { m_elements.emplace_back(value); }
    void Append(long long value) { m_elements.emplace_back(value); }
    void Append(double value) { m_elements.emplace_back(value); }
    void Append(const char* text) { m_elements.emplace_back(text); }
    void Append(std::string text) { m_elements.emplace_back(std::move(text)); }
    void Append(const HTuple& other);
    HTuple& operator=(const HTupleElement& element);

    std::vector<double> ToDVector() const;
    std::vector<Hlong> ToLVector() const;

    bool operator==(const HTuple& other) const { return m_elements == other.m_elements; }

private:
    std::vector<HTupleElement> m_elements;
};

}  // namespace ruviri::halcon
