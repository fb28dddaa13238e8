/*
 * Builds the exception's texts: what() joins operator name and message as "name: message", or
 * gives the message alone when the name is empty.
 */
#include "platform/halcon/HException.h"

#include <cstdio>

namespace ruviri::halcon {

namespace {

// Only the first element counts; an empty tuple gives "error", and a real is shortened to six
// significant digits.
std::string MessageOf(const HTuple& message) {
    if (message.IsEmpty())
        return "error";
    const HTupleElement& first = message[0];
    if (!first.IsNumber())
        return first.S();
    if (first.GetType() == HTupleElement::Type::Integer)
        return std::to_string(first.L());
    char text[64];
    std::snprintf(text, sizeof text, "%g", first.D());
    return text;
}

std::string WhatOf(const std::string& procName, const std::string& message) {
    return procName.empty() ? message : procName + ": " + message;
}

}  // namespace

HException::HException(const HTuple& message) : HException(std::string(), MessageOf(message)) {}

// The base class is initialised first, so WhatOf reads both strings before they are moved from.
HException::HException(std::string procName, std::string message)
    : std::runtime_error(WhatOf(procName, message)),
      m_procName(std::move(procName)),
      m_message(std::move(message)) {}

}  // namespace ruviri::halcon
