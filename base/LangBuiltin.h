#pragma once
// The shipped English texts, compiled into the program from the language source table so that the
// program still shows captions when no language file can be read.

namespace ruviri {
extern const char* const kBuiltinEnglishTexts[];
extern const int kBuiltinEnglishTextCount;
}  // namespace ruviri
