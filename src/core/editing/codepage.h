#pragma once
// Which characters the document's form holds: a conversion never turns one
// that a save can write into one that it cannot.

#include "core/document/textform.h"

namespace koromi::editing {

// True for a unit that the file codec writes as itself (a lone surrogate
// that stands for an invalid byte included).
bool codePageHolds(char16_t unit);

// The same for a document of the form: CP932 (and a binary file, written as
// CP932), EUC-JP and ISO-2022-JP hold some characters; the UTF forms hold
// every one.
bool formHolds(document::TextForm form, char16_t unit);

}  // namespace koromi::editing
