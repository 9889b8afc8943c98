#pragma once
// Which characters the file's code page holds: a conversion never turns one
// that a save can write into one that it cannot.

namespace koromi::editing {

// True for a unit that the file codec writes as itself (a lone surrogate
// that stands for an invalid byte included).
bool codePageHolds(char16_t unit);

}  // namespace koromi::editing
