// The job list that the exit and every close read: who waits for a job
// hears once, when the last job it waits for has ended, and never before.
#include "core/document/documentset.h"

#include <gtest/gtest.h>

namespace koromi::document {
namespace {

using Kind = DocumentSet::JobKind;

TEST(DocumentSetJobs, AWaiterHearsOnceWhenTheLastOfItsJobsEnds) {
  DocumentSet set;
  // `a` is still used after the second open, so opening a document must not move those already
  // there.
  Document &a = set.open();
  Document &b = set.open();
  const int saveA = set.jobStarted(Kind::Save, u"保存"_qs, &a);
  const int saveB = set.jobStarted(Kind::Save, u"保存"_qs, &b);
  const int print = set.jobStarted(Kind::Print, u"印刷"_qs);
  int anySave = 0, saveOfA = 0;
  // A null document waits for the saves of all documents, `&a` only for those of a. Neither waits
  // for the print job, whose end must wake nobody.
  set.whenEnded(Kind::Save, nullptr, [&] { ++anySave; });
  set.whenEnded(Kind::Save, &a, [&] { ++saveOfA; });
  EXPECT_TRUE(set.runs(Kind::Save, &a));
  EXPECT_FALSE(set.runs(Kind::FolderSearch));

  set.jobEnded(print);
  EXPECT_EQ(anySave + saveOfA, 0);
  set.jobEnded(saveA);
  EXPECT_EQ(saveOfA, 1);
  EXPECT_EQ(anySave, 0) << "b still saves";
  set.jobEnded(saveB);
  set.jobEnded(saveB);  // a second end of one job changes nothing
  EXPECT_EQ(anySave, 1);
  EXPECT_EQ(saveOfA, 1);
  EXPECT_TRUE(set.runningJobs().empty());
}

// The callback has to run inside whenEnded, before it returns, as no later end of a job would call
// it.
TEST(DocumentSetJobs, WithNothingRunningTheWaiterRunsAtOnce) {
  DocumentSet set;
  int ran = 0;
  set.whenEnded(Kind::Save, nullptr, [&] { ++ran; });
  EXPECT_EQ(ran, 1);
}

TEST(DocumentSetJobs, AWaiterMayStartAJobAndWaitForItAgain) {
  DocumentSet set;
  const int first = set.jobStarted(Kind::Save, u"保存"_qs);
  int rounds = 0;
  // A named std::function, so that the callback can register itself again. Ending `first` runs
  // round 1, which starts `second`, waits for it and ends it; round 2 follows while the outer
  // jobEnded is still at work. The lists of jobs and waiters therefore have to bear changes while
  // a waiter runs.
  std::function<void()> wait = [&] {
    if (++rounds == 1) {
      const int second = set.jobStarted(Kind::Save, u"保存"_qs);
      set.whenEnded(Kind::Save, nullptr, wait);
      set.jobEnded(second);
    }
  };
  set.whenEnded(Kind::Save, nullptr, wait);
  set.jobEnded(first);
  EXPECT_EQ(rounds, 2);
  const std::vector<DocumentSet::Job> none = set.runningJobs();
  EXPECT_TRUE(none.empty());
}

TEST(DocumentSetJobs, JobsAreListedInTheOrderTheyStarted) {
  DocumentSet set;
  // The ids are ignored because these jobs are still running when the list is read.
  set.jobStarted(Kind::FolderSearch, u"フォルダーの検索"_qs);
  set.jobStarted(Kind::Open, u"読み込み"_qs);
  const std::vector<DocumentSet::Job> jobs = set.runningJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].kind, Kind::FolderSearch);
  EXPECT_EQ(jobs[1].what, u"読み込み"_qs);
}

}  // namespace
}  // namespace koromi::document
