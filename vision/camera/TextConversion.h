#pragma once
// The four conversions of decoded barcode texts. Each answers true on success and writes its
// output only then. Wide text is UTF-16; the local narrow text is UTF-8 (the program's one
// encoding), so the local conversions are the UTF-8 ones.
#include <string>

bool Utf8ToWide(const std::string& utf8, std::u16string& wide);
bool WideToUtf8(const std::u16string& wide, std::string& utf8);
bool WideToLocal(const std::u16string& wide, std::string& local);
bool LocalToWide(const std::string& local, std::u16string& wide);
