// The hex text an operator types (or a device sends) into the text bank, and the bytes appended
// back as hex.
#include <string>

#include "serial/core/TextBank.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(text_bank) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TextBank bank;
    bank.SetText(CString(bytes), true);
    // Two characters at least for every byte, and never more bytes than the text holds.
    if (bank.GetCount() != bank.GetText().GetLength() || static_cast<std::size_t>(bank.GetCount()) * 2 > size)
        __builtin_trap();
    const int before = bank.GetText().GetLength();
    bank.AppendText(CString(bytes), true);
    if (bank.GetText().GetLength() != before + 3 * static_cast<int>(size))
        __builtin_trap();
    // The appended hex reads back as the same bytes.
    TextBank back;
    back.SetText(CString(bank.GetText().str().substr(static_cast<std::size_t>(before))), true);
    if (back.GetText().str() != bytes)
        __builtin_trap();
}
