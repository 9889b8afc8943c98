#pragma once
// Saving a long document as a job: the file's stamp is checked, then the
// text encoded and written a piece at a time on a worker, while the
// questions (a file changed by another program, characters the form cannot
// hold) are asked on this thread before anything is written. After a
// question the stamp is checked again right before the write.

#include "core/document/document.h"

#include <functional>

namespace koromi::app { class frmMain; }

namespace koromi::document {

struct SaveJobEnd {
  enum class Outcome { Saved, Refused, Cancelled, Failed };
  Outcome outcome = Outcome::Refused;
  WriteResult written;  // when Saved or Failed
};

// `end` runs on this thread once the save has ended, however it ended.
void startSaveJob(app::frmMain &frame, Document::SaveWork work,
                  std::function<void(const SaveJobEnd &end)> end);

}  // namespace koromi::document
