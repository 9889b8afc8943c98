#include "ui/document/savejob.h"

#include "core/document/encodedpieces.h"
#include "ui/app/frmmain.h"
#include "ui/document/filejob.h"
#include "ui/document/fileprogressdialog.h"
#include "ui/document/saveprompts.h"
#include "ui/findopen/displayname.h"

#include <QPointer>

#include <cerrno>
#include <memory>

namespace koromi::document {
namespace {

struct SaveState {
  QPointer<app::frmMain> frame;
  Document::SaveWork work;
  std::function<void(const SaveJobEnd &)> end;
  // Worker side, read by this thread only once a step has ended.
  std::optional<cp932::EncodeResult> encoded;  // its issues, when they stopped the write
  bool changed = false;             // the file is not what work.expected says
  std::optional<FileStamp> current;  // the file as it was found then
  bool wrote = false;
  WriteResult written;
  // This thread's side.
  bool encodingAgreed = false;
};

bool hasEncodingIssue(const cp932::EncodeResult &encoded) {
  return encoded.unmappableCount > 0 || encoded.joiningCount > 0;
}

// Runs on the worker: checks the file, then encodes while writing; the
// pieces stop, and nothing is written, where a question must come first.
void step(SaveState &s, FileProgress &progress) {
  if (s.work.expected && !fileStillMatches(s.work.path, *s.work.expected)) {
    s.changed = true;
    s.current = currentStamp(s.work.path);
    return;
  }
  if (!s.work.asRead.isEmpty()) {
    s.written = writeFileSafely(s.work.path, s.work.asRead, &progress);
  } else {
    EncodedPieces pieces(s.work.text, s.work.format, s.work.altForms, s.encodingAgreed);
    s.written = writeFileSafely(s.work.path, pieces, &progress);
    if (pieces.stopped()) {
      s.encoded = pieces.issues();
      return;
    }
  }
  s.wrote = true;
}

void runStep(const std::shared_ptr<SaveState> &s);

// On this thread after a step: ends the save, or asks and goes on.
void afterStep(const std::shared_ptr<SaveState> &s, bool cancelled) {
  using Outcome = SaveJobEnd::Outcome;
  if (!s->frame) return;
  if (s->wrote) {
    if (s->written.ok) return s->end({Outcome::Saved, s->written});
    const bool stopped = s->written.error.code == ECANCELED;
    return s->end({stopped ? Outcome::Cancelled : Outcome::Failed, s->written});
  }
  if (cancelled) return s->end({Outcome::Cancelled, {}});
  SavePrompts prompts(s->frame->dialogs(), s->frame);
  if (s->changed) {
    if (!prompts.overwriteChangedFile(s->work.path)) return s->end({});
    // What the user agreed to overwrite is the file as it was found.
    s->work.expected = s->current;
    s->changed = false;
  }
  if (s->encoded && hasEncodingIssue(*s->encoded) && !s->encodingAgreed) {
    if (!prompts.writeDespiteEncoding(s->work.text, *s->encoded, s->work.format.form))
      return s->end({});
    s->encodingAgreed = true;
  }
  runStep(s);
}

void runStep(const std::shared_ptr<SaveState> &s) {
  auto job = std::make_shared<QPointer<FileJob>>();
  FileJob *started = FileJob::start([s](FileProgress &progress) { step(*s, progress); },
                                    [s, job] { afterStep(s, *job && (*job)->isCancelled()); });
  *job = started;
  new FileProgressDialog(*started,
                         findopen::displayPath(s->work.path) + QStringLiteral(" を保存しています…"),
                         s->frame);
}

}  // namespace

void startSaveJob(app::frmMain &frame, Document::SaveWork work,
                  std::function<void(const SaveJobEnd &end)> end) {
  auto state = std::make_shared<SaveState>();
  state->frame = &frame;
  state->work = std::move(work);
  state->end = std::move(end);
  runStep(state);
}

}  // namespace koromi::document
