#pragma once
// The one exception type of the vision operators. An operator throws it for an object of the wrong kind,
// an index out of range, a parameter value it does not accept, a failed fit or an unreadable file;
// an empty input is not a failure (empty inputs give empty outputs). Callers that must not let an
// exception leave their thread catch it at their boundary and log ProcName() with the message.
#include <stdexcept>
#include <string>

#include "platform/halcon/HTuple.h"

namespace ruviri::halcon {

class HException : public std::runtime_error {
public:
    // A message of the caller's own (the first text or number of the tuple), operator name empty.
    explicit HException(const HTuple& message);
    HException(std::string procName, std::string message);

    // The operator that raised it ("" when the caller threw it with a message only).
    const std::string& ProcName() const { return m_procName; }
    const std::string& ErrorMessage() const { return m_message; }

private:
    std::string m_procName;
    std::string m_message;
};

}  // namespace ruviri::halcon
