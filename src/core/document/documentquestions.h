#pragma once
// The questions a document asks while it is read or written. Each is asked
// at the moment it matters: the changed-file question right before the
// write, and again should the file change while another question is up.

#include "core/document/cp932.h"
#include "core/document/interruptedsave.h"
#include "core/document/textform.h"

#include <QString>
#include <QStringView>

namespace koromi::document {

class DocumentQuestions {
 public:
  virtual ~DocumentQuestions() = default;

  // Another program changed the file at path since the document read or
  // wrote it: whether to overwrite it.
  virtual bool overwriteChangedFile(const QString &path) = 0;
  // The file's form cannot hold some characters of `text`, or invalid bytes
  // kept from the file would join the characters after them: whether to
  // write it as `encoded` says all the same.
  virtual bool writeDespiteEncoding(QStringView text, const cp932::EncodeResult &encoded,
                                    TextForm form) = 0;
  // A save of the file at path that never finished left `copy`: open it as
  // well (the next save of the file then removes it), remove it now, or
  // leave it as it is.
  enum class CopyChoice { Open, Remove, Keep };
  virtual CopyChoice askAboutInterruptedSave(const QString &path, const InterruptedSave &copy) = 0;
};

}  // namespace koromi::document
