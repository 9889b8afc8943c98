#pragma once
// The first look at a file in the folder search, before its form is
// weighed. A file whose bytes hold no hit of the search string's byte
// forms in any form they can be read as (CP932, UTF-8, EUC-JP) matches in
// none: it is only searched, and its form never weighed. A long file whose
// start reads as UTF-8 alone is searched for its CP932 and UTF-8 forms, and
// where it holds a hit of the UTF-8 forms alone its UTF-8 lines there are
// matched; the rest of such a file may be searched in pieces on threads the
// search has to spare.

#include "core/findopen/filescan.h"

#include <sys/types.h>

#include <optional>
#include <stop_token>

namespace koromi::findopen {

// NoMatch when the file holds nothing the search looks for; nothing
// (nullopt) where the form must decide: a mark at its start, a control byte
// (it may be binary or ISO-2022-JP), a hit, or a failure to read it, which
// the reading that follows meets again.
std::optional<FileResult> matchesInNoForm(int fd, off_t fileSize, const LineMatcher &matcher, ScanScratch &scratch,
                                          const std::stop_token &stop);

}  // namespace koromi::findopen
